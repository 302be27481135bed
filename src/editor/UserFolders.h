#pragma once

#include <juce_core/juce_core.h>

namespace quorva
{
/** The per-user folders the editor reads and writes. Tests pass folders of their own so they
    never touch the real home folder. A folder with an empty path means there is nowhere to
    keep files: users of it then neither read nor write. */
struct UserFolders
{
    juce::File settingsFolder;      // holds "UI Settings.xml"
    juce::File presetFolder;        // user presets
    juce::File legacyPresetFolder;  // presets of older versions, read only

    /** application data / "Marrowton" / "QUORVA SEQ", documents / "Marrowton" / "QUORVA SEQ" /
        "Presets" and application data / "MARROWTON" / "QUORVA SEQ" / "Presets". A location the
        platform cannot name falls back to the home folder, never to the working directory.
        No folders at all when the home folder is not an absolute path. */
    static UserFolders standard();
};
} // namespace quorva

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
        "Presets" and application data / "MARROWTON" / "QUORVA SEQ" / "Presets". No folders at all
        when the home folder, which they all derive from, is not an absolute path: an empty one
        would put them at the file system's root, a relative one below the working folder. */
    static UserFolders standard();
};
} // namespace quorva

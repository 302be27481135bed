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
    juce::File exportFolder {};     // where a MIDI export is first offered to be saved
    juce::File exportCacheFolder {};  // MIDI files written for dragging out of the editor

    /** application data / "Marrowton" / "QUORVA SEQ", documents / "Marrowton" / "QUORVA SEQ" /
        "Presets", application data / "MARROWTON" / "QUORVA SEQ" / "Presets", the documents
        folder and the user's cache folder ($XDG_CACHE_HOME when it is an absolute path, else
        ~/.cache) / "Marrowton" / "QUORVA SEQ" / "MIDI Exports". No folders at all
        when the home folder, which they all derive from, is not an absolute path: an empty one
        would put them at the file system's root, a relative one below the working folder. */
    static UserFolders standard();
};
} // namespace quorva

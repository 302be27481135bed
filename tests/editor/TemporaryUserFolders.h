#pragma once

#include "editor/UserFolders.h"

namespace quorva::test
{
/** UserFolders inside a fresh temporary folder, removed again on destruction; the folders
    themselves are not created. */
struct TemporaryUserFolders
{
    juce::File root = juce::File::getSpecialLocation (juce::File::tempDirectory)
                          .getNonexistentChildFile ("quorva-user-folders", {}, false);
    UserFolders folders { root.getChildFile ("config/Marrowton/QUORVA SEQ"),
                          root.getChildFile ("Documents/Marrowton/QUORVA SEQ/Presets"),
                          root.getChildFile ("config/MARROWTON/QUORVA SEQ/Presets") };

    TemporaryUserFolders() = default;
    TemporaryUserFolders (const TemporaryUserFolders&) = delete;
    TemporaryUserFolders& operator= (const TemporaryUserFolders&) = delete;
    ~TemporaryUserFolders() { root.deleteRecursively(); }
};
} // namespace quorva::test

#pragma once

#include "editor/UserFolders.h"
#include "support/TemporaryFolder.h"

namespace quorva::test
{
/** UserFolders inside a temporary folder of their own, removed again on destruction; the user
    folders themselves are not created. */
struct TemporaryUserFolders
{
    TemporaryFolder temporary { "quorva-user-folders" };
    const juce::File root = temporary.folder;
    UserFolders folders { root.getChildFile ("config/Marrowton/QUORVA SEQ"),
                          root.getChildFile ("Documents/Marrowton/QUORVA SEQ/Presets"),
                          root.getChildFile ("config/MARROWTON/QUORVA SEQ/Presets") };
};
} // namespace quorva::test

#include "editor/UserFolders.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace quorva
{
namespace
{
/** Points HOME (and the XDG folders that follow it) at a temporary folder while it lives. */
class TemporaryHome
{
public:
    TemporaryHome()
    {
        for (auto& [name, value] : saved)
            if (const char* current = std::getenv (name))
                value = current;

        home.createDirectory();
        ::setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
        ::unsetenv ("XDG_CONFIG_HOME");
    }

    ~TemporaryHome()
    {
        for (const auto& [name, value] : saved)
        {
            if (value)
                ::setenv (name, value->c_str(), 1);
            else
                ::unsetenv (name);
        }

        home.deleteRecursively();
    }

    const juce::File home = juce::File::getSpecialLocation (juce::File::tempDirectory)
                                .getNonexistentChildFile ("quorva-home", {}, false);

private:
    std::vector<std::pair<const char*, std::optional<std::string>>> saved { { "HOME", {} }, { "XDG_CONFIG_HOME", {} } };
};

TEST (UserFolders, StandardFoldersLieBelowTheUsersFolders)
{
    const TemporaryHome temporary;
    const auto folders = UserFolders::standard();
    const auto& home = temporary.home;

    EXPECT_EQ (folders.settingsFolder, home.getChildFile (".config/Marrowton/QUORVA SEQ"));
    EXPECT_EQ (folders.legacyPresetFolder, home.getChildFile (".config/MARROWTON/QUORVA SEQ/Presets"));
    EXPECT_EQ (folders.presetFolder, juce::File::getSpecialLocation (juce::File::userDocumentsDirectory)
                                         .getChildFile ("Marrowton/QUORVA SEQ/Presets"));
    EXPECT_TRUE (folders.presetFolder.isAChildOf (home));

    // Resolving the folders creates nothing.
    EXPECT_EQ (home.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0);
    EXPECT_FALSE (home.getChildFile (".config").exists());
}
} // namespace
} // namespace quorva

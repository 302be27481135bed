/*
 * Checks which folders UserFolders::standard derives from HOME and the XDG variables, and that it
 * creates none of them. Two guard classes change the environment and put it back when they go out
 * of scope, so a guard has to be alive before standard() is called. The environment and the
 * working folder belong to the whole process, so these tests must not run beside other threads
 * that use them.
 */
#include "editor/UserFolders.h"
#include "support/TemporaryFolder.h"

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
        // A variable that is not set keeps an empty optional, which is how the destructor tells it
        // from one set to an empty text.
        for (auto& [name, value] : saved)
            if (const char* current = std::getenv (name))
                value = current;

        ::setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
        ::unsetenv ("XDG_CONFIG_HOME");
        ::unsetenv ("XDG_CACHE_HOME");
    }

    ~TemporaryHome()
    {
        // A variable that was absent is removed again; setting it to an empty text would not be
        // the same.
        for (const auto& [name, value] : saved)
        {
            if (value)
                ::setenv (name, value->c_str(), 1);
            else
                ::unsetenv (name);
        }
    }

    test::TemporaryFolder temporary { "quorva-home" };
    const juce::File home = temporary.folder;

private:
    // The initialiser runs before the constructor body, so the names are in place when the values
    // are collected.
    std::vector<std::pair<const char*, std::optional<std::string>>> saved { { "HOME", {} }, { "XDG_CONFIG_HOME", {} }, { "XDG_CACHE_HOME", {} } };
};

/** Sets HOME to the given text while it lives, the working folder to an empty one of its own. */
class ScopedHome
{
public:
    explicit ScopedHome (const char* value)
    {
        if (const char* current = std::getenv ("HOME"))
            savedHome = current;

        ::setenv ("HOME", value, 1);
        // A relative HOME would resolve against the working folder, so that folder is moved to a
        // temporary one.
        working.folder.setAsCurrentWorkingDirectory();
    }

    ~ScopedHome()
    {
        if (savedHome)
            ::setenv ("HOME", savedHome->c_str(), 1);
        else
            ::unsetenv ("HOME");

        // The destructor body runs before the members are destroyed, so the process has left the
        // temporary folder by the time it is removed.
        savedWorkingFolder.setAsCurrentWorkingDirectory();
    }

    test::TemporaryFolder working;

private:
    std::optional<std::string> savedHome;
    // Read during member initialisation, before the constructor body changes the working folder.
    const juce::File savedWorkingFolder = juce::File::getCurrentWorkingDirectory();
};

TEST (UserFolders, AHomeThatIsNoAbsolutePathGivesNoFolders)
{
    for (const auto* home : { "", "relative-home", "./home" })
    {
        const ScopedHome scoped (home);
        const auto folders = UserFolders::standard();

        EXPECT_EQ (folders.settingsFolder, juce::File()) << '"' << home << '"';
        EXPECT_EQ (folders.presetFolder, juce::File()) << '"' << home << '"';
        EXPECT_EQ (folders.legacyPresetFolder, juce::File()) << '"' << home << '"';
        EXPECT_EQ (folders.exportFolder, juce::File()) << '"' << home << '"';
        EXPECT_EQ (folders.exportCacheFolder, juce::File()) << '"' << home << '"';
    }
}

TEST (UserFolders, StandardFoldersLieBelowTheUsersFolders)
{
    const TemporaryHome temporary;
    const auto folders = UserFolders::standard();
    const auto& home = temporary.home;

    EXPECT_EQ (folders.settingsFolder, home.getChildFile (".config/Marrowton/QUORVA SEQ"));
    EXPECT_EQ (folders.legacyPresetFolder, home.getChildFile (".config/MARROWTON/QUORVA SEQ/Presets"));
    EXPECT_EQ (folders.presetFolder, juce::File::getSpecialLocation (juce::File::userDocumentsDirectory)
                                         .getChildFile ("Marrowton/QUORVA SEQ/Presets"));
    // The documents folder is looked up the same way on both sides above, so this line adds that
    // it really follows the temporary HOME.
    EXPECT_TRUE (folders.presetFolder.isAChildOf (home));
    EXPECT_EQ (folders.exportFolder, juce::File::getSpecialLocation (juce::File::userDocumentsDirectory));
    EXPECT_EQ (folders.exportCacheFolder, home.getChildFile (".cache/Marrowton/QUORVA SEQ/MIDI Exports"));

    // Resolving the folders creates nothing.
    EXPECT_EQ (home.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0);
    EXPECT_FALSE (home.getChildFile (".config").exists());
}

TEST (UserFolders, TheCacheFolderFollowsAnAbsoluteXdgCacheHome)
{
    const TemporaryHome temporary;
    const auto cache = temporary.home.getChildFile ("elsewhere/cache");

    // Only an absolute path is followed; a relative or empty value falls back to .cache below
    // HOME.
    const std::pair<juce::String, juce::File> cases[] {
        { cache.getFullPathName(), cache.getChildFile ("Marrowton/QUORVA SEQ/MIDI Exports") },
        { "relative/cache", temporary.home.getChildFile (".cache/Marrowton/QUORVA SEQ/MIDI Exports") },
        { "", temporary.home.getChildFile (".cache/Marrowton/QUORVA SEQ/MIDI Exports") },
    };

    for (const auto& [value, folder] : cases)
    {
        ::setenv ("XDG_CACHE_HOME", value.toRawUTF8(), 1);
        // The environment is read again on each call, so every case sees the value just set;
        // TemporaryHome restores the original at the end.
        EXPECT_EQ (UserFolders::standard().exportCacheFolder, folder) << value;
    }
}
} // namespace
} // namespace quorva

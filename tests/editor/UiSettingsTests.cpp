/*
 * Checks how the editor width, export bar count and export folder are kept in one small XML file
 * in the settings folder. Most tests put a prepared file, or something that is no regular file, at
 * the path the fixture holds, then call the load and save functions and compare the results.
 * Loading reports no error: it yields a default of 1050 for the width, 4 for the bars and an empty
 * folder, whereas saving returns false when nothing could be stored. The fixture creates no
 * settings folder, so a test that writes there itself has to create it first.
 */
#include "TemporaryUserFolders.h"
#include "editor/UiSettings.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace quorva
{
namespace
{
class UiSettingsFile : public ::testing::Test
{
protected:
    test::TemporaryUserFolders temporary;
    const UserFolders& folders = temporary.folders;
    // Members are initialised in declaration order, so temporary and folders have to stay above
    // this line.
    juce::File file = folders.settingsFolder.getChildFile ("UI Settings.xml");

    // A failed ASSERT leaves only this helper, not the test that called it; the test still ends as
    // failed.
    void store (const juce::String& text)
    {
        ASSERT_TRUE (folders.settingsFolder.createDirectory());
        // No byte order mark is written, and the null line ending leaves line breaks as given, so
        // the file holds exactly the text of the case.
        ASSERT_TRUE (file.replaceWithText (text, false, false, nullptr));
    }
};

// Loading has a side effect: the settings folder exists afterwards, though the file does not.
TEST_F (UiSettingsFile, MissingFileGivesTheDefaultAndCreatesTheFolder)
{
    EXPECT_EQ (uiSettings::loadEditorWidth (folders), 1050);
    EXPECT_TRUE (folders.settingsFolder.isDirectory());
    EXPECT_FALSE (file.exists());
}

struct StoredCase
{
    const char* text;
    int width;

    friend std::ostream& operator<< (std::ostream& out, const StoredCase& c) { return out << c.text; }
};

class StoredWidth : public UiSettingsFile, public ::testing::WithParamInterface<StoredCase>
{
};

TEST_P (StoredWidth, ReadsClampedOrFallsBackToTheDefault)
{
    store (GetParam().text);
    EXPECT_EQ (uiSettings::loadEditorWidth (folders), GetParam().width);
}

// Widths are held between 750 and 1800, and fractions are cut off, so " +1234.9" gives 1234. An
// attribute that is present but not a number ends at the lower limit of 750; the default of 1050
// is for a missing attribute, another root element or text that does not parse. The root name
// matches in either case, and an entity from a DOCTYPE is not accepted as a width.
INSTANTIATE_TEST_SUITE_P (
    Texts, StoredWidth,
    ::testing::Values (StoredCase { "<QUORVA_UI editorWidth=\"1400\"/>", 1400 },
                       StoredCase { "<?xml version=\"1.0\"?>\n<QUORVA_UI editorWidth=\" +1234.9\"/>", 1234 },
                       StoredCase { "<QUORVA_UI editorWidth=\"2400\"/>", 1800 },
                       StoredCase { "<QUORVA_UI editorWidth=\"300\"/>", 750 },
                       StoredCase { "<QUORVA_UI editorWidth=\"-1400\"/>", 750 },
                       StoredCase { "<QUORVA_UI editorWidth=\"abc\"/>", 750 },
                       StoredCase { "<QUORVA_UI editorWidth=\"99999999999999999999\"/>", 1800 },
                       StoredCase { "<quorva_ui editorWidth=\"900\"/>", 900 },
                       StoredCase { "<QUORVA_UI/>", 1050 },
                       StoredCase { "<OTHER_UI editorWidth=\"900\"/>", 1050 },
                       StoredCase { "editorWidth=900", 1050 },
                       StoredCase { "", 1050 },
                       StoredCase { "<!DOCTYPE a [<!ENTITY w \"900\">]><QUORVA_UI editorWidth=\"&w;\"/>", 1050 }));

TEST_F (UiSettingsFile, UnreadableContentGivesTheDefault)
{
    ASSERT_TRUE (folders.settingsFolder.createDirectory());
    // The bytes 0xff and 0xfe occur nowhere in valid UTF-8, and the zero near the end would cut
    // short anything that treats the content as a C string.
    const unsigned char invalidUtf8[] = { '<', 'Q', 0xff, 0xfe, 0xc3, '>', 0x80, 0x00, 0x12 };
    ASSERT_TRUE (file.replaceWithData (invalidUtf8, sizeof (invalidUtf8)));

    EXPECT_EQ (uiSettings::loadEditorWidth (folders), 1050);
}

TEST_F (UiSettingsFile, DefaultWidthIsWrittenAsTheseBytes)
{
    ASSERT_TRUE (uiSettings::saveEditorWidth (folders, 1050));

    juce::MemoryBlock bytes;
    ASSERT_TRUE (file.loadFileAsData (bytes));
    EXPECT_EQ (bytes.toString(), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<QUORVA_UI editorWidth=\"1050\"/>\r\n");
}

TEST_F (UiSettingsFile, SavedWidthIsClampedAndReadBack)
{
    for (const auto& [saved, loaded] : { std::pair { 1400, 1400 }, std::pair { 5000, 1800 }, std::pair { 10, 750 } })
    {
        ASSERT_TRUE (uiSettings::saveEditorWidth (folders, saved));
        EXPECT_EQ (uiSettings::loadEditorWidth (folders), loaded) << "saved " << saved;
    }
}

// The write goes to a temporary file beside the target that then replaces it: no remnant of a
// longer old file and no temporary file is left behind.
TEST_F (UiSettingsFile, SavingReplacesTheWholeFileAndLeavesNothingElse)
{
    // The old file is over 5000 characters and the new one under 100, so writing over it in place
    // would leave a tail of x characters.
    store ("<QUORVA_UI editorWidth=\"1234\" note=\"" + juce::String::repeatedString ("x", 5000) + "\"/>");

    ASSERT_TRUE (uiSettings::saveEditorWidth (folders, 900));

    EXPECT_EQ (file.loadFileAsString(), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<QUORVA_UI editorWidth=\"900\"/>\r\n");
    EXPECT_EQ (folders.settingsFolder.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1);
    EXPECT_EQ (uiSettings::loadEditorWidth (folders), 900);
}

TEST_F (UiSettingsFile, AFileLargerThanAFewKilobytesIsNotRead)
{
    // The element itself is valid and says 1400, so getting 1050 back shows that the size alone, a
    // little over 64 KiB, kept the file from being used.
    store ("<QUORVA_UI editorWidth=\"1400\"/>" + juce::String::repeatedString (" ", 64 * 1024));

    EXPECT_EQ (uiSettings::loadEditorWidth (folders), 1050);
}

// A reader that opened the pipe would wait for a writer forever; after two seconds a writer
// comes and goes, so a faulty reader fails here instead of hanging the test program.
TEST_F (UiSettingsFile, APipeInPlaceOfTheFileIsNotOpened)
{
    ASSERT_TRUE (folders.settingsFolder.createDirectory());
    ASSERT_EQ (mkfifo (file.getFullPathName().toRawUTF8(), 0644), 0);

    std::atomic<bool> loaded { false }, hadToReleaseReader { false };
    std::thread writer ([&]
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (2);

        while (! loaded && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for (std::chrono::milliseconds (10));

        while (! loaded)
        {
            // A non-blocking open for writing succeeds on a pipe only while some reader has it
            // open; otherwise it fails at once. Success therefore proves that the loader opened
            // the pipe, and closing the descriptor again gives that reader its end of file.
            if (const int fd = ::open (file.getFullPathName().toRawUTF8(), O_WRONLY | O_NONBLOCK); fd >= 0)
            {
                hadToReleaseReader = true;
                ::close (fd);
            }

            std::this_thread::sleep_for (std::chrono::milliseconds (10));
        }
    });

    const auto width = uiSettings::loadEditorWidth (folders);
    // This has to be set before the join, because the writer thread loops until it sees it.
    loaded = true;
    writer.join();

    EXPECT_EQ (width, 1050);
    EXPECT_FALSE (hadToReleaseReader);
}

TEST_F (UiSettingsFile, FolderInPlaceOfTheFileFailsQuietlyAndStays)
{
    // The empty folder comes first because the second pass fills the same one. Both matter: an
    // empty folder can be deleted or replaced where a filled one resists.
    for (const bool empty : { true, false })
    {
        ASSERT_TRUE (file.createDirectory());

        if (! empty)
        {
            ASSERT_TRUE (file.getChildFile ("inside").replaceWithText ("x"));
        }

        EXPECT_EQ (uiSettings::loadEditorWidth (folders), 1050);
        EXPECT_FALSE (uiSettings::saveEditorWidth (folders, 1400));
        EXPECT_TRUE (file.isDirectory());
        // The one child is the folder itself, so the failed save left no temporary file beside it.
        EXPECT_EQ (folders.settingsFolder.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1);
    }
}

TEST_F (UiSettingsFile, FolderThatCannotBeCreatedFailsQuietly)
{
    ASSERT_TRUE (temporary.root.createDirectory());
    // A plain file named config blocks the creation of every folder below that path.
    ASSERT_TRUE (temporary.root.getChildFile ("config").replaceWithText ("a file where a folder belongs"));

    EXPECT_EQ (uiSettings::loadEditorWidth (folders), 1050);
    EXPECT_FALSE (uiSettings::saveEditorWidth (folders, 1400));
}

TEST_F (UiSettingsFile, ExportBarsAndFolderAreReadStrictlyAndKeptBesideTheWidth)
{
    // Unlike the width, a bar count is not clamped or read in part: 3 and "32x" both give the
    // default of 4. A folder has to be an absolute path, so "clips" counts as none.
    const struct { const char* text; int bars; juce::File folder; } stored[] {
        { "<QUORVA_UI exportBars=\"16\" exportFolder=\"/music/clips\"/>", 16, juce::File ("/music/clips") },
        { "<QUORVA_UI exportBars=\"3\" exportFolder=\"clips\"/>",        4,  {} },
        { "<QUORVA_UI exportBars=\"32x\" exportFolder=\"\"/>",           4,  {} },
        { "<QUORVA_UI exportBars=\"-1\"/>",                              4,  {} },
        { "<OTHER exportBars=\"8\" exportFolder=\"/music\"/>",           4,  {} },
    };

    for (const auto& c : stored)
    {
        store (c.text);
        EXPECT_EQ (uiSettings::loadExportBars (folders), c.bars) << c.text;
        EXPECT_EQ (uiSettings::loadExportFolder (folders), c.folder) << c.text;
    }

    // Each save keeps what the others stored; a bar count not offered is not stored.
    file.deleteFile();
    ASSERT_TRUE (uiSettings::saveExportBars (folders, 8));
    ASSERT_TRUE (uiSettings::saveExportFolder (folders, juce::File ("/music/clips")));
    ASSERT_TRUE (uiSettings::saveEditorWidth (folders, 1400));
    EXPECT_FALSE (uiSettings::saveExportBars (folders, 5));
    EXPECT_FALSE (uiSettings::saveExportFolder (folders, juce::File()));

    EXPECT_EQ (uiSettings::loadExportBars (folders), 8);
    EXPECT_EQ (uiSettings::loadExportFolder (folders), juce::File ("/music/clips"));
    EXPECT_EQ (uiSettings::loadEditorWidth (folders), 1400);
    // The width was saved last yet stands first, so the order of the attributes does not depend on
    // the order of the saves.
    EXPECT_EQ (file.loadFileAsString(), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n"
                                        "<QUORVA_UI editorWidth=\"1400\" exportBars=\"8\" exportFolder=\"/music/clips\"/>\r\n");
}

TEST (TemporaryUserFolders, EachHasARootOfItsOwnMadeAtOnce)
{
    const test::TemporaryUserFolders first, second;

    EXPECT_NE (first.root, second.root);
    EXPECT_TRUE (first.root.isDirectory());
    EXPECT_TRUE (second.root.isDirectory());
}

TEST (UiSettingsWithoutFolder, NeitherReadsNorWrites)
{
    const UserFolders nowhere;

    // Default-constructed folders hold empty paths, and the file path derived from them has to
    // stay empty too instead of becoming a relative name.
    EXPECT_EQ (uiSettings::getUiSettingsFile (nowhere), juce::File());
    EXPECT_EQ (uiSettings::loadEditorWidth (nowhere), 1050);
    EXPECT_FALSE (uiSettings::saveEditorWidth (nowhere, 1400));
    EXPECT_EQ (uiSettings::loadExportBars (nowhere), 4);
    EXPECT_FALSE (uiSettings::saveExportBars (nowhere, 8));
}
} // namespace
} // namespace quorva

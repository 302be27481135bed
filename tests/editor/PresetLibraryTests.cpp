/*
 * Checks the preset library against real files in temporary homes: cleaning typed names, saving,
 * listing, loading, deleting and the copy of legacy presets, followed by the case folding used for
 * sorting and the size-limited file reader. The fixture joins one processor to a PresetPlace,
 * whose library works on folders below a temporary home; some table-driven tests build a new
 * PresetPlace per case around the same processor. Saving takes its state from the processor and
 * loading puts it back, so the tests compare file bytes, state blocks and folder listings from
 * before and after a call. Resolving the preset folder creates it, writes the migration marker and
 * may start a background copy, so that has to happen before a listing is taken as the baseline,
 * and the copy has to be waited for before its results are read.
 */
#include "GuiTestSupport.h"
#include "support/BusyPattern.h"
#include "unit/StateBytes.h"
#include "editor/actions/PresetLibrary.h"
#include "editor/actions/PresetOrder.h"
#include "editor/actions/SafeFileIO.h"
#include "processor/StageSequencerAudioProcessor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

namespace quorva::test
{
namespace
{
    namespace fs = std::filesystem;

    // JUCE hands out UTF-8, and u8path reads it as such, so accented names reach std::filesystem
    // as the same bytes.
    fs::path pathOf (const juce::File& file)      { return fs::u8path (file.getFullPathName().toStdString()); }

    // The byte count leaves out the terminating zero, so "x" gives a block of one byte and
    // compares equal to a one-byte file.
    juce::MemoryBlock bytes (const juce::String& text)  { return { text.toRawUTF8(), text.getNumBytesAsUTF8() }; }

    /** Every entry below a folder, links not followed, as sorted relative paths. */
    juce::StringArray entriesBelow (const juce::File& folder)
    {
        juce::StringArray entries;
        // With an error code the iterator does not throw: on failure it becomes the end iterator,
        // so a folder that is missing gives an empty list.
        std::error_code error;

        // A link is not descended into, but fs::relative resolves paths, so a link to an existing
        // file appears under its target's path. Compare such lists only with paths computed the
        // same way.
        for (fs::recursive_directory_iterator it (pathOf (folder), error), end; it != end; it.increment (error))
            entries.add (juce::String (fs::relative (it->path(), pathOf (folder)).u8string()));

        // Directory order is unspecified, so the case-sensitive sort is what lets two listings be
        // compared with ==. Code that adds an entry to a listing has to sort it again.
        entries.sort (false);
        return entries;
    }

    /** Not getChildFile, which reads a leading "~" as a home folder. */
    juce::File literalChild (const juce::File& folder, const juce::String& fileName)
    {
        // Plain joining gives an absolute path in which the tilde is not the first character, so
        // "~tilde" stays an ordinary file name.
        return juce::File (folder.getFullPathName() + "/" + fileName);
    }

    /** Writes in the folder fail while this lives: as root, whom permissions do not stop, the
        process runs as another user meanwhile. */
    struct ScopedUnwritableFolder
    {
        // The mode must change before the user does, because the other user does not own the
        // folder and could not chmod it.
        explicit ScopedUnwritableFolder (const juce::File& f) : folder (f)
        {
            // Mode 0555 still lets everybody list and enter the folder, so a test sees writes fail
            // while lookups keep working.
            chmod (folder.getFullPathName().toRawUTF8(), 0555);

            // Only the effective user changes; the real one stays root, which is what allows the
            // destructor to switch back.
            if (geteuid() == 0)
                asOtherUser = seteuid (65534) == 0;
        }

        ~ScopedUnwritableFolder()
        {
            // The user comes back first, since the chmod below needs the folder's owner or root.
            // The result is taken into an unused variable because seteuid's return value may be
            // marked as not to be ignored.
            if (asOtherUser)
                [[maybe_unused]] const auto restored = seteuid (0);

            chmod (folder.getFullPathName().toRawUTF8(), 0755);
        }

        juce::File folder;
        // Set only when the switch succeeded, so the destructor leaves the user alone in a run
        // that was not root.
        bool asOtherUser = false;
    };
    /** Locales made for this run from the system's locale sources (when it has them and
        localedef), in a folder of their own that LOCPATH points to while this lives. */
    struct GeneratedLocales
    {
        GeneratedLocales (std::initializer_list<const char*> languages)
        {
            // Copied into a string, because a later setenv may invalidate the pointer that getenv
            // returned.
            if (const char* current = std::getenv ("LOCPATH"))
                savedLocalePath = current;

            for (const auto* language : languages)
            {
                // The folder name is also the locale's name: "tr_TR" is built into "tr_TR.UTF-8"
                // below LOCPATH, where setlocale looks it up under that name.
                const auto name = juce::String (language) + ".UTF-8";
                juce::ChildProcess localedef;

                // A locale counts as generated only if localedef started, ended within 60 seconds
                // and returned 0. Otherwise it is left out, so a system without the tool or its
                // sources tries fewer locales instead of failing.
                if (localedef.start (juce::StringArray { "localedef", "-i", language, "-f", "UTF-8",
                                                         folder.folder.getChildFile (name).getFullPathName() })
                     && localedef.waitForProcessToFinish (60000) && localedef.getExitCode() == 0)
                    generated.add (name);
            }

            ::setenv ("LOCPATH", folder.folder.getFullPathName().toRawUTF8(), 1);
        }

        ~GeneratedLocales()
        {
            // An empty optional means LOCPATH was not set at all, which differs from set but
            // empty, so it is removed rather than set to "".
            if (savedLocalePath)
                ::setenv ("LOCPATH", savedLocalePath->c_str(), 1);
            else
                ::unsetenv ("LOCPATH");
        }

        /** The plain C locale, the system's C.UTF-8 and the generated ones. */
        juce::StringArray namesToTry() const
        {
            // "C" exists on every system, which guarantees the callers at least one usable locale;
            // the others may be refused by setlocale.
            juce::StringArray names { "C", "C.UTF-8" };
            names.addArray (generated);
            return names;
        }

        // Members are built before the constructor's body, which compiles into this folder, and
        // destroyed after the destructor's body, so LOCPATH is put back while the folder object
        // still lives.
        TemporaryFolder folder { "quorva-locales" };
        juce::StringArray generated;
        std::optional<std::string> savedLocalePath;
    };

    /** The process's locale while it lives; "C" after. */
    struct ScopedLocale
    {
        // setlocale returns null for a locale it cannot find and leaves the current one in force,
        // so a caller must check isSet() before trusting that the named locale applies.
        explicit ScopedLocale (const juce::String& name) : set (std::setlocale (LC_ALL, name.toRawUTF8()) != nullptr) {}
        // Goes to "C" and not to whatever was set before, so these scopes must not be nested.
        ~ScopedLocale()             { std::setlocale (LC_ALL, "C"); }
        bool isSet() const          { return set; }

        const bool set;
    };
} // namespace

//==============================================================================
/** A temporary home with the preset folders below it, and a library on them. */
struct PresetPlace
{
    // The members depend on their order: folders is built from home, and library from folders.
    // Destruction runs backwards, so the library, and with it any copy still running, ends before
    // the temporary home goes. The processor must outlive the whole place.
    explicit PresetPlace (StageSequencerAudioProcessor& processor) : library (processor, folders) {}

    TemporaryFolder home;
    // The first and third folders sit below parents that differ only in letter case, so the tests
    // need a file system that tells upper from lower case.
    UserFolders folders { home.folder.getChildFile (".config/Marrowton/QUORVA SEQ"),
                          home.folder.getChildFile ("Documents/Marrowton/QUORVA SEQ/Presets"),
                          home.folder.getChildFile (".config/MARROWTON/QUORVA SEQ/Presets") };
    PresetLibrary library;

    juce::File presetFolder() const                         { return folders.presetFolder; }
    // The name is used as it stands, without sanitising. After a save, pass the name from the
    // outcome, not the typed text, or the path may point somewhere else.
    juce::File presetPath (const juce::String& name) const  { return literalChild (presetFolder(), name + ".quorvapreset"); }
    juce::File legacyPath (const juce::String& name) const  { return literalChild (folders.legacyPresetFolder, name + ".quorvapreset"); }
    // The marker lies among the presets but lacks their extension, so it stays out of the list
    // while still counting in the tests that count files.
    juce::File marker() const                               { return presetFolder().getChildFile (".quorva_legacy_presets_migrated_v1"); }
};

// The assertions return from this helper alone. A failure marks the test as failed, but the caller
// carries on with its next line.
void writeFile (const juce::File& file, const juce::MemoryBlock& content)
{
    ASSERT_TRUE (file.getParentDirectory().createDirectory());
    juce::FileOutputStream out (file);
    ASSERT_TRUE (out.openedOk());
    // A JUCE output stream opens an existing file at its end. Without going back to 0 and
    // truncating, a second write would append, or leave the tail of longer old content.
    out.setPosition (0);
    out.truncate();
    out.write (content.getData(), content.getSize());
}

struct PresetLibraryTest : ::testing::Test
{
    StageSequencerAudioProcessor processor;
    // Declared after the processor it refers to, so it is also destroyed before it. GoogleTest
    // builds a new fixture for every test, which gives each one an empty home.
    PresetPlace place { processor };
    PresetLibrary& library = place.library;

    juce::File presetFolder() const                         { return place.presetFolder(); }
    juce::File presetPath (const juce::String& name) const  { return place.presetPath (name); }
    juce::File marker() const                               { return place.marker(); }
    const UserFolders& folders() const                      { return place.folders; }
};

/** Resolves the preset folder, which starts the legacy copy where one is due, and waits for it. */
void finishLegacyCopy (PresetLibrary& library)
{
    // Resolving has to come first: it is what starts the copy, so a wait ahead of it would have
    // nothing to wait for.
    library.getPresetFolder();
    library.waitForLegacyCopy();
}

//============================================================================== names
TEST (PresetNames, SanitisingTurnsTypedTextIntoAFileName)
{
    // With 79 letters in front, the next character is the 80th and the last one kept, which shows
    // exactly what the cut does at its edge.
    const juce::String a79 = juce::String::repeatedString ("a", 79);
    // One character of four bytes, so the byte limit applies before the 80 characters do: 60 of
    // them take 240 bytes. Behind "ab" 60 still fit, at exactly 242; behind "abc" they would need
    // 243, so 59 stay. The three-byte check mark reaches the full 80 characters at 240 bytes.
    const juce::String smiley = juce::String::fromUTF8 ("\xf0\x9f\x98\x80");

    // The rows fix the order of the steps. Spaces, control characters and trailing dots are
    // trimmed first, then forbidden characters inside become "_", and the cut comes last. That is
    // why 79 letters and " tail" keep the space as 80th character, while 79 letters and "  . "
    // lose everything behind the letters. Leading dots stay, so "../x" becomes ".._x", which holds
    // no separator and cannot climb out of a folder.
    const struct { juce::String typed, saved; } cases[] = {
        { "  Live Set .  ",           "Live Set" },
        { "Kick/Snare: A|B",          "Kick_Snare_ A_B" },
        { "<>:\"/\\|?*",              "_________" },
        { "...",                      "" },
        { "   ",                      "" },
        { ". . .",                    "" },
        { "..",                       "" },
        { "../x",                     ".._x" },
        { "a/../../b",                "a_.._.._b" },
        { "..\\..\\windows",          ".._.._windows" },
        { "/etc/passwd",              "_etc_passwd" },
        { "~/x",                      "~_x" },
        { "tab\there\nnew\x01" "bell\x7f",  "tab_here_new_bell_" },
        { "\tpadded\r\n",             "padded" },
        { juce::String::fromUTF8 ("Gr\xc3\xbc\xc3\x9f" "e \xe2\x9c\x93"),  juce::String::fromUTF8 ("Gr\xc3\xbc\xc3\x9f" "e \xe2\x9c\x93") },
        { juce::String::repeatedString ("b", 100),  juce::String::repeatedString ("b", 80) },
        { a79 + " tail",              a79 + " " },           // the cut leaves the space
        { a79 + ".tail",              a79 + "." },
        { a79 + "  . ",               a79 },
        // The file name with its 13-byte extension must fit 255 bytes: at most 242 bytes of name,
        // cut before a character that would not fit whole.
        { juce::String::repeatedString (smiley, 90),  juce::String::repeatedString (smiley, 60) },
        { "ab" + juce::String::repeatedString (smiley, 61),  "ab" + juce::String::repeatedString (smiley, 60) },
        { "abc" + juce::String::repeatedString (smiley, 61),  "abc" + juce::String::repeatedString (smiley, 59) },
        { juce::String::repeatedString (juce::String::fromUTF8 ("\xe2\x9c\x93"), 80),  juce::String::repeatedString (juce::String::fromUTF8 ("\xe2\x9c\x93"), 80) },
    };

    for (const auto& c : cases)
        EXPECT_EQ (PresetLibrary::sanitisePresetName (c.typed), c.saved) << c.typed;
}

TEST (PresetNames, MalformedTextNeverYieldsControlCharactersOrNonCharacters)
{
    // The inputs cover bytes that never occur in UTF-8, an encoded surrogate, an overlong zero, a
    // five-byte form, sequences that end too early and stray continuation bytes. What each turns
    // into is left open; only the result's validity is checked.
    const char* const malformed[] = { "\xff\xfe" "ab", "x\xed\xa0\x80y", "\xc0\x80z", "q\xf8\x88\x80\x80\x80",
                                      "\xe2\x82", "\xc3", "ok\x80\x80" };

    for (const auto* raw : malformed)
    {
        const auto name = PresetLibrary::sanitisePresetName (juce::String::fromUTF8 (raw));

        // Checked before the walk below, which decodes the text and relies on it being well
        // formed.
        EXPECT_TRUE (juce::CharPointer_UTF8::isValidString (name.toRawUTF8(), (int) name.getNumBytesAsUTF8())) << raw;

        for (auto p = name.getCharPointer(); ! p.isEmpty();)
        {
            const auto c = p.getAndAdvance();
            // Refuses control characters, delete, surrogate halves and values above the Unicode
            // range.
            EXPECT_TRUE (c >= 0x20 && c != 0x7f && ! (c >= 0xd800 && c <= 0xdfff) && c <= 0x10ffff) << raw;
        }
    }
}

TEST_F (PresetLibraryTest, NoTypedNameWritesOutsideThePresetFolder)
{
    // Some of these are refused and others saved under a changed name; both are fine as long as
    // nothing else in the home changes. The marker's own name is in the list because, once the
    // extension is added, it must give a different file.
    const juce::String hostile[] = { "..", "../x", "a/../../b", "../../../../../../../../tmp/evil", "/", "\\", "./.",
                                     "~", "$HOME", "x\n../y", juce::String::fromUTF8 ("\xc0\xaf..\xc0\xaf" "evil"),
                                     juce::String::repeatedString ("../", 40), juce::String::repeatedString (".", 200) + "x",
                                     ".hidden", ".quorva_legacy_presets_migrated_v1", ".quorvapreset" };

    // Creates the folder and the marker now, so that they do not show up as a difference in the
    // first pass of the loop.
    library.getPresetFolder();
    const auto markerBytes = contentOf (marker());
    // Looks directly in "/tmp" and "/", where an escaping or absolute path could end up. The
    // number is compared with an earlier one because such files may exist there already.
    const auto strayPresets = [] { return juce::File ("/tmp").findChildFiles (juce::File::findFiles, false, "*.quorvapreset").size()
                                        + juce::File ("/").findChildFiles (juce::File::findFiles, false, "*.quorvapreset").size(); };
    const auto strayBefore = strayPresets();

    for (const auto& typed : hostile)
    {
        // Taken anew in every pass, since files saved for earlier names stay in the folder.
        auto before = entriesBelow (place.home.folder);
        const auto outcome = library.savePreset (typed);
        const auto after = entriesBelow (place.home.folder);

        if (outcome.result == PresetLibrary::SaveResult::saved)
        {
            const auto file = presetPath (outcome.name);
            EXPECT_EQ (file.getParentDirectory(), presetFolder()) << typed;
            EXPECT_TRUE (file.existsAsFile()) << typed;
            // Two typed names can lead to one file: "/" and "\\" both become "_". The second save
            // then replaces the file and adds no entry, so a plain add would expect one too many.
            before.addIfNotAlreadyThere (juce::String (fs::relative (pathOf (file), pathOf (place.home.folder)).u8string()));
            before.sort (false);
        }

        EXPECT_EQ (after, before) << typed;
    }

    EXPECT_EQ (contentOf (marker()), markerBytes);
    EXPECT_EQ (strayPresets(), strayBefore);
}

//============================================================================== saving
TEST_F (PresetLibraryTest, SavingStoresTheStateBlockCarryingItsOwnName)
{
    setUpBusyPattern (processor);
    const auto outcome = library.savePreset ("  My Set. ");

    ASSERT_EQ (outcome.result, PresetLibrary::SaveResult::saved);
    EXPECT_EQ (outcome.name, "My Set");
    EXPECT_EQ (processor.getCurrentPresetName(), "My Set");
    // The file equals the state taken after the save, when the processor already carries the new
    // name. Writing the file before setting the name would break this.
    EXPECT_EQ (contentOf (presetPath ("My Set")), savePresetState (processor));
    EXPECT_EQ (library.listPresetNames(), juce::StringArray ("My Set"));

    // No temporary file is left next to it.
    EXPECT_EQ (presetFolder().getNumberOfChildFiles (juce::File::findFiles, "*"), 2);
}

TEST_F (PresetLibraryTest, SavingUnderAnExistingNameReplacesTheFile)
{
    library.savePreset ("Same");
    // Changed between the two saves, so that an old file left in place would not match the
    // processor's state.
    processor.setStageValue (0, 0, 70);
    library.savePreset ("Same");

    EXPECT_EQ (contentOf (presetPath ("Same")), savePresetState (processor));
    EXPECT_EQ (library.listPresetNames(), juce::StringArray ("Same"));
}

TEST_F (PresetLibraryTest, EveryNameWithinTheCharacterLimitCanBeSaved)
{
    const auto smiley = juce::String::fromUTF8 ("\xf0\x9f\x98\x80");

    // These take 244, 320 and 311 bytes, all above the 242 that fit, though none has more than 80
    // characters. They must be shortened, not refused or failed by the file system.
    for (const auto& typed : { juce::String::repeatedString (smiley, 61), juce::String::repeatedString (smiley, 80),
                               "abc" + juce::String::repeatedString (smiley, 77) })
    {
        const auto outcome = library.savePreset (typed);

        ASSERT_EQ (outcome.result, PresetLibrary::SaveResult::saved) << typed;
        // From here on the outcome's name counts: the typed one is longer and leads to no file.
        EXPECT_LE (outcome.name.getNumBytesAsUTF8() + std::strlen (PresetLibrary::presetExtension), 255u);
        EXPECT_TRUE (presetPath (outcome.name).existsAsFile()) << typed;
        EXPECT_EQ (processor.getCurrentPresetName(), outcome.name);
        EXPECT_TRUE (library.loadPreset (outcome.name)) << typed;
    }
}

TEST_F (PresetLibraryTest, InvalidNamesWriteNothing)
{
    processor.setCurrentPresetName ("Before");

    // Each of these is trimmed to nothing. The refusal must come before the processor takes the
    // name, so "Before" has to survive every pass.
    for (const auto* typed : { "", "   ", "...", " . . ", "\t\n" })
    {
        EXPECT_EQ (library.savePreset (typed).result, PresetLibrary::SaveResult::invalidName) << typed;
        EXPECT_EQ (processor.getCurrentPresetName(), "Before");
    }

    EXPECT_TRUE (library.listPresetNames().isEmpty());
}

TEST_F (PresetLibraryTest, RoundTripThroughAFileKeepsEveryByte)
{
    setUpBusyPattern (processor);
    // Memory 0 is stored before the stage changes and memory 4 after it, so the two hold different
    // patterns and a mix-up between them would show.
    processor.storeMemory (0);
    processor.setStageValue (3, 0, 40);
    processor.storeMemory (4);
    processor.setChainStepMemory (0, 1);
    processor.setChainStepMemory (1, 5);
    processor.setChainStepRepeats (1, 3);
    processor.setGlobalValue (12, 1);
    processor.setTransposeStep (2, -5);
    processor.setGlobalValue (GlobalValueType::swing, 61);
    processor.setGlobalValue (GlobalValueType::humanize, 8);
    processor.setGlobalValue (GlobalValueType::outputChannel, 9);
    ASSERT_EQ (library.savePreset ("Round Trip").result, PresetLibrary::SaveResult::saved);

    // The output channel belongs to each instance: the fresh one keeps its own.
    StageSequencerAudioProcessor fresh;
    fresh.setGlobalValue (GlobalValueType::outputChannel, 3);
    // A second library on the same folders, so the state can reach the fresh processor only
    // through the file.
    PresetLibrary freshLibrary { fresh, place.folders };
    ASSERT_TRUE (freshLibrary.loadPreset ("Round Trip"));
    EXPECT_EQ (fresh.getCurrentPresetName(), "Round Trip");
    EXPECT_EQ (fresh.getModel().swing.load(), 61);
    EXPECT_EQ (fresh.getModel().outputChannel.load(), 3);

    // Writes the same file again, now from the fresh processor. Both comparisons hold although the
    // output channels are 3 and 9, so that setting must not affect the bytes of a preset.
    ASSERT_EQ (freshLibrary.savePreset ("Round Trip").result, PresetLibrary::SaveResult::saved);
    EXPECT_EQ (contentOf (presetPath ("Round Trip")), savePresetState (processor));
    EXPECT_EQ (savePresetState (fresh), savePresetState (processor));
}

TEST_F (PresetLibraryTest, AFailedWriteKeepsTheOldPresetAndLeavesNoStrayFile)
{
    const auto old = bytes ("the old preset");

    // The first case stops new files from being made in the folder. In the other two the preset's
    // own path is a folder, which must not give way even when it is empty.
    const struct
    {
        const char* what;
        juce::String name;
        std::function<void (PresetPlace&)> arrange;
        bool unwritableFolder;
    } cases[] = {
        { "unwritable folder",        "Keep",  [] (PresetPlace&) {}, true },
        { "empty folder in the way",  "Dir",   [] (PresetPlace& p) { p.presetPath ("Dir").createDirectory(); }, false },
        { "full folder in the way",   "Full",  [] (PresetPlace& p) { writeFile (p.presetPath ("Full").getChildFile ("inner"), bytes ("x")); }, false },
    };

    for (const auto& c : cases)
    {
        PresetPlace p { processor };
        // Must run while the folder is still writable, so that the folder and its marker are part
        // of the listing taken below.
        p.library.getPresetFolder();
        writeFile (p.presetPath ("Keep"), old);
        c.arrange (p);
        const auto before = entriesBelow (p.home.folder);

        PresetLibrary::SaveResult result;
        {
            // The optional lets one loop serve both kinds of case. The inner block ends before the
            // checks, so these run with the original user and permissions back in place.
            std::optional<ScopedUnwritableFolder> unwritable;

            if (c.unwritableFolder)
                unwritable.emplace (p.presetFolder());

            result = p.library.savePreset (c.name).result;
        }

        EXPECT_EQ (result, PresetLibrary::SaveResult::writeFailed) << c.what;
        // "Keep" is the target of the save in the first case and an uninvolved neighbour in the
        // others; it must survive in all of them.
        EXPECT_EQ (contentOf (p.presetPath ("Keep")), old) << c.what;
        EXPECT_EQ (entriesBelow (p.home.folder), before) << c.what;
    }
}

TEST_F (PresetLibraryTest, APresetFolderThatCannotHoldFilesRefusesToSave)
{
    const struct
    {
        const char* what;
        std::function<void (PresetPlace&)> arrange;
    } cases[] = {
        { "a file",         [] (PresetPlace& p) { writeFile (p.presetFolder(), bytes ("not a folder")); } },
        { "a dangling link", [] (PresetPlace& p)
          {
              // The parent has to exist before the link can be made; the link's target is
              // deliberately absent.
              p.presetFolder().getParentDirectory().createDirectory();
              fs::create_symlink (pathOf (p.home.folder.getChildFile ("nowhere/Presets")), pathOf (p.presetFolder()));
          } },
        { "a link to a file", [] (PresetPlace& p)
          {
              writeFile (p.home.folder.getChildFile ("plain"), bytes ("plain"));
              p.presetFolder().getParentDirectory().createDirectory();
              fs::create_symlink (pathOf (p.home.folder.getChildFile ("plain")), pathOf (p.presetFolder()));
          } },
    };

    for (const auto& c : cases)
    {
        PresetPlace p { processor };
        c.arrange (p);
        // The folder is not resolved beforehand here, so the comparison also covers what resolving
        // does: it must not create the target of the dangling link or put a marker anywhere.
        const auto before = entriesBelow (p.home.folder);

        EXPECT_EQ (p.library.savePreset ("Anything").result, PresetLibrary::SaveResult::writeFailed) << c.what;
        EXPECT_TRUE (p.library.listPresetNames().isEmpty()) << c.what;
        EXPECT_EQ (entriesBelow (p.home.folder), before) << c.what;
    }
}

TEST_F (PresetLibraryTest, WithNoPresetFolderNothingIsWrittenAnywhere)
{
    PresetLibrary homeless { processor, UserFolders { {}, {}, {} } };
    const auto workingFolder = juce::File::getCurrentWorkingDirectory();
    // Joining a name to an empty path could give a path relative to the working folder or one
    // below "/". The count here and the last check look in both places.
    const auto before = workingFolder.getNumberOfChildFiles (juce::File::findFilesAndDirectories);

    EXPECT_EQ (homeless.getPresetFolder(), juce::File());
    EXPECT_EQ (homeless.savePreset ("Lost").result, PresetLibrary::SaveResult::writeFailed);
    EXPECT_TRUE (homeless.listPresetNames().isEmpty());
    EXPECT_FALSE (homeless.loadPreset ("Lost"));
    EXPECT_EQ (workingFolder.getNumberOfChildFiles (juce::File::findFilesAndDirectories), before);
    EXPECT_FALSE (juce::File ("/Marrowton").exists());
}

TEST_F (PresetLibraryTest, APresetFolderLinkedElsewhereIsFollowedButALinkedPresetIsOnlyReplaced)
{
    const auto elsewhere = place.home.folder.getChildFile ("elsewhere");
    ASSERT_TRUE (elsewhere.createDirectory());
    presetFolder().getParentDirectory().createDirectory();
    // The link has to be in place before the library is first used, since resolving the path would
    // otherwise create a real folder there.
    fs::create_symlink (pathOf (elsewhere), pathOf (presetFolder()));

    ASSERT_EQ (library.savePreset ("Linked").result, PresetLibrary::SaveResult::saved);
    EXPECT_TRUE (elsewhere.getChildFile ("Linked.quorvapreset").existsAsFile());

    // A preset that is a link to some other file: saving replaces the link, not that file.
    const auto victim = place.home.folder.getChildFile ("victim.txt");
    writeFile (victim, bytes ("precious"));
    fs::create_symlink (pathOf (victim), pathOf (presetPath ("Pointer")));

    ASSERT_EQ (library.savePreset ("Pointer").result, PresetLibrary::SaveResult::saved);
    EXPECT_EQ (contentOf (victim), bytes ("precious"));
    // Opening the path for writing would have followed the link and overwritten the victim. The
    // preset must take the link's own place in the folder.
    EXPECT_FALSE (presetPath ("Pointer").isSymbolicLink());
}

//============================================================================== listing
TEST_F (PresetLibraryTest, ListingSortsByFileNameFoldedToUpperCase)
{
    for (const auto* name : { "Bass", "bass 2", "_Lead", "Zed", "alpha", "Alpha 2", "a.b", "A b", "~tilde", "9 lives", "Bass-1" })
        writeFile (presetPath (name), bytes ("x"));

    // Names compare with their extension and in upper case. "Bass-1" precedes "Bass" because "-"
    // (0x2d) is below the "." (0x2e) that follows "Bass", and "Alpha 2" precedes "alpha" because a
    // space (0x20) is lower still. "Zed" comes before "_Lead" since "Z" is 0x5a and "_" is 0x5f;
    // folding to lower case would turn that round.
    const juce::StringArray expected { "9 lives", "A b", "a.b", "Alpha 2", "alpha", "bass 2", "Bass-1", "Bass", "Zed", "_Lead", "~tilde" };
    EXPECT_EQ (library.listPresetNames(), expected);
}

TEST_F (PresetLibraryTest, ListingHoldsOnlyPresetFilesDirectlyInTheFolder)
{
    writeFile (presetPath ("Kept"), bytes ("x"));
    writeFile (presetFolder().getChildFile ("sub/Nested.quorvapreset"), bytes ("x"));
    writeFile (presetFolder().getChildFile ("Other.txt"), bytes ("x"));
    // The extension is matched with its case, so this file must stay out of the list.
    writeFile (presetFolder().getChildFile ("Upper.QUORVAPRESET"), bytes ("x"));
    // Its name ends in the preset extension, but a folder is no preset.
    presetPath ("A folder").createDirectory();
    writeFile (presetFolder().getChildFile (".quorvapreset"), bytes ("x"));

    EXPECT_EQ (library.listPresetNames(), juce::StringArray (".quorvapreset", "Kept"));

    // The whole-extension file is listed under its whole name, and loading that name finds nothing.
    const auto before = saveState (processor);
    EXPECT_FALSE (library.loadPreset (".quorvapreset"));
    EXPECT_EQ (saveState (processor), before);
}

// A file name from another system, not valid UTF-8, maps to no name that reaches the file
// again: it is left out rather than listed under a name that loads and deletes nothing.
TEST_F (PresetLibraryTest, EveryListedNameReachesItsFile)
{
    writeFile (presetPath ("Cafe"), bytes ("x"));
    library.getPresetFolder();

    // Written through std::string, which keeps the raw bytes; a juce::String holds Unicode text
    // and could not carry them to the file system. The names hold a lone Latin-1 byte, bytes
    // foreign to UTF-8, an encoded surrogate and an overlong slash.
    for (const char* raw : { "Caf\xe9.quorvapreset", "\xff\xfe.quorvapreset", "x\xed\xa0\x80y.quorvapreset", "\xc0\xafz.quorvapreset" })
        std::ofstream (pathOf (presetFolder()) / std::string (raw)) << "x";

    const auto names = library.listPresetNames();
    EXPECT_EQ (names, juce::StringArray ("Cafe"));

    for (const auto& name : names)
        EXPECT_TRUE (presetPath (name).existsAsFile()) << name;
}

// Upper-casing through the C library follows the host's locale: in a Turkish one "i" becomes
// a dotted capital that sorts after "Z", and in the plain C locale an accented small letter
// stays above its capital. The order is the same whatever locale the host set.
TEST_F (PresetLibraryTest, ListingOrderIsTheSameInEveryLocale)
{
    for (const auto* name : { "\xc3\x89" "b", "\xc3\xa9" "a", "image", "Zebra", "apple", "\xc3\x84rger", "IMAGE 2" })
        writeFile (presetPath (juce::String::fromUTF8 (name)), bytes ("x"));

    juce::StringArray expected;

    // The small and the capital E with acute both fold to 0xc9, so the letter behind them decides,
    // "a" before "b". The A with diaeresis, 0xc4, sorts ahead of both, and all three come after
    // "Zebra".
    for (const auto* name : { "apple", "IMAGE 2", "image", "Zebra", "\xc3\x84rger", "\xc3\xa9" "a", "\xc3\x89" "b" })
        expected.add (juce::String::fromUTF8 (name));

    const GeneratedLocales generated { "tr_TR" };
    int localesTried = 0;

    for (const auto& locale : generated.namesToTry())
    {
        const ScopedLocale scoped (locale);

        // A locale the system lacks is passed over; otherwise the check would run again under the
        // locale already in force and prove nothing.
        if (! scoped.isSet())
            continue;

        ++localesTried;
        EXPECT_EQ (library.listPresetNames(), expected) << locale;
    }

    // Keeps the test from passing without having compared anything.
    EXPECT_GE (localesTried, 1);
}

//============================================================================== loading
TEST_F (PresetLibraryTest, ARenamedPresetLoadsUnderItsFileName)
{
    processor.setStageValue (0, 0, 77);
    library.savePreset ("Original");
    ASSERT_TRUE (presetPath ("Original").moveFileTo (presetPath ("Renamed")));

    StageSequencerAudioProcessor fresh;
    PresetLibrary freshLibrary { fresh, place.folders };
    // The file still holds the state saved as "Original", so the name in its content must give way
    // to the file's name.
    ASSERT_TRUE (freshLibrary.loadPreset ("Renamed"));
    EXPECT_EQ (fresh.getCurrentPresetName(), "Renamed");
    EXPECT_EQ (fresh.getModel().pitch[0].load(), 77);
}

TEST_F (PresetLibraryTest, UnreadablePresetFilesChangeNothing)
{
    // None of these gives readable content, so loading returns false and even the current name
    // stays. A file that can be read but holds no usable state behaves differently, as the next
    // test shows. The oversized file is one byte above 16 MB. A pipe without a writer would block
    // a plain open, and the device never reaches an end, so a mistake there hangs the test instead
    // of failing it.
    const struct
    {
        const char* what;
        std::function<void (const juce::File&)> make;
    } cases[] = {
        { "missing",        [] (const juce::File&) {} },
        { "empty",          [] (const juce::File& f) { ASSERT_TRUE (f.create()); } },
        { "a folder",       [] (const juce::File& f) { f.createDirectory(); } },
        { "over 16 MB",     [] (const juce::File& f) { ASSERT_TRUE (f.create()); fs::resize_file (pathOf (f), 16 * 1024 * 1024 + 1); } },
        { "a pipe",         [] (const juce::File& f) { ASSERT_EQ (mkfifo (f.getFullPathName().toRawUTF8(), 0644), 0); } },
        { "endless device", [] (const juce::File& f) { fs::create_symlink ("/dev/zero", pathOf (f)); } },
        { "dangling link",  [] (const juce::File& f) { fs::create_symlink ("/nonexistent/x", pathOf (f)); } },
    };

    processor.setStageValue (2, 0, 50);
    processor.setCurrentPresetName ("Current");
    library.getPresetFolder();
    const auto before = saveState (processor);

    for (const auto& c : cases)
    {
        // Every case gets a path of its own, so an entry left by one cannot stand in the way of
        // the next.
        const auto name = juce::String ("Bad ") + c.what;
        c.make (presetPath (name));

        EXPECT_FALSE (library.loadPreset (name)) << c.what;
        EXPECT_EQ (saveState (processor), before) << c.what;
    }
}

TEST_F (PresetLibraryTest, RejectedPresetContentKeepsThePatternButTakesTheName)
{
    const auto good = wrapText ("<StageSequencerState version=\"14\" currentPresetName=\"x\"/>");
    // If the entities were expanded, "c" would give 6 times 8, that is 48 letters. The block must
    // be turned down because of its document type, however small the result.
    const auto doctype = wrapText ("<!DOCTYPE a [<!ENTITY b \"bbbbbbbb\"><!ENTITY c \"&b;&b;&b;&b;&b;&b;\">]>"
                                     "<StageSequencerState accentAmount=\"&c;\"/>");
    auto badMagic = good;
    // Flipping bits with XOR changes the first byte whatever it was, and leaves the rest of the
    // block and its size alone.
    static_cast<char*> (badMagic.getData())[0] ^= 0x55;
    juce::MemoryBlock truncated (good.getData(), 12);
    // The text is wrapped while valid, and then two bytes are replaced by two others. The block's
    // size stays right, so the encoding is the one thing wrong with it.
    auto invalidUtf8 = wrapText ("<StageSequencerState currentPresetName=\"@@\"/>");
    auto* begin = static_cast<char*> (invalidUtf8.getData());
    auto* at = std::search (begin, begin + invalidUtf8.getSize(), "@@", "@@" + 2);
    at[0] = '\xff';
    at[1] = '\xfe';

    const struct { const char* what; juce::MemoryBlock content; } cases[] = {
        { "plain text",          bytes ("hello, this is no state") },
        { "wrong magic",         badMagic },
        { "truncated block",     truncated },
        { "entity bomb",         doctype },
        { "parser trap",         wrapText ("<StageSequencerState><?pi x?>text</StageSequencerState>") },
        { "other root",          wrapText ("<SomethingElse/>") },
        { "invalid UTF-8",       invalidUtf8 },
    };

    setUpBusyPattern (processor);
    processor.setCurrentPresetName ("Current");
    library.getPresetFolder();
    const auto before = saveState (processor);

    for (const auto& c : cases)
    {
        const auto name = juce::String ("Damaged ") + c.what;
        writeFile (presetPath (name), c.content);

        // True here means that the file could be read, not that its content was accepted; the name
        // is taken in either case.
        EXPECT_TRUE (library.loadPreset (name)) << c.what;
        EXPECT_EQ (processor.getCurrentPresetName(), name) << c.what;

        // The name is part of the state, so it must be put back before the comparison, which then
        // shows whether the pattern was touched.
        processor.setCurrentPresetName ("Current");
        EXPECT_EQ (saveState (processor), before) << c.what;
    }
}

//============================================================================== deleting
TEST_F (PresetLibraryTest, DeletingRemovesTheFileAndClearsAMatchingCurrentName)
{
    library.savePreset ("Bass");
    library.savePreset ("Lead");

    processor.setCurrentPresetName ("bass");
    library.deletePreset ("Bass");
    EXPECT_FALSE (presetPath ("Bass").exists());
    EXPECT_EQ (processor.getCurrentPresetName(), "bass");      // the name compares case-sensitively

    processor.setCurrentPresetName ("Lead");
    library.deletePreset ("Lead");
    EXPECT_FALSE (presetPath ("Lead").exists());
    EXPECT_EQ (processor.getCurrentPresetName(), "");
    EXPECT_TRUE (library.listPresetNames().isEmpty());
}

TEST_F (PresetLibraryTest, DeletingNeverRemovesAFolderOrWhatALinkPointsTo)
{
    // The folder's own name ends in the preset extension, so deleting "Folder" leads straight to
    // it.
    writeFile (presetPath ("Folder").getChildFile ("inner"), bytes ("x"));
    presetPath ("Empty folder").createDirectory();
    const auto victim = place.home.folder.getChildFile ("victim.txt");
    writeFile (victim, bytes ("precious"));
    fs::create_symlink (pathOf (victim), pathOf (presetPath ("Link")));

    library.deletePreset ("Folder");
    library.deletePreset ("Empty folder");
    library.deletePreset ("Link");
    library.deletePreset ("../victim");

    EXPECT_TRUE (presetPath ("Folder").getChildFile ("inner").existsAsFile());
    EXPECT_TRUE (presetPath ("Empty folder").isDirectory());
    // The link itself is what gets deleted; the file it points to keeps its content.
    EXPECT_FALSE (presetPath ("Link").isSymbolicLink());
    EXPECT_EQ (contentOf (victim), bytes ("precious"));
}

//============================================================================== migration
TEST_F (PresetLibraryTest, MigrationCopiesMissingLegacyPresetsOnce)
{
    writeFile (place.legacyPath ("A"), bytes ("legacy A"));
    writeFile (place.legacyPath ("B"), bytes ("legacy B"));
    // Present on both sides with different content, which shows that the copy fills gaps and does
    // not overwrite a user's preset.
    writeFile (presetPath ("B"), bytes ("user B"));

    finishLegacyCopy (library);
    EXPECT_EQ (library.listPresetNames(), juce::StringArray ("A", "B"));
    EXPECT_EQ (contentOf (presetPath ("A")), bytes ("legacy A"));
    EXPECT_EQ (contentOf (presetPath ("B")), bytes ("user B"));
    EXPECT_TRUE (place.legacyPath ("A").existsAsFile());

    // The size is given so that the literal's terminating zero stays out: 41 characters of text
    // and a two-byte line end make 43.
    const juce::MemoryBlock markerBytes { "QUORVA legacy preset migration completed.\r\n", 43 };
    EXPECT_EQ (contentOf (marker()), markerBytes);

    // Added after the marker was written, so even the same library resolving its folder again must
    // not copy it.
    writeFile (place.legacyPath ("C"), bytes ("legacy C"));
    finishLegacyCopy (library);
    EXPECT_EQ (library.listPresetNames(), juce::StringArray ("A", "B"));
}

TEST_F (PresetLibraryTest, MigrationWritesTheMarkerWithoutALegacyFolder)
{
    EXPECT_EQ (library.getPresetFolder(), presetFolder());
    EXPECT_TRUE (presetFolder().isDirectory());
    // Read without waiting for a copy: when there is nothing to copy, the marker must already be
    // there as getPresetFolder returns.
    EXPECT_EQ (contentOf (marker()).getSize(), 43u);
    EXPECT_EQ (presetFolder().getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*"), 1);
}

TEST_F (PresetLibraryTest, AMarkerThatCannotBeWrittenMakesMigrationRunAgain)
{
    const struct
    {
        const char* what;
        bool unwritableFolder;
    } cases[] = { { "marker is a folder", false }, { "unwritable folder", true } };

    for (const auto& c : cases)
    {
        PresetPlace p { processor };
        p.presetFolder().createDirectory();

        if (! c.unwritableFolder)
            p.marker().createDirectory();

        writeFile (p.legacyPath ("A"), bytes ("legacy A"));

        {
            std::optional<ScopedUnwritableFolder> unwritable;

            if (c.unwritableFolder)
                unwritable.emplace (p.presetFolder());

            // Waiting inside the block keeps the folder unwritable until the first attempt is
            // over.
            finishLegacyCopy (p.library);
        }

        EXPECT_FALSE (p.marker().existsAsFile()) << c.what;

        // Arrives after the first attempt, so it can be listed only if a second one runs. Where
        // the marker's path was a folder, "A" may come from the first attempt; where the folder
        // was unwritable, both come from the second.
        writeFile (p.legacyPath ("C"), bytes ("legacy C"));
        finishLegacyCopy (p.library);
        EXPECT_EQ (p.library.listPresetNames(), juce::StringArray ("A", "C")) << c.what;
        // The folder in the marker's place must survive both attempts. In the other case the
        // second attempt finds the folder writable.
        EXPECT_EQ (p.marker().isDirectory(), ! c.unwritableFolder) << c.what;
        EXPECT_EQ (p.presetFolder().findChildFiles (juce::File::findFiles, false, "*.tmp").size(), 0) << c.what;
    }
}

TEST_F (PresetLibraryTest, MigrationSkipsHostileLegacyEntriesAndOccupiedNames)
{
    // Writing this file also creates the legacy folder, which mkfifo and the links below need.
    writeFile (place.legacyPath ("Good"), bytes ("good"));
    writeFile (place.legacyPath ("~Tilde"), bytes ("tilde"));
    ASSERT_TRUE (place.legacyPath ("Pipe").getParentDirectory().exists());
    ASSERT_EQ (mkfifo (place.legacyPath ("Pipe").getFullPathName().toRawUTF8(), 0644), 0);
    fs::create_symlink ("/dev/zero", pathOf (place.legacyPath ("Zero")));
    place.legacyPath ("Huge").create();
    fs::resize_file (pathOf (place.legacyPath ("Huge")), 16 * 1024 * 1024 + 1);
    writeFile (place.legacyPath ("Taken by folder"), bytes ("legacy"));
    writeFile (place.legacyPath ("Taken by link"), bytes ("legacy"));

    presetPath ("Taken by folder").createDirectory();
    // A dangling link looks absent to a check that follows links, yet its name is taken: the copy
    // must neither replace it nor write to its target.
    fs::create_symlink ("/nonexistent/target", pathOf (presetPath ("Taken by link")));
    std::ofstream (pathOf (folders().legacyPresetFolder) / std::string ("Caf\xe9.quorvapreset")) << "x";

    finishLegacyCopy (library);
    // The link is listed although its target is missing, while the folder is not. Skipped entries
    // do not hold up the others.
    EXPECT_EQ (library.listPresetNames(), juce::StringArray ("Good", "Taken by link", "~Tilde"));
    EXPECT_EQ (contentOf (presetPath ("~Tilde")), bytes ("tilde"));
    EXPECT_TRUE (presetPath ("Taken by folder").isDirectory());
    EXPECT_TRUE (presetPath ("Taken by link").isSymbolicLink());
    EXPECT_TRUE (marker().existsAsFile());
    // The five are "Good", "~Tilde", the folder, the link and the marker, which is written even
    // though entries were skipped.
    EXPECT_EQ (presetFolder().getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*"), 5);
}

// Presets to copy are copied off the message thread: reading the folder starts the copy and
// returns. A library closed while it copies stops it, leaving no temporary file and no partial
// preset; the next library copies the rest.
TEST_F (PresetLibraryTest, ACopyStoppedHalfWayLeavesWholePresetsAndIsFinishedLater)
{
    juce::MemoryBlock content (2500);

    // Every byte of a file is its own number, and 0 to 199 fit in one byte, so a cut or mixed-up
    // copy is noticed.
    for (int i = 0; i < 200; ++i)
    {
        content.fillWith ((juce::uint8) i);
        writeFile (place.legacyPath ("Preset " + juce::String (i)), content);
    }

    const auto expectWholePresets = [&] (const juce::StringArray& names)
    {
        EXPECT_EQ (presetFolder().findChildFiles (juce::File::findFiles, false, "*.tmp").size(), 0);

        for (const auto& name : names)
        {
            // Rebuilds the expected bytes from the name: "Preset 57" gives 2500 bytes of value 57.
            // The buffer is shared with the loop that wrote the files.
            content.fillWith ((juce::uint8) name.fromFirstOccurrenceOf (" ", false, false).getIntValue());
            EXPECT_EQ (contentOf (presetPath (name)), content) << name;
        }
    };

    for (int round = 0; round < 20; ++round)
    {
        PresetLibrary closedEarly { processor, place.folders };
        closedEarly.getPresetFolder();
        // Sleeps of 0 to 19 milliseconds let the library close at different points of the copy. It
        // is destroyed at the end of every pass, and the next one goes on with what is left.
        juce::Thread::sleep (round);
    }

    juce::StringArray copiedSoFar;

    // Read from the folder directly, so that no library call can resume the copy before the
    // interrupted result has been checked.
    for (const auto& file : presetFolder().findChildFiles (juce::File::findFiles, false, "*.quorvapreset"))
        copiedSoFar.add (file.getFileNameWithoutExtension());

    expectWholePresets (copiedSoFar);

    finishLegacyCopy (library);
    const auto names = library.listPresetNames();
    // All 200 must have arrived, which also shows that the stopped rounds did not leave a marker
    // declaring the copy done too early.
    ASSERT_EQ (names.size(), 200);
    expectWholePresets (names);
}

//============================================================================== order
TEST (PresetOrder, FoldsCaseByAFixedRule)
{
    // No single offset serves all letters. In Latin Extended-A the small letter is the odd one at
    // 0x101 but the even one at 0x13a; in Cyrillic 0x430 lies 0x20 above its capital and 0x451
    // lies 0x50 above. 0xff has its capital outside Latin-1. 0xf7 and 0xd7 are signs among letters
    // and must not be shifted. Dotless 0x131 folds to "I" and dotted 0x130 stays, whatever the
    // locale.
    const struct { juce::juce_wchar c, folded; } cases[] = {
        { 'a', 'A' }, { 'z', 'Z' }, { 'A', 'A' }, { '_', '_' }, { '~', '~' }, { '1', '1' },
        { 0xe9, 0xc9 }, { 0xc9, 0xc9 }, { 0xe0, 0xc0 }, { 0xfe, 0xde }, { 0xff, 0x178 },       // Latin-1
        { 0xf7, 0xf7 }, { 0xd7, 0xd7 }, { 0xdf, 0xdf }, { 0xb5, 0xb5 },                         // no case pair
        { 0x101, 0x100 }, { 0x17e, 0x17d }, { 0x13a, 0x139 }, { 0x14b, 0x14a }, { 0x138, 0x138 }, // Latin Extended-A
        { 'i', 'I' }, { 0x131, 'I' }, { 0x130, 0x130 }, { 0x17f, 'S' },                         // Turkish i, long s
        { 0x3b1, 0x391 }, { 0x3c2, 0x3a3 }, { 0x3c9, 0x3a9 }, { 0x391, 0x391 },                 // Greek
        { 0x430, 0x410 }, { 0x44f, 0x42f }, { 0x451, 0x401 }, { 0x45f, 0x40f },                 // Cyrillic
        { 0x4e2d, 0x4e2d }, { 0x1f600, 0x1f600 },
    };

    // Cast to int so that a failure prints code numbers instead of characters.
    for (const auto& c : cases)
        EXPECT_EQ ((int) foldedForOrder (c.c), (int) c.folded) << std::hex << (int) c.c;
}

//============================================================================== file helpers
TEST (SafeFileIO, ReadingStopsAtTheSizeLimit)
{
    TemporaryFolder temporary;
    const auto file = temporary.folder.getChildFile ("data");
    writeFile (file, bytes ("0123456789"));

    juce::MemoryBlock content;
    // The limit is inclusive: ten bytes pass with a limit of 10. With 9 the read fails as a whole,
    // so a caller must not expect the first nine bytes as a success.
    EXPECT_TRUE (readWholeFile (file, 10, content));
    EXPECT_EQ (content, bytes ("0123456789"));
    EXPECT_FALSE (readWholeFile (file, 9, content));
}
} // namespace quorva::test

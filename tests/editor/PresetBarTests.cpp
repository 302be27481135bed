/*
 * Tests the preset bar on loose controls first, then inside the full editor, and last in a real
 * window. The fixture's open() builds a bar over one processor and temporary folders; the tests
 * then click buttons or change the combo box and read back the current preset name, the first
 * stage's pitch, the files on disk and the number of load callbacks. Combo box ids count from 1
 * through the user presets and go on into the factory presets, so an id also tells the section.
 * Presets are written before the bar opens, because opening fills the list.
 */
#include "EditorPictures.h"
#include "GuiTestSupport.h"
#include "editor/actions/PresetBar.h"
#include "processor/StageSequencerAudioProcessor.h"
#include "state/FactoryPresets.h"
#include "unit/StateBytes.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace quorva::test
{
/** The preset bar on controls of its own, as the editor would hold them. */
struct PresetBarTest : ::testing::Test
{
    PresetBarTest()
    {
        // The placeholder is drawn while nothing is selected, but getText() still gives an empty
        // string then.
        presetCombo.setTextWhenNothingSelected ("USER PRESETS");
    }

    ~PresetBarTest() override
    {
        // A test may end with a dialog or warning box still modal, and the modal stack is shared
        // by the whole process, so it would reach into the next test. This body runs before the
        // members are destroyed, so the bar, the controls and the processor still exist while the
        // windows close.
        closeAllModalWindows();
    }

    void open()
    {
        // The new bar is constructed before the assignment destroys an old one. Tests that open in
        // a loop therefore reset the bar first, so that two bars never hold the same controls.
        bar = std::make_unique<PresetBar> (processor, folders,
                                           PresetBar::Controls { presetCombo, prevPresetButton, nextPresetButton, savePresetButton, deletePresetButton },
                                           [this] { ++presetsLoaded; });
        // The name passed here decides which entry is selected; selecting it this way must not
        // count as a load.
        bar->refreshPresetList (processor.getCurrentPresetName());
    }

    /** Saves presets whose first stage pitch tells them apart: 60 for the first, 61 for the next... */
    void makePresets (std::initializer_list<const char*> names)
    {
        // A separate processor writes the files, so the one under test keeps its own pitch and
        // preset name. That is how a test can tell a preset that is merely listed from one that
        // was loaded. Pitches follow the order of the names given, so a test that derives a pitch
        // from a list position passes its names in list order.
        StageSequencerAudioProcessor maker;
        PresetLibrary library { maker, folders };
        int pitch = 60;

        for (const auto* name : names)
        {
            maker.setStageValue (0, 0, pitch++);
            ASSERT_EQ (library.savePreset (name).result, PresetLibrary::SaveResult::saved);
        }
    }

    // The first stage's pitch is the mark that makePresets() leaves in each file, so it shows
    // which user preset reached the processor.
    int loadedPitch() const                         { return processor.getModel().pitch[0].load(); }
    static int factoryCount()                       { return (int) factoryPresets().size(); }

    /** Whether the processor holds exactly the factory preset: what it would save as a preset
        is that preset's file. */
    bool holdsFactoryPreset (int index)
    {
        const auto& preset = factoryPresets()[(size_t) index];
        // Both halves are needed: the name can be set without loading anything, and the state
        // bytes show whether the preset's content really arrived.
        return processor.getCurrentPresetName() == preset.name
            && savePresetState (processor).matches (preset.data, (size_t) preset.size);
    }
    // The path is joined as text because getChildFile() gives a leading "../" or "/" in a name a
    // meaning of its own.
    juce::File presetPath (const juce::String& name) const { return juce::File (folders.presetFolder.getFullPathName() + "/" + name + ".quorvapreset"); }

    juce::AlertWindow& saveDialog()
    {
        click (savePresetButton);
        auto* dialog = bar->getSaveDialog();
        // The checks here are EXPECT because ASSERT can be used only in functions that return
        // void.
        EXPECT_NE (dialog, nullptr);
        EXPECT_TRUE (dialog->isCurrentlyModal());
        return *dialog;
    }

    juce::AlertWindow& deleteDialog()
    {
        click (deletePresetButton);
        auto* dialog = bar->getDeleteDialog();
        EXPECT_NE (dialog, nullptr);
        return *dialog;
    }

    /** The descriptions ("title. message") of the warning boxes on screen. */
    juce::StringArray warnings() const
    {
        juce::StringArray texts;

        // Warning boxes share this title, while the save and delete dialogs have titles of their
        // own and so stay out of the result.
        for (auto* window : alertWindowsTitled ("QUORVA SEQ"))
            texts.add (window->getDescription());

        return texts;
    }

    // The order of these members matters. The folders are built from the path of home, and the bar
    // comes after the processor and the controls it is given, so it is destroyed before them.
    TemporaryFolder home;
    UserFolders folders { {}, home.folder.getChildFile ("Presets"), home.folder.getChildFile ("Legacy") };
    StageSequencerAudioProcessor processor;
    juce::ComboBox presetCombo;
    juce::TextButton prevPresetButton { "<" }, nextPresetButton { ">" }, savePresetButton { "SAVE" }, deletePresetButton { "DELETE" };
    std::unique_ptr<PresetBar> bar;
    int presetsLoaded = 0;
};

//============================================================================== list and arrows
TEST_F (PresetBarTest, AnEmptyFolderListsTheFactoryPresetsUnderTheirHeading)
{
    open();

    // 24 is a floor and not the exact count, so factory presets can be added without touching this
    // test.
    ASSERT_GE (factoryCount(), 24);
    EXPECT_TRUE (bar->getPresetNames().isEmpty());
    // getNumItems() leaves section headings out, so the heading does not add one here.
    EXPECT_EQ (presetCombo.getNumItems(), factoryCount());
    EXPECT_EQ (presetCombo.getText(), "");
    EXPECT_EQ (presetCombo.getSelectedId(), 0);
    EXPECT_TRUE (prevPresetButton.isEnabled());
    EXPECT_TRUE (nextPresetButton.isEnabled());
    EXPECT_FALSE (deletePresetButton.isEnabled());

    // The menu: the heading, then every factory preset by name in its order.
    juce::StringArray shown;

    // Unlike the item count, the iterator also visits headings, so this catches a misplaced
    // heading, and one shown for an empty user section.
    for (juce::PopupMenu::MenuItemIterator items (*presetCombo.getRootMenu()); items.next();)
        shown.add ((items.getItem().isSectionHeader ? "# " : "") + items.getItem().text);

    juce::StringArray expected ("# FACTORY PRESETS");

    for (const auto& preset : factoryPresets())
        expected.add (preset.name);

    EXPECT_EQ (shown, expected);

    // DELETE is disabled here, and a click on it must open no dialog.
    click (deletePresetButton);
    EXPECT_EQ (bar->getDeleteDialog(), nullptr);
    EXPECT_EQ (presetsLoaded, 0);
}

TEST_F (PresetBarTest, OpeningSelectsTheCurrentPresetWithoutLoadingIt)
{
    makePresets ({ "One", "Two" });
    processor.setCurrentPresetName ("Two");
    open();

    EXPECT_EQ (bar->getPresetNames(), juce::StringArray ("One", "Two"));
    EXPECT_EQ (presetCombo.getSelectedId(), 2);
    EXPECT_EQ (presetCombo.getText(), "Two");
    EXPECT_TRUE (deletePresetButton.isEnabled());
    EXPECT_EQ (presetsLoaded, 0);
    // makePresets() wrote 60 into "One" and 61 into "Two", so a 61 here would mean that opening
    // loaded the preset it selected.
    EXPECT_NE (loadedPitch(), 61);
}

// The arrows walk the user presets, then the factory presets, and wrap around from either end.
TEST_F (PresetBarTest, ArrowsWalkThroughBothSectionsAndLoadWhatTheySelect)
{
    // The ids in the table follow from this count. If f were 24, then with three user presets ids
    // 1 to 3 would be A, B and C, ids 4 to 27 the factory presets, and 3 + f = 27 the last of
    // them.
    const int f = factoryCount();
    const struct
    {
        std::initializer_list<const char*> presets;
        int selectedBefore;
        bool next;
        int selectedAfter;
    } cases[] = {
        { { "A", "B", "C" }, 0,     true,  1 },         // nothing selected: ">" takes the first
        { { "A", "B", "C" }, 0,     false, 3 + f },     // "<" the last factory preset
        { { "A", "B", "C" }, 2,     true,  3 },
        { { "A", "B", "C" }, 3,     true,  4 },         // from the last user preset to the first factory preset
        { { "A", "B", "C" }, 4,     false, 3 },         // and back
        { { "A", "B", "C" }, 5,     true,  6 },
        { { "A", "B", "C" }, 3 + f, true,  1 },         // the last factory preset wraps to the first user preset
        { { "A", "B", "C" }, 1,     false, 3 + f },
        { {},                0,     true,  1 },         // no user presets: the factory presets alone
        { {},                0,     false, f },
        { {},                f,     true,  1 },
        { {},                1,     false, f },
        { { "Only" },        1,     true,  2 },
    };

    for (const auto& c : cases)
    {
        // Each case gets an empty folder of its own, set before makePresets() and open() so that
        // both work on it.
        TemporaryFolder other;
        folders.presetFolder = other.folder;
        makePresets (c.presets);
        open();
        // Without a notification the starting selection loads nothing, so the click below is the
        // only thing that can raise the counter. The counter is cleared because the cases share
        // one fixture.
        presetCombo.setSelectedId (c.selectedBefore, juce::dontSendNotification);
        presetsLoaded = 0;

        click (c.next ? nextPresetButton : prevPresetButton);

        const int users = (int) c.presets.size();
        const auto label = juce::String (users) + " user presets, " + juce::String (c.selectedBefore) + (c.next ? " >" : " <");
        const bool factory = c.selectedAfter > users;
        EXPECT_EQ (presetCombo.getSelectedId(), c.selectedAfter) << label;
        EXPECT_EQ (presetsLoaded, 1) << label;
        EXPECT_EQ (deletePresetButton.isEnabled(), ! factory) << label;

        if (factory)
        {
            // Turns the id back into an index from 0: with three user presets, id 4 gives 4 - 3 -
            // 1 = 0, the first factory preset.
            EXPECT_TRUE (holdsFactoryPreset (c.selectedAfter - users - 1)) << label;
        }
        else
        {
            // Id 3 is the third file written, with pitch 60 + 3 - 1 = 62.
            EXPECT_EQ (loadedPitch(), 60 + c.selectedAfter - 1) << label;
            EXPECT_EQ (processor.getCurrentPresetName(), bar->getPresetNames()[c.selectedAfter - 1]) << label;
        }

        // The bar goes before its folder does, and before the next open() attaches a new one to
        // the same controls.
        bar.reset();
    }
}

TEST_F (PresetBarTest, PickingAPresetLoadsIt)
{
    makePresets ({ "A", "B" });
    open();

    // The synchronous notification runs the bar's handler before this call returns, so the results
    // can be checked at once.
    presetCombo.setSelectedId (2, juce::sendNotificationSync);

    EXPECT_EQ (presetsLoaded, 1);
    EXPECT_EQ (loadedPitch(), 61);
    EXPECT_EQ (processor.getCurrentPresetName(), "B");
}

// The first opening after an update copies the legacy presets off the message thread; the list
// shows them once they are there, with the processor's current preset selected, loading nothing.
TEST_F (PresetBarTest, CopiedLegacyPresetsJoinTheListWhenTheCopyIsDone)
{
    makePresets ({ "Mine" });
    // With this marker gone the folder counts as not yet migrated, so open() starts the copy.
    ASSERT_TRUE (folders.presetFolder.getChildFile (".quorva_legacy_presets_migrated_v1").deleteFile());

    ASSERT_TRUE (folders.legacyPresetFolder.createDirectory());

    // Plain text will do as content, because this test lists the files and loads none of them.
    for (const auto* name : { "Old A", "Old B" })
        ASSERT_TRUE (folders.legacyPresetFolder.getChildFile (juce::String (name) + ".quorvapreset").replaceWithText ("legacy"));

    // The name is set while its file is still missing from the preset folder, so the bar must find
    // and select it once the copy has arrived.
    processor.setCurrentPresetName ("Old B");
    open();

    // The copy ends on another thread and reaches the list through the message queue, so the loop
    // has to keep delivering messages. It stops at three names; after ten seconds it gives up, and
    // a copy that hangs becomes a failed check instead of a test that never ends.
    for (const auto deadline = juce::Time::getMillisecondCounter() + 10000;
         bar->getPresetNames().size() < 3 && juce::Time::getMillisecondCounter() < deadline;)
    {
        deliverPendingMessages();
        juce::Thread::sleep (1);
    }

    EXPECT_EQ (bar->getPresetNames(), juce::StringArray ("Mine", "Old A", "Old B"));
    EXPECT_EQ (presetCombo.getText(), "Old B");
    EXPECT_TRUE (nextPresetButton.isEnabled());
    EXPECT_TRUE (deletePresetButton.isEnabled());
    EXPECT_EQ (presetsLoaded, 0);
}

TEST_F (PresetBarTest, AnUnreadablePresetLoadsNothingAndKeepsTheChoice)
{
    makePresets ({ "Good" });
    // An empty file is listed like any other preset but holds no state to load. It comes before
    // "Good" in the list, which makes it id 1.
    ASSERT_TRUE (presetPath ("Empty").create());
    processor.setCurrentPresetName ("Before");
    open();

    presetCombo.setSelectedId (1, juce::sendNotificationSync);

    // The combo box and the processor part ways here: the picked name stays on show, while the
    // processor keeps the name it had. DELETE is off although the entry lies in the user section.
    EXPECT_EQ (presetsLoaded, 0);
    EXPECT_EQ (presetCombo.getText(), "Empty");
    EXPECT_EQ (processor.getCurrentPresetName(), "Before");
    EXPECT_FALSE (deletePresetButton.isEnabled());
}

//============================================================================== factory presets
TEST_F (PresetBarTest, OpeningSelectsTheCurrentFactoryPresetWithoutLoadingIt)
{
    makePresets ({ "Mine" });
    const auto& third = factoryPresets()[2];
    processor.setCurrentPresetName (third.name);
    open();

    // The one user preset takes id 1, so the third factory preset is 1 + 3 = 4.
    EXPECT_EQ (presetCombo.getSelectedId(), 1 + 3);
    EXPECT_EQ (presetCombo.getText(), third.name);
    EXPECT_FALSE (deletePresetButton.isEnabled());
    EXPECT_EQ (presetsLoaded, 0);
    // The names agree, since the name was set above, so the difference must lie in the state:
    // nothing was loaded.
    EXPECT_FALSE (holdsFactoryPreset (2));
}

// A factory preset is read-only: it cannot be deleted, and saving offers its name for a user
// preset, which the user section then lists beside the untouched factory preset.
TEST_F (PresetBarTest, AFactoryPresetIsNeverDeletedAndSavesAsAUserPreset)
{
    makePresets ({ "Mine" });
    open();
    const auto& first = factoryPresets().front();

    // Id 2 is the first factory preset, right after "Mine".
    presetCombo.setSelectedId (2, juce::sendNotificationSync);
    ASSERT_TRUE (holdsFactoryPreset (0));
    EXPECT_FALSE (deletePresetButton.isEnabled());

    // These two calls go round the disabled button, because the bar itself must refuse to delete a
    // factory preset as well.
    bar->openDeleteDialog();
    EXPECT_EQ (bar->getDeleteDialog(), nullptr);
    bar->deleteSelectedPreset();
    EXPECT_EQ (presetCombo.getSelectedId(), 2);

    // The changed pitch sets the saved copy apart from the factory preset of the same name;
    // further down, 99 shows that the copy was loaded.
    processor.setStageValue (0, 0, 99);
    auto& dialog = saveDialog();
    EXPECT_EQ (dialog.getTextEditor ("name")->getText(), first.name);
    pressKey (dialog, juce::KeyPress (juce::KeyPress::returnKey));

    EXPECT_TRUE (presetPath (first.name).existsAsFile());
    EXPECT_EQ (bar->getPresetNames(), juce::StringArray (first.name, "Mine"));
    // There are two user presets now, so the first factory preset has moved from id 2 to id 3.
    EXPECT_EQ (presetCombo.getNumItems(), 2 + factoryCount());
    EXPECT_EQ (presetCombo.getSelectedId(), 1);                   // the user's own, in the user section
    EXPECT_TRUE (deletePresetButton.isEnabled());
    EXPECT_EQ (processor.getCurrentPresetName(), first.name);

    // The factory preset of that name still loads as it was.
    presetCombo.setSelectedId (3, juce::sendNotificationSync);
    EXPECT_TRUE (holdsFactoryPreset (0));
    EXPECT_FALSE (deletePresetButton.isEnabled());

    presetCombo.setSelectedId (1, juce::sendNotificationSync);
    EXPECT_EQ (loadedPitch(), 99);
    EXPECT_TRUE (deletePresetButton.isEnabled());

    // Saving with a user preset selected offers no name, as before.
    auto& again = saveDialog();
    EXPECT_EQ (again.getTextEditor ("name")->getText(), "");
    pressKey (again, juce::KeyPress (juce::KeyPress::escapeKey));
}

//============================================================================== save dialog
TEST_F (PresetBarTest, ReturnInTheSaveDialogSavesTheTypedName)
{
    processor.setCurrentPresetName ("Current");
    open();
    auto& dialog = saveDialog();

    EXPECT_EQ (dialog.getName(), "Save QUORVA Preset");
    EXPECT_EQ (dialog.getDescription(), "Save QUORVA Preset. Enter a name for this preset:");
    auto* field = dialog.getTextEditor ("name");
    ASSERT_NE (field, nullptr);
    EXPECT_EQ (field->getText(), "");                 // not the current preset name

    typeText (*field, "My Beat");
    pressKey (dialog, juce::KeyPress (juce::KeyPress::returnKey));

    EXPECT_EQ (bar->getSaveDialog(), nullptr);
    EXPECT_TRUE (presetPath ("My Beat").existsAsFile());
    EXPECT_EQ (presetCombo.getText(), "My Beat");
    EXPECT_TRUE (deletePresetButton.isEnabled());
    EXPECT_EQ (presetsLoaded, 0);                     // selected, not loaded
    EXPECT_EQ (processor.getCurrentPresetName(), "My Beat");
    EXPECT_TRUE (warnings().isEmpty());
}

TEST_F (PresetBarTest, EscapeOrCancelInTheSaveDialogWritesNothing)
{
    processor.setCurrentPresetName ("Current");
    open();

    for (const bool escape : { true, false })
    {
        // The dialog is opened anew in each round, since Escape and Cancel both close it.
        auto& dialog = saveDialog();
        typeText (*dialog.getTextEditor ("name"), "Never");

        if (escape)
            pressKey (dialog, juce::KeyPress (juce::KeyPress::escapeKey));
        else
            click (*findButton (dialog, "Cancel"));

        EXPECT_EQ (bar->getSaveDialog(), nullptr);
        EXPECT_FALSE (presetPath ("Never").exists());
        EXPECT_EQ (processor.getCurrentPresetName(), "Current");
    }

    // getSaveDialog() tells only that the bar has let go of its dialog; this looks for a window
    // left on screen.
    EXPECT_TRUE (alertWindowsTitled ("Save QUORVA Preset").isEmpty());
}

TEST_F (PresetBarTest, SaveProblemsShowAWarningAfterTheDialogCloses)
{
    // The first two rows leave no usable name. In the third the name is fine, but the preset
    // folder's path is taken by a file, so nothing can be written below it.
    const struct { const char* typed; bool folderIsAFile; const char* warning; } cases[] = {
        { " . . ",  false, "QUORVA SEQ. Please enter a valid preset name." },
        { "",       false, "QUORVA SEQ. Please enter a valid preset name." },
        { "Fine",   true,  "QUORVA SEQ. The preset could not be saved." },
    };

    for (const auto& c : cases)
    {
        TemporaryFolder other;
        // The folder is not created here, which leaves its path free for the text file of the
        // third row.
        folders.presetFolder = other.folder.getChildFile ("Presets");

        if (c.folderIsAFile)
            ASSERT_TRUE (folders.presetFolder.replaceWithText ("not a folder"));

        open();
        auto& dialog = saveDialog();
        typeText (*dialog.getTextEditor ("name"), c.typed);
        click (*findButton (dialog, "Save"));

        EXPECT_EQ (bar->getSaveDialog(), nullptr) << c.typed;
        // Comparing the whole list also proves that one warning appeared and not several.
        EXPECT_EQ (warnings(), juce::StringArray (c.warning)) << c.typed;
        EXPECT_TRUE (bar->getPresetNames().isEmpty()) << c.typed;

        // The box has one "OK" and goes away with it.
        auto* box = alertWindowsTitled ("QUORVA SEQ").getFirst();
        ASSERT_NE (box, nullptr);
        EXPECT_EQ (box->getNumButtons(), 1);
        pressKey (*box, juce::KeyPress (juce::KeyPress::returnKey));
        EXPECT_TRUE (warnings().isEmpty());

        // The bar is closed while the folder of this round still exists.
        bar.reset();
    }
}

TEST_F (PresetBarTest, TextPastedIntoTheFieldIsSanitisedBeforeSaving)
{
    open();
    auto& dialog = saveDialog();
    // The text goes in at once, without key presses. Slashes and the control character must turn
    // into underscores, so "../../evil", the byte 1 and "name" become ".._.._evil_name". What the
    // invalid last byte turns into is left open, hence the startsWith() below.
    dialog.getTextEditor ("name")->insertTextAtCaret (juce::String::fromUTF8 ("../../evil\x01name\xff"));
    pressKey (dialog, juce::KeyPress (juce::KeyPress::returnKey));

    ASSERT_EQ (bar->getPresetNames().size(), 1);
    const auto saved = bar->getPresetNames()[0];
    EXPECT_TRUE (saved.startsWith (".._.._evil_name"));
    EXPECT_TRUE (presetPath (saved).existsAsFile());
    // The search covers everything below home, so a second file or folder made from the slashes
    // would be counted too.
    EXPECT_EQ (home.folder.findChildFiles (juce::File::findFilesAndDirectories, true, "*evil*").size(), 1);
}

//============================================================================== delete dialog
TEST_F (PresetBarTest, OnlyAClickOnDeleteDeletes)
{
    makePresets ({ "Keep", "Gone" });
    processor.setCurrentPresetName ("Gone");
    open();
    auto& dialog = deleteDialog();

    EXPECT_EQ (dialog.getName(), "Delete QUORVA Preset");
    EXPECT_EQ (dialog.getDescription(), "Delete QUORVA Preset. Delete preset \"Gone\"?");

    // Return must not confirm a deletion: the same dialog has to stay open and modal, with the
    // file still there.
    pressKey (dialog, juce::KeyPress (juce::KeyPress::returnKey));
    EXPECT_EQ (bar->getDeleteDialog(), &dialog);
    EXPECT_TRUE (dialog.isCurrentlyModal());
    EXPECT_TRUE (presetPath ("Gone").existsAsFile());

    click (*findButton (dialog, "Delete"));

    EXPECT_EQ (bar->getDeleteDialog(), nullptr);
    EXPECT_FALSE (presetPath ("Gone").exists());
    EXPECT_EQ (bar->getPresetNames(), juce::StringArray ("Keep"));
    // After a deletion the bar does not move on to a neighbour: nothing is selected, and the
    // processor's preset name is cleared.
    EXPECT_EQ (presetCombo.getSelectedId(), 0);
    EXPECT_FALSE (deletePresetButton.isEnabled());
    EXPECT_EQ (processor.getCurrentPresetName(), "");
}

TEST_F (PresetBarTest, EscapeOrCancelInTheDeleteDialogKeepsThePreset)
{
    makePresets ({ "Keep" });
    processor.setCurrentPresetName ("Keep");
    open();

    for (const bool escape : { true, false })
    {
        // Opening the dialog again in the second round works only if cancelling the first left the
        // preset selected.
        auto& dialog = deleteDialog();

        if (escape)
            pressKey (dialog, juce::KeyPress (juce::KeyPress::escapeKey));
        else
            click (*findButton (dialog, "Cancel"));

        EXPECT_EQ (bar->getDeleteDialog(), nullptr);
        EXPECT_TRUE (presetPath ("Keep").existsAsFile());
        EXPECT_EQ (presetCombo.getSelectedId(), 1);
        EXPECT_EQ (processor.getCurrentPresetName(), "Keep");
    }
}

//============================================================================== closing with a dialog open
TEST_F (PresetBarTest, ClosingWithADialogOpenClosesItAndDoesNothingElse)
{
    for (const bool saving : { true, false })
    {
        TemporaryFolder other;
        folders.presetFolder = other.folder;
        makePresets ({ "Keep" });
        processor.setCurrentPresetName ("Keep");
        open();

        // Destroying the bar also destroys the dialog. A SafePointer turns null at that moment,
        // where a plain pointer would be left dangling.
        juce::Component::SafePointer<juce::AlertWindow> dialog (saving ? &saveDialog() : &deleteDialog());

        if (saving)
            typeText (*dialog->getTextEditor ("name"), "Unsaved");

        // The content is compared as well as the name, so an overwritten preset would show up, not
        // just a deleted one.
        const auto before = contentOf (presetPath ("Keep"));
        bar.reset();
        // The dialog's completion may still be waiting in the queue. Delivering it now, with the
        // bar gone, shows that it no longer saves, deletes or warns.
        deliverPendingMessages();

        EXPECT_EQ (dialog, nullptr) << saving;
        EXPECT_EQ (juce::ModalComponentManager::getInstance()->getNumModalComponents(), 0) << saving;
        EXPECT_EQ (contentOf (presetPath ("Keep")), before) << saving;
        EXPECT_FALSE (presetPath ("Unsaved").exists()) << saving;
        EXPECT_EQ (processor.getCurrentPresetName(), "Keep") << saving;
        EXPECT_TRUE (warnings().isEmpty()) << saving;

        // The controls outlive the bar and no longer call into it.
        click (savePresetButton);
        click (deletePresetButton);
        // The synchronous notification would reach a listener that the bar had left behind at
        // once, within this call.
        presetCombo.setSelectedId (0, juce::sendNotificationSync);
    }
}

TEST_F (PresetBarTest, ANewSaveDialogReplacesTheOpenOne)
{
    open();
    juce::Component::SafePointer<juce::AlertWindow> first (&saveDialog());
    bar->openSaveDialog();
    // Lets the end of the first dialog be processed before the second one is examined.
    deliverPendingMessages();

    auto* second = bar->getSaveDialog();
    EXPECT_EQ (first, nullptr);
    ASSERT_NE (second, nullptr);
    EXPECT_TRUE (second->isCurrentlyModal());   // the first one's late completion left it alone

    typeText (*second->getTextEditor ("name"), "Second");
    pressKey (*second, juce::KeyPress (juce::KeyPress::returnKey));
    EXPECT_TRUE (presetPath ("Second").existsAsFile());
}
//============================================================================== in the editor
struct EditorPresetBarTest : EditorTest
{
    void SetUp() override
    {
        // Both presets are on disk and "Beta" is named as current before the editor is built,
        // because the tests check what it shows on opening. Pitches 70 and 71 tell the two apart.
        StageSequencerAudioProcessor maker;
        PresetLibrary library { maker, temp.folders };
        maker.setStageValue (0, 0, 70);
        library.savePreset ("Alpha");
        maker.setStageValue (0, 0, 71);
        library.savePreset ("Beta");

        processor().setCurrentPresetName ("Beta");
        openEditor();
    }

    void TearDown() override
    {
        EditorTest::TearDown();
        // Closes what is still on screen after the base class has cleaned up, such as the About
        // box that one test leaves open.
        closeAllModalWindows();
    }
};

TEST_F (EditorPresetBarTest, TheEditorOpensOnTheCurrentPresetAndItsButtonsWork)
{
    EXPECT_EQ (editor->presetCombo.getText(), "Beta");
    EXPECT_TRUE (editor->deletePresetButton.isEnabled());
    EXPECT_NE (model().pitch[0].load(), 71);               // shown, not loaded again

    click (editor->prevPresetButton);
    EXPECT_EQ (editor->presetCombo.getText(), "Alpha");
    EXPECT_EQ (model().pitch[0].load(), 70);
    EXPECT_EQ (processor().getCurrentPresetName(), "Alpha");

    click (editor->aboutButton);
    EXPECT_EQ (alertWindowsTitled ("ABOUT QUORVA SEQ").size(), 1);

    juce::StringArray opened;
    // The replacement opener records the address, so that no browser starts during the test. It
    // has to be in place before the link is clicked.
    editor->aboutBox.webPageOpener = [&] (const juce::URL& page) { opened.add (page.toString (false)); };
    click (editor->makerLinkButton);
    EXPECT_EQ (opened, juce::StringArray (QUORVA_VENDOR_URL));
}

TEST_F (EditorPresetBarTest, AnEditMarksThePresetNameUntilAPresetIsLoadedOrSaved)
{
    auto& combo = editor->presetCombo;
    tick();
    EXPECT_FALSE (combo.showsEditedMark());

    // Three ways to change the pattern: one control, many at once, and a memory. The memory is
    // stored just before the click so that there is something in it to load.
    const std::pair<const char*, std::function<void()>> edits[] {
        { "knob", [&] { editor->gateKnobs[2].setValue (30.0, juce::sendNotificationSync); } },
        { "RANDOM", [&] { click (editor->randomButton); } },
        { "memory", [&] { processor().storeMemory (4); click (editor->memoryButtons[4]); } },
    };

    // The rounds build on each other: ">" leads from "Beta" to the first factory preset and then
    // further along the factory section, so each edit starts from a freshly loaded, unmarked
    // preset.
    for (const auto& [name, edit] : edits)
    {
        SCOPED_TRACE (name);
        edit();
        tick();
        EXPECT_TRUE (combo.showsEditedMark());
        EXPECT_EQ (combo.getText(), processor().getCurrentPresetName());   // the name itself stays

        // Another preset loaded shows unmarked.
        click (editor->nextPresetButton);
        tick();
        EXPECT_FALSE (combo.showsEditedMark());
    }

    const auto unmarked = renderWhole (*editor);
    editor->velocityKnobs[0].setValue (20.0, juce::sendNotificationSync);
    tick();
    const auto marked = renderWhole (*editor);
    keepPicture (marked, "preset-name-edited");
    // The moved knob changes the picture as well, so only the combo box's own area is compared. A
    // difference there can come only from what the box draws.
    const auto comboArea = editor->getLocalArea (&combo, combo.getLocalBounds());
    EXPECT_GT (countDifferentPixels (unmarked.getClippedImage (comboArea), marked.getClippedImage (comboArea)), 0);

    // The bar saves under the given name without a dialog, and the new preset must become the one
    // shown, unmarked.
    editor->presetBar.savePreset ("Gamma");
    tick();
    EXPECT_EQ (combo.getText(), "Gamma");
    EXPECT_FALSE (combo.showsEditedMark());
}

TEST_F (EditorPresetBarTest, ClosingTheEditorWithADialogOpenIsSafe)
{
    for (const bool saving : { true, false })
    {
        click (saving ? editor->savePresetButton : editor->deletePresetButton);
        auto* dialog = saving ? editor->presetBar.getSaveDialog() : editor->presetBar.getDeleteDialog();
        ASSERT_NE (dialog, nullptr);

        if (saving)
            typeText (*dialog->getTextEditor ("name"), "Unsaved");

        // The editor goes while its dialog is still modal. The messages delivered next would bring
        // a late completion to a bar that no longer exists.
        editor.reset();
        deliverPendingMessages();

        EXPECT_EQ (juce::ModalComponentManager::getInstance()->getNumModalComponents(), 0);
        EXPECT_FALSE (temp.folders.presetFolder.getChildFile ("Unsaved.quorvapreset").exists());
        // This matters in the second round, where the open dialog was asking to delete "Beta".
        EXPECT_TRUE (temp.folders.presetFolder.getChildFile ("Beta.quorvapreset").existsAsFile());
        EXPECT_EQ (processor().getCurrentPresetName(), "Beta");

        openEditor();
    }
}
} // namespace quorva::test

namespace quorva::test
{
namespace
{
    // Keeps the message loop running for a stretch of real time. Emptying the queue once is not
    // enough for a window or menu, as the window system answers later and timers need time to
    // pass.
    void runMessagesFor (int milliseconds)
    {
        for (const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) milliseconds; juce::Time::getMillisecondCounter() < end;)
        {
            deliverPendingMessages();
            juce::Thread::sleep (5);
        }
    }
} // namespace

struct PresetListWindowTest : EditorTest {};

// The list as a new user first opens it, in a real window: no user presets, the factory presets
// under their heading. With QUORVA_EDITOR_PICTURES naming a folder the screen is kept there
// as preset-list.png.
TEST_F (PresetListWindowTest, TheOpenListOfAFreshInstanceShowsTheFactoryPresets)
{
    if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty())
        GTEST_SKIP() << "needs an X display (run under xvfb-run)";

    ignoreXErrors();
    // The top left corner keeps the editor within the screen that the picture below is taken of.
    editor->setTopLeftPosition (0, 0);
    editor->addToDesktop (0);
    editor->setVisible (true);
    editor->toFront (true);     // an open menu closes when its program loses the focus
    runMessagesFor (300);

    editor->presetCombo.showPopup();
    runMessagesFor (500);

    EXPECT_TRUE (editor->presetCombo.isPopupActive());
    EXPECT_EQ (editor->presetCombo.getNumItems(), (int) factoryPresets().size());
    EXPECT_FALSE (editor->deletePresetButton.isEnabled());

    const juce::File folder (juce::SystemStats::getEnvironmentVariable ("QUORVA_EDITOR_PICTURES", {}));

    // Without the variable the path is empty, and the check ends before it tries to create a
    // folder.
    if (folder.getFullPathName().isNotEmpty() && folder.createDirectory())
    {
        // The whole screen is captured because an open menu is a window of its own, which a
        // picture of the editor alone would miss. The path is quoted for the shell, since it may
        // contain spaces.
        const auto command = "xwd -root -silent | /usr/bin/convert xwd:- png:" + folder.getChildFile ("preset-list.png").getFullPathName().quoted();
        EXPECT_EQ (std::system (command.toRawUTF8()), 0) << command;
    }

    // The menu is closed and given time to go before the editor it belongs to leaves the desktop.
    editor->presetCombo.hidePopup();
    juce::PopupMenu::dismissAllActiveMenus();
    runMessagesFor (100);
    editor->removeFromDesktop();
}
} // namespace quorva::test

// The pattern as a MIDI clip: the export's file against quorva-render's, the save flow through a
// file chooser in a window on the screen, and the file a drag hands over.

#include "GuiTestSupport.h"
#include "editor/UiSettings.h"
#include "editor/actions/MidiExport.h"
#include "editor/actions/PresetLibrary.h"
#include "editor/actions/SafeFileIO.h"
#include "processor/MidiFileWriter.h"
#include "state/GlobalFields.h"
#include "support/BusyPattern.h"

#include <cmath>
#include <sys/stat.h>
#include <unistd.h>

namespace quorva::test
{
namespace
{
// A file that cannot be opened or parsed gives an empty MidiFile. noteOnsIn then returns 0, so a
// test that expects more than 0 notes fails on an unreadable file too.
juce::MidiFile readMidiFile (const juce::File& file)
{
    juce::MidiFile midiFile;
    juce::FileInputStream stream (file);

    if (! stream.openedOk() || ! midiFile.readFrom (stream))
        midiFile.clear();

    return midiFile;
}

// Counts over all tracks. A note-on with velocity 0 means note-off in MIDI, and isNoteOn() leaves
// it out by default.
int noteOnsIn (const juce::MidiFile& midiFile)
{
    int count = 0;

    for (int t = 0; t < midiFile.getNumTracks(); ++t)
        for (const auto* holder : *midiFile.getTrack (t))
            count += holder->message.isNoteOn() ? 1 : 0;

    return count;
}

/** The first component below `parent` of the type that `accept` takes. */
template <typename Type>
Type* findChild (juce::Component& parent, std::function<bool (Type&)> accept = [] (Type&) { return true; })
{
    // Searches depth first: a child is tried before what lies below it, and all of that before the
    // next sibling. A child that `accept` refuses is still searched below.
    for (auto* child : parent.getChildren())
    {
        if (auto* found = dynamic_cast<Type*> (child); found != nullptr && accept (*found))
            return found;

        if (auto* below = findChild<Type> (*child, accept))
            return below;
    }

    return nullptr;
}

/** Memories, a chain through them, the transpose sequencer, swing and another output channel on
    top of the busy pattern: everything the export must carry over, and nothing drawn at random. */
void setUpSong (StageSequencerAudioProcessor& p)
{
    // The order matters: the first store takes the busy pattern as it is, the edits follow, and
    // the second store takes the edited one. With two different memories, an export that ignored
    // the chain would give other notes.
    setUpBusyPattern (p);
    p.storeMemory (0);
    p.setStageValue (0, StageValueType::pitch, 67);
    p.setStageValue (2, StageValueType::ratchet, 2);
    p.setGlobalValue (GlobalValueType::rate, 0);   // "1/8"
    p.storeMemory (1);
    p.setChainStepMemory (0, 2);
    p.setChainStepRepeats (0, 2);
    p.setChainStepMemory (1, 1);
    p.setGlobalValue (GlobalValueType::memoryChainEnabled, 1.0);
    p.setGlobalValue (GlobalValueType::swing, 62);
    p.setGlobalValue (GlobalValueType::outputChannel, 7);
}
} // namespace

//============================================================================== the file
#if defined (QUORVA_TEST_RENDER)
TEST (MidiExport, WritesQuorvaRendersFileForTheSameStateTempoAndBars)
{
    // `hostTempo` is what the play head reports, empty for none; `renderTempo` is the same tempo
    // as text for the renderer's command line, after the export's own limits. They differ where
    // the export does not take the host's value: none becomes 120, and 1500 becomes 999.
    struct Case
    {
        const char* name;
        void (*setUp) (StageSequencerAudioProcessor&);
        std::optional<double> hostTempo;
        int bars;
        const char* renderTempo;
    };

    const Case cases[] {
        { "a new instance, no tempo from the host", [] (StageSequencerAudioProcessor&) {}, std::nullopt, 4, "120" },
        { "memories, chain, transpose, swing and channel", setUpSong, 93.7, 8, "93.7" },
        { "the busy pattern for the longest clip", setUpBusyPattern, 171.5, 32, "171.5" },
        { "a tempo faster than a clip takes", setUpBusyPattern, 1500.0, 1, "999" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        TemporaryFolder folder;
        TestHost host;
        c.setUp (host.processor);

        // A stopped block is how the host's tempo reaches the processor.
        host.playHead.playing = false;
        // Has to be set before the block below, since the processor learns the tempo only while it
        // processes one.
        host.playHead.bpm = c.hostTempo;
        host.processBlock (512);

        const auto exported = folder.folder.getChildFile ("export.mid");
        const auto state = folder.folder.getChildFile ("song.state");
        // The clip is rendered and the state saved with no edit or block in between, so both files
        // describe the same pattern.
        const auto bytes = midiExport::renderMidiFile (host.processor, c.bars);
        ASSERT_TRUE (exported.replaceWithData (bytes.getData(), bytes.getSize()));
        juce::MemoryBlock stateBlock;
        host.processor.getStateInformation (stateBlock);
        ASSERT_TRUE (state.replaceWithData (stateBlock.getData(), stateBlock.getSize()));

        juce::ChildProcess check;
        ASSERT_TRUE (check.start (juce::StringArray { QUORVA_TEST_CHECK_MIDI_FILES, QUORVA_TEST_RENDER, "--same-as",
                                                      exported.getFullPathName(), "--state", state.getFullPathName(),
                                                      "--tempo", c.renderTempo, "--bars", juce::String (c.bars) }));
        // Reading to the end of the output comes before asking for the exit code, which counts
        // only once the process has finished. The text then explains a failure.
        const auto output = check.readAllProcessOutput();
        EXPECT_EQ (check.getExitCode(), 0u) << output;
        // Two clips without notes would also be equal, so the comparison alone would not show that
        // anything was exported.
        EXPECT_GT (noteOnsIn (readMidiFile (exported)), 0);
    }
}
#endif

TEST (MidiExport, RenderingLeavesThePlayingProcessorAsItWas)
{
    TestHost host;
    setUpSong (host.processor);
    host.playHead.bpm = 128.0;
    // Plays first, so that the stage, chain step and tempo compared below come from a processor
    // that has been running.
    host.play (48000);

    juce::MemoryBlock before, after;
    host.processor.getStateInformation (before);
    const auto revision = host.processor.getModelRevision();
    const auto stage = host.processor.getPlaybackState().playingStage.load();
    const auto chainStep = host.processor.getPlaybackState().chainPlayingStep.load();

    // The size shows that the export really rendered something; an empty clip would leave the
    // processor unchanged as well and prove nothing.
    EXPECT_GT (midiExport::renderMidiFile (host.processor, 32).getSize(), 1000u);

    host.processor.getStateInformation (after);
    EXPECT_EQ (after, before);
    EXPECT_EQ (host.processor.getModelRevision(), revision);
    EXPECT_EQ (host.processor.getPlaybackState().playingStage.load(), stage);
    EXPECT_EQ (host.processor.getPlaybackState().chainPlayingStep.load(), chainStep);
    // A render that gave this processor a play head or tempo of its own and left it there would
    // show in these two checks.
    EXPECT_EQ (host.processor.getPlayHead(), &host.playHead);
    EXPECT_EQ (host.processor.getHostTempo(), juce::Optional<double> (128.0));
}

// The clip is the pattern from bar 1 whatever plays it live: neither a stopped own clock nor keys
// that nobody presses during an export silence it.
TEST (MidiExport, PlaysThePatternWhateverTheClockAndKeys)
{
    TestHost reference;
    // An untouched processor's clip. Each case below starts from a new host too and differs only
    // in its clock and key settings, so the bytes must match exactly.
    const auto expected = midiExport::renderMidiFile (reference.processor, 2);

    const std::vector<std::pair<int, double>> cases[] {
        { { GlobalValueType::clock, clockOwn } },
        { { GlobalValueType::clock, clockOwn }, { GlobalValueType::run, 1.0 } },
        { { GlobalValueType::keys, keysTrigger } },
        { { GlobalValueType::keys, keysTrigger }, { GlobalValueType::clock, clockOwn }, { GlobalValueType::latch, 1.0 } },
        { { GlobalValueType::keys, keysTranspose }, { GlobalValueType::referenceKey, 48 } },
    };

    for (const auto& settings : cases)
    {
        TestHost host;

        for (const auto& [type, value] : settings)
            host.processor.setGlobalValue (type, value);

        EXPECT_EQ (midiExport::renderMidiFile (host.processor, 2), expected) << settings.size() << " settings, first " << settings.front().first;
    }
}

TEST (MidiExport, PlaysAtTheHostsTempoWithinWhatAFileHolds)
{
    // No tempo, zero, a negative one, NaN and infinity all play at 120. Other values are held
    // between slowestMidiFileTempo and 999, so 1000.5 becomes 999. A MIDI file stores microseconds
    // per quarter note in 24 bits, at most 16777215 or about 3.58 bpm, so 1 bpm does not fit.
    const std::pair<juce::Optional<double>, double> cases[] {
        { juce::nullopt, 120.0 }, { 0.0, 120.0 }, { -90.0, 120.0 }, { std::nan (""), 120.0 }, { HUGE_VAL, 120.0 },
        { 93.7, 93.7 }, { 1.0, slowestMidiFileTempo }, { 999.0, 999.0 }, { 1000.5, 999.0 },
    };

    // In the failure message, -1 stands for a host without a tempo.
    for (const auto& [host, played] : cases)
        EXPECT_EQ (midiExport::clipTempo (host), played) << (host.hasValue() ? *host : -1.0);

    // The processor keeps the last usable tempo a block reported.
    TestHost host;
    // Before the first block there is no tempo at all. After 87, a block without a tempo and one
    // with 0 both leave 87 in place.
    EXPECT_FALSE (host.processor.getHostTempo().hasValue());
    host.playHead.bpm = 87.0;
    host.processBlock (512);
    host.playHead.bpm = std::nullopt;
    host.processBlock (512);
    host.playHead.bpm = 0.0;
    host.processBlock (512);
    EXPECT_EQ (host.processor.getHostTempo(), juce::Optional<double> (87.0));
}

TEST (MidiExport, NamesTheFileAfterThePreset)
{
    // Outer spaces and trailing dots go, and characters such as ":", "/" and "?" become "_": "
    // Bass: A/B? " gives "Bass_ A_B_". A name with nothing left, such as "..", falls back to
    // "QUORVA SEQ".
    const std::pair<const char*, const char*> names[] {
        { "", "QUORVA SEQ.mid" }, { "   ", "QUORVA SEQ.mid" }, { "Acid Line", "Acid Line.mid" },
        { " Bass: A/B? ", "Bass_ A_B_.mid" }, { "Ends in dots..", "Ends in dots.mid" },
        { "~", "~.mid" }, { "..", "QUORVA SEQ.mid" }, { "~/x", "~_x.mid" },
    };

    for (const auto& [preset, file] : names)
        EXPECT_EQ (midiExport::defaultFileName (preset), file) << preset;

    // Only the last extension counts, in upper or lower case, and ".mid" is added rather than put
    // in place of another: "groove.midi" becomes "groove.midi.mid".
    const std::pair<const char*, const char*> chosen[] {
        { "/clips/groove", "/clips/groove.mid" }, { "/clips/groove.mid", "/clips/groove.mid" },
        { "/clips/LOUD.MID", "/clips/LOUD.MID" }, { "/clips/groove.midi", "/clips/groove.midi.mid" },
        { "/clips/take.mid.txt", "/clips/take.mid.txt.mid" }, { "/clips/~groove", "/clips/~groove.mid" },
    };

    for (const auto& [file, written] : chosen)
        EXPECT_EQ (midiExport::withMidiExtension (juce::File (file)).getFullPathName(), written);
}

//============================================================================== save and drag
/** The export control in a window on the screen, with the toolkit's own file chooser and user
    folders of its own. */
class MidiExportWindowTest : public ::testing::Test
{
protected:
    MidiExportWindowTest()
    {
        // Both folders are moved below the temporary root. Only the export folder is created here;
        // the cache folder must not exist until a drag writes to it, which the drag test checks.
        folders.exportFolder = root.getChildFile ("Music");
        folders.exportCacheFolder = root.getChildFile ("cache/MIDI Exports");
        folders.exportFolder.createDirectory();
        host.processor.setCurrentPresetName ("Acid Line");

        // The control gets its folders here, so they must be set before it is made. With `false`
        // it opens JUCE's own dialog, which openChooser can find among the modal components.
        control = std::make_unique<MidiExportControl> (host.processor, folders, false);
        control->setBounds (0, 0, 200, 26);
        window.setSize (400, 100);
        window.addAndMakeVisible (*control);
        window.addToDesktop (juce::ComponentPeer::windowHasTitleBar);
        window.setVisible (true);
        deliverPendingMessages();
    }

    ~MidiExportWindowTest() override
    {
        // Open dialogs are cancelled while the control still exists, because their completions may
        // call back into it.
        closeAllModalWindows();
        control.reset();
    }

    /** Clicks "EXPORT MIDI" and returns the file browser of the chooser it opens. */
    juce::FileBrowserComponent& openChooser()
    {
        click (control->exportButton);
        // Index 0 is the frontmost modal component. The browser belongs to this chooser, so the
        // returned reference is good only until the chooser closes.
        auto* dialog = dynamic_cast<juce::FileChooserDialogBox*> (juce::ModalComponentManager::getInstance()->getModalComponent (0));
        EXPECT_NE (dialog, nullptr);
        EXPECT_TRUE (dialog->isOnDesktop());
        auto* browser = findChild<juce::FileBrowserComponent> (*dialog);
        EXPECT_NE (browser, nullptr);
        return *browser;
    }

    /** Presses one of the chooser's buttons and lets its answer arrive. */
    void pressChooserButton (const juce::String& text)
    {
        // Takes whatever modal window is in front, so the same method also answers the question
        // whether to replace a file.
        auto* dialog = juce::ModalComponentManager::getInstance()->getModalComponent (0);
        ASSERT_NE (dialog, nullptr);
        auto* button = findChild<juce::Button> (*dialog, [&text] (juce::Button& b) { return b.getButtonText() == text; });
        ASSERT_NE (button, nullptr) << text;
        click (*button);
        deliverPendingMessages();
    }

    // An alert's description is its title followed by its message, as in "QUORVA SEQ. The MIDI
    // file could not be saved." Questions are listed along with warnings.
    juce::StringArray warnings() const
    {
        juce::StringArray texts;

        for (auto* alert : alertWindowsTitled ("QUORVA SEQ"))
            texts.add (alert->getDescription());

        return texts;
    }

    // Renders anew from the present pattern and bar count at each call. To compare with an earlier
    // export after an edit, keep the earlier bytes.
    juce::MemoryBlock expectedBytes()   { return midiExport::renderMidiFile (host.processor, control->getBars()); }

    // The order of the members matters: `root` and `folders` are initialised from `temp`, and
    // `control`, which works on the host's processor, comes last and so is destroyed first.
    TemporaryFolders temp;
    const juce::File root = temp.root;
    UserFolders folders = temp.folders;
    TestHost host;
    juce::Component window;
    std::unique_ptr<MidiExportControl> control;
};

TEST_F (MidiExportWindowTest, SavesWhereTheChooserSaysAndRemembersTheFolder)
{
    // First offered in the export folder, named after the preset.
    auto& browser = openChooser();
    EXPECT_EQ (browser.getRoot(), folders.exportFolder);
    EXPECT_EQ (browser.getSelectedFile (0), folders.exportFolder.getChildFile ("Acid Line.mid"));

    // A name typed without the extension gets it.
    const auto songs = root.getChildFile ("Songs");
    ASSERT_TRUE (songs.createDirectory());
    browser.setRoot (songs);
    browser.setFileName ("groove");
    pressChooserButton ("Save");

    const auto saved = songs.getChildFile ("groove.mid");
    EXPECT_EQ (contentOf (saved), expectedBytes());
    EXPECT_GT (noteOnsIn (readMidiFile (saved)), 0);
    // Exactly one entry: neither a second file called "groove" nor a temporary one stays behind.
    EXPECT_EQ (songs.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1);
    EXPECT_EQ (uiSettings::loadExportFolder (folders), songs);
    EXPECT_TRUE (warnings().isEmpty());

    // The next export starts there; a cancelled one writes nothing.
    EXPECT_EQ (openChooser().getRoot(), songs);
    pressChooserButton ("Cancel");
    EXPECT_EQ (songs.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1);
    EXPECT_EQ (juce::ModalComponentManager::getInstance()->getNumModalComponents(), 0);

    // The same name typed again names a file that exists only once ".mid" is added, which the
    // chooser did not ask about: the export asks before it replaces the file.
    const auto before = contentOf (saved);
    // Changes the clip, so that a kept file and a replaced one can be told apart by their bytes.
    host.processor.setStageValue (0, StageValueType::pitch, 72);

    // "Cancel" has to come first, since "Replace" overwrites the content that `before` holds. No
    // folder is set in the loop: the chooser opens in the remembered "Songs".
    for (const auto* answer : { "Cancel", "Replace" })
    {
        SCOPED_TRACE (answer);
        openChooser().setFileName ("groove");
        pressChooserButton ("Save");
        EXPECT_EQ (warnings(), juce::StringArray ("QUORVA SEQ. \"groove.mid\" already exists. Replace it?"));
        pressChooserButton (answer);
        EXPECT_EQ (contentOf (saved), juce::String (answer) == "Cancel" ? before : expectedBytes());
        EXPECT_TRUE (warnings().isEmpty());
    }

    // Had the new pitch not changed the clip, both answers above would have passed whatever the
    // export did.
    EXPECT_NE (before, expectedBytes());
}

TEST_F (MidiExportWindowTest, AFailedWriteWarnsAndLeavesNoFile)
{
    const auto readOnly = root.getChildFile ("read-only");
    ASSERT_TRUE (readOnly.createDirectory());
    // Mode 0555 lets the folder be listed and entered, but no file be created in it.
    ASSERT_EQ (::chmod (readOnly.getFullPathName().toRawUTF8(), 0555), 0);
    const auto blocked = root.getChildFile ("blocked");
    ASSERT_TRUE (blocked.createDirectory());
    // A plain file where the second case's path needs a folder, so "not a folder/clip" cannot be
    // created by any user.
    ASSERT_TRUE (blocked.getChildFile ("not a folder").replaceWithText ("keep"));

    // Permissions do not bind the superuser: there a read-only file system stands in.
    const auto readOnlyFolder = ::geteuid() == 0 ? juce::File ("/proc") : readOnly;

    const struct { juce::File folder; const char* name; } cases[] {
        { readOnlyFolder, "clip" },
        { blocked, "not a folder/clip" },   // a name typed with a path through a file
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.folder.getFullPathName() + " " + c.name);
        auto& browser = openChooser();
        browser.setRoot (c.folder);
        browser.setFileName (c.name);
        pressChooserButton ("Save");

        EXPECT_EQ (warnings(), juce::StringArray ("QUORVA SEQ. The MIDI file could not be saved."));
        closeAllModalWindows();
    }

    EXPECT_FALSE (juce::File ("/proc/clip.mid").exists());
    EXPECT_EQ (readOnly.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0);
    // The one entry is the file made above, and its text is still "keep": the failed save neither
    // replaced it nor added anything.
    EXPECT_EQ (blocked.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1);
    EXPECT_EQ (blocked.getChildFile ("not a folder").loadFileAsString(), "keep");
    // A folder is remembered only after a successful save, so there is still none.
    EXPECT_EQ (uiSettings::loadExportFolder (folders), juce::File());
    ::chmod (readOnly.getFullPathName().toRawUTF8(), 0755);
}

// A preset name is a file name taken literally, whatever it starts with and however long it is.
TEST_F (MidiExportWindowTest, SavesAndDragsClipsOfAnyPresetNameWhereTheyBelong)
{
    // 2 four-byte and 78 three-byte characters: 242 bytes, as long as a preset name gets.
    const auto longest = juce::String::repeatedString (juce::CharPointer_UTF8 ("\xf0\x9d\x84\x9e"), 2)
                       + juce::String::repeatedString (juce::CharPointer_UTF8 ("\xe2\x82\xac"), 78);
    // With the four bytes of ".mid" the file name has 246 bytes, within the 255 that common Linux
    // file systems allow.
    ASSERT_EQ (longest.getNumBytesAsUTF8(), 242u);
    ASSERT_EQ (PresetLibrary::sanitisePresetName (longest), longest);

    const std::pair<juce::String, juce::String> cases[] {
        { "~", "~.mid" }, { "~Acid", "~Acid.mid" }, { "~/clips", "~_clips.mid" }, { "..", "QUORVA SEQ.mid" },
        { "../../up", ".._.._up.mid" }, { "/root", "_root.mid" }, { longest, longest + ".mid" },
    };

    for (const auto& [preset, fileName] : cases)
    {
        SCOPED_TRACE (fileName);
        host.processor.setCurrentPresetName (preset);
        const auto bytes = expectedBytes();

        const auto dragged = control->writeDragFile();
        EXPECT_EQ (dragged.getFileName(), fileName);
        // Each drag gets a folder of its own inside the cache folder, so the clip lies two levels
        // below it and keeps its plain name.
        EXPECT_EQ (dragged.getParentDirectory().getParentDirectory(), folders.exportCacheFolder);
        EXPECT_EQ (contentOf (dragged), bytes);

        // getChildFile would take a name that starts with "~" for an absolute path and leave the
        // export folder, hence the literal variant.
        const auto saved = literalChildFile (folders.exportFolder, fileName);
        control->saveChosenFile (saved);
        EXPECT_EQ (contentOf (saved), bytes);
        EXPECT_TRUE (warnings().isEmpty());
    }

    // The seven file names are all different, so a clip written elsewhere or over another would
    // lower one of these counts.
    EXPECT_EQ (folders.exportFolder.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 7);
    EXPECT_EQ (folders.exportCacheFolder.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 7);
}

TEST_F (MidiExportWindowTest, AFailedDragWriteWarns)
{
    ASSERT_TRUE (folders.exportCacheFolder.getParentDirectory().createDirectory());
    // A plain file now sits at the cache folder's path, so no folder for the clip can be made
    // there.
    ASSERT_TRUE (folders.exportCacheFolder.replaceWithText ("not a folder"));

    EXPECT_EQ (control->writeDragFile(), juce::File());
    EXPECT_EQ (warnings(), juce::StringArray ("QUORVA SEQ. The MIDI file for the drag could not be written."));
    EXPECT_EQ (folders.exportCacheFolder.loadFileAsString(), "not a folder");
}

TEST_F (MidiExportWindowTest, DraggingOffTheButtonHandsOverAFileInTheCacheFolder)
{
    control->barsCombo.setSelectedId (16, juce::sendNotificationSync);
    auto& button = control->exportButton;
    const auto start = button.getLocalBounds().getCentre().toFloat();
    const auto now = juce::Time::getCurrentTime();
    // Builds a left-button event at `at` with the press fixed at `start`; `dragged` tells the
    // button whether the pointer has moved far enough to count as a drag.
    const auto event = [&] (juce::Point<float> at, bool dragged)
    {
        return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), at, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier),
                                 juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                                 juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                                 juce::MouseInputSource::defaultTiltY, &button, &button, now, start, now, 1, dragged);
    };

    button.mouseDown (event (start, false));
    // Two pixels with the flag off is still a click in the making, so nothing may be written yet.
    button.mouseDrag (event (start + juce::Point<float> (2.0f, 0.0f), false));
    EXPECT_FALSE (folders.exportCacheFolder.exists());
    button.mouseDrag (event (start + juce::Point<float> (40.0f, 10.0f), true));
    // A second move within the same drag must not write a second file.
    button.mouseDrag (event (start + juce::Point<float> (80.0f, 20.0f), true));
    button.mouseUp (event (start + juce::Point<float> (80.0f, 20.0f), true));
    deliverPendingMessages();

    // One file per drag, named after the preset; the drag is no click.
    const auto dropped = folders.exportCacheFolder.findChildFiles (juce::File::findFiles, true, "*");
    ASSERT_EQ (dropped.size(), 1);
    EXPECT_EQ (dropped[0].getFileName(), "Acid Line.mid");
    EXPECT_EQ (contentOf (dropped[0]), expectedBytes());
    EXPECT_GT (noteOnsIn (readMidiFile (dropped[0])), 0);
    // The mouse was released after a drag, so the button must not open the chooser as a click
    // would.
    EXPECT_EQ (control->getFileChooser(), nullptr);
    EXPECT_EQ (juce::ModalComponentManager::getInstance()->getNumModalComponents(), 0);

    // The remembered bar count, in a new control.
    EXPECT_EQ (MidiExportControl (host.processor, folders, false).getBars(), 16);
}

TEST (MidiExport, DragExportsKeepTheLastTwentyAndAWeeksWorthAndNothingElseIsRemoved)
{
    TemporaryFolder temporary;
    const auto cache = temporary.folder.getChildFile ("MIDI Exports");
    const auto outside = temporary.folder.getChildFile ("outside");
    ASSERT_TRUE (outside.getChildFile ("keep.mid").create());
    ASSERT_TRUE (cache.getChildFile ("export-notes").createDirectory());
    ASSERT_TRUE (cache.getChildFile ("notes.txt").create());
    // A link named like an export folder but leading outside the cache. Clearing old exports must
    // neither remove it nor follow it to "keep.mid".
    ASSERT_TRUE (outside.createSymbolicLink (cache.getChildFile ("export-0000000000000001"), false));

    const juce::MemoryBlock bytes ("MThd", 4);
    const juce::Time start (2026, 4, 1, 12, 0);
    juce::Array<juce::File> written;
    // Names each clip after its index in `written`, which expectKept uses to tell which exports
    // should remain.
    const auto exportAt = [&] (juce::Time now)
    {
        written.add (midiExport::writeDragExport (cache, "Clip " + juce::String (written.size()) + ".mid", bytes, now));
        EXPECT_EQ (contentOf (written.getLast()), bytes);
    };
    const auto expectKept = [&] (std::function<bool (int)> kept)
    {
        for (int i = 0; i < written.size(); ++i)
            EXPECT_EQ (written[i].existsAsFile(), kept (i)) << i;
    };

    // Within a week nothing goes, however many.
    for (int i = 0; i < 25; ++i)
        exportAt (start + juce::RelativeTime::minutes (i));

    expectKept ([] (int) { return true; });

    // A week on, those beyond the last 20 go.
    exportAt (start + juce::RelativeTime::days (8));
    // 26 exports now exist, 0 to 25. The last 20 are 6 to 25; 0 to 5 are both beyond them and
    // about eight days old, so they go.
    expectKept ([] (int i) { return i >= 6; });

    // A clock set back a year neither removes the new export nor makes the others look old.
    exportAt (start - juce::RelativeTime::days (365));
    // Of 27 exports the last 20 are 7 to 26. Number 6 is beyond them, but by the clock set back it
    // is not a week old, so it stays.
    expectKept ([] (int i) { return i >= 6; });

    // Set right again, it is still among the last 20 by the order the exports were made in.
    exportAt (start + juce::RelativeTime::days (9));
    // Of 28 exports the last 20 are 8 to 27. Numbers 6 and 7 are now about nine days old and go,
    // while 26, dated a year back, stays.
    expectKept ([] (int i) { return i >= 8; });

    EXPECT_TRUE (cache.getChildFile ("export-0000000000000001").isSymbolicLink());
    EXPECT_TRUE (cache.getChildFile ("notes.txt").existsAsFile());
    EXPECT_TRUE (cache.getChildFile ("export-notes").isDirectory());
    EXPECT_TRUE (outside.getChildFile ("keep.mid").existsAsFile());

    // No cache folder, nothing to write: no file.
    EXPECT_EQ (midiExport::writeDragExport ({}, "Clip.mid", bytes), juce::File());
    EXPECT_EQ (midiExport::writeDragExport (cache, "Clip.mid", {}), juce::File());
}

// Folders named after the time they were made, by an earlier version or with a clock that ran
// ahead, sort after the new exports when the clock is behind: the drag's own clip must survive.
TEST (MidiExport, TheClipOfTheDragInProgressIsNeverRemoved)
{
    TemporaryFolder temporary;
    const auto cache = temporary.folder.getChildFile ("MIDI Exports");
    const juce::Time now (2026, 4, 1, 12, 0);
    const juce::MemoryBlock bytes ("MThd", 4);

    for (int i = 0; i < midiExport::keptDragExports; ++i)
    {
        // These numbers lie above April 2026 in milliseconds, about 1775000000000, so a new folder
        // named after `now` alone would sort before them all.
        const auto folder = cache.getChildFile ("export-" + juce::String (1900000000000 + i).paddedLeft ('0', 16));
        ASSERT_TRUE (folder.getChildFile ("Old.mid").create());
        // Set after the file is created, since adding a file updates the folder's time. At 30 days
        // old, these folders are past the week that protects them.
        ASSERT_TRUE (folder.setLastModificationTime (now - juce::RelativeTime::days (30)));
    }

    const auto file = midiExport::writeDragExport (cache, "New.mid", bytes, now);
    EXPECT_EQ (contentOf (file), bytes);
    // The new folder takes the highest existing number plus one, 1900000000019 + 1, and so sorts
    // last despite the clock. That makes 21 folders, and removing the oldest brings them back to
    // the limit.
    EXPECT_EQ (file.getParentDirectory().getFileName(), "export-0001900000000020");
    EXPECT_EQ (cache.getNumberOfChildFiles (juce::File::findDirectories), midiExport::keptDragExports);
}
} // namespace quorva::test

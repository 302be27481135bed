/*
 * Drives the editor's controls and checks that each edit becomes one named step of the undo
 * history. The usual round is to take the state, edit, tick so that the buttons catch up, then
 * undo and redo and compare with the states taken. The history belongs to the processor, so it is
 * still there when the editor is closed and opened again. Pattern and state change during the
 * click or key press itself; only the look and tooltips of the buttons wait for the tick.
 */
#include "EditorFixture.h"

namespace quorva::test
{
namespace
{
// Compares the complete saved state as text, so an undo that missed any stored value would show up
// as a difference.
juce::String stateText (StageSequencerAudioProcessor& p)
{
    juce::MemoryBlock block;
    p.getStateInformation (block);
    return block.toBase64Encoding();
}

struct UndoControlTest : EditorTest
{
    void SetUp() override
    {
        EditorTest::SetUp();
        processor().seedRandom (5);
        processor().setCurrentPresetName ("Mine");
    }

    /** Clicks `button` once; the next tick shows the history in the buttons. */
    void press (juce::Button& button)
    {
        click (button);
        tick();
    }

    juce::String undoTip()      { return editor->undoButton.getTooltip(); }
    juce::String redoTip()      { return editor->redoButton.getTooltip(); }
};

struct EditorEdit
{
    const char* stepName;
    std::function<void (StageSequencerAudioProcessorEditor&)> edit;
};

TEST_F (UndoControlTest, TheEditorsBulkEditsAreStepsTheButtonsNameUndoAndRedo)
{
    auto& e = *editor;
    click (e.memorySaveButton);                 // memory 1 filled, to copy and clear
    click (e.memoryCopyButton);

    // The edits build on each other, since every round ends with its step redone. Indices count
    // from 0 and names from 1: memoryButtons[2] is Memory 3. Selecting a memory and then acting on
    // it has to make one step, named after the action, because a single undo must restore the
    // state from before both clicks.
    const EditorEdit edits[] {
        { "RANDOM",             [] (auto& ed) { click (ed.randomButton); } },
        { "MUTATE",             [] (auto& ed) { click (ed.mutateButton); } },
        { "RESET ALL",          [] (auto& ed) { click (ed.resetAllButton); } },
        { "SAVE Memory 3",      [] (auto& ed) { click (ed.memoryButtons[2]); click (ed.memorySaveButton); } },
        { "PASTE Memory 4",     [] (auto& ed) { click (ed.memoryButtons[3]); click (ed.memoryPasteButton); } },
        { "CLEAR Memory 1",     [] (auto& ed) { click (ed.memoryButtons[0]); click (ed.memoryClearButton); } },
        { "Chain Step 2 Memory", [] (auto& ed) { ed.chainStepCombos[1].setSelectedId (3, juce::sendNotificationSync); } },
        { "Stage 4 SKIP",       [] (auto& ed) { click (ed.skipToggles[3]); } },
        { "Output Channel",     [] (auto& ed) { ed.outputChannelCombo.setSelectedId (9, juce::sendNotificationSync); } },
    };

    for (const auto& edit : edits)
    {
        SCOPED_TRACE (edit.stepName);
        const auto before = stateText (processor());

        edit.edit (e);
        tick();
        const auto after = stateText (processor());
        // An edit that changed nothing would let the undo and redo comparisons pass without
        // proving anything, so the round stops here.
        ASSERT_NE (after, before);
        EXPECT_TRUE (e.undoButton.isEnabled());
        EXPECT_EQ (undoTip(), "Undo " + juce::String (edit.stepName));

        press (e.undoButton);
        EXPECT_EQ (stateText (processor()), before);
        EXPECT_TRUE (e.redoButton.isEnabled());
        EXPECT_EQ (redoTip(), "Redo " + juce::String (edit.stepName));

        press (e.redoButton);
        EXPECT_EQ (stateText (processor()), after);
        // The step just redone was the newest, so nothing is left to redo.
        EXPECT_FALSE (e.redoButton.isEnabled());
        EXPECT_EQ (redoTip(), "Nothing to redo");
    }
}

TEST_F (UndoControlTest, ShortcutsUndoAndRedoAndTheButtonsGreyWhenThereIsNothingLeft)
{
    auto& e = *editor;
    tick();
    EXPECT_FALSE (e.undoButton.isEnabled());
    EXPECT_FALSE (e.redoButton.isEnabled());
    EXPECT_EQ (undoTip(), "Nothing to undo");

    const auto before = processor().capturePattern();
    press (e.randomButton);
    const auto afterRandom = processor().capturePattern();

    const juce::KeyPress undo ('z', juce::ModifierKeys::commandModifier, 0);
    const juce::KeyPress redoShift ('Z', juce::ModifierKeys::commandModifier | juce::ModifierKeys::shiftModifier, 0);
    const juce::KeyPress redoY ('y', juce::ModifierKeys::commandModifier, 0);

    // The pattern is compared without a tick, as the shortcut acts at once.
    EXPECT_TRUE (e.keyPressed (undo));
    EXPECT_EQ (processor().capturePattern(), before);
    EXPECT_TRUE (e.keyPressed (redoShift));
    EXPECT_EQ (processor().capturePattern(), afterRandom);
    EXPECT_TRUE (e.keyPressed (undo));
    EXPECT_TRUE (e.keyPressed (redoY));
    EXPECT_EQ (processor().capturePattern(), afterRandom);

    EXPECT_FALSE (e.keyPressed (juce::KeyPress ('z', {}, 0))) << "a plain z is not a shortcut";
    // RANDOM is the only step in the history, so this undo empties it and leaves just a redo.
    EXPECT_TRUE (e.keyPressed (undo));
    tick();
    EXPECT_FALSE (e.undoButton.isEnabled());
    EXPECT_TRUE (e.redoButton.isEnabled());
}

TEST_F (UndoControlTest, TheHistoryOutlivesTheEditor)
{
    const auto before = processor().capturePattern();
    press (editor->randomButton);

    editor.reset();
    openEditor();
    tick();
    EXPECT_EQ (undoTip(), "Undo RANDOM");
    press (editor->undoButton);
    EXPECT_EQ (processor().capturePattern(), before);
}

TEST_F (UndoControlTest, ATypedValueAndADoubleClickResetAreOneStepEach)
{
    auto& knob = editor->velocityKnobs[2];
    const auto before = stateText (processor());

    knob.setValue (42.0, juce::sendNotificationSync);   // what a typed value ends in
    tick();
    EXPECT_EQ (undoTip(), "Undo Stage 3 Velocity");
    press (editor->undoButton);
    EXPECT_EQ (stateText (processor()), before);

    editor->pitchRangeSlider.setMinAndMaxValues (30.0, 90.0, juce::sendNotificationSync);
    tick();
    // The undone velocity step was dropped when this new edit arrived, so the count of 1 covers
    // the range alone; separate steps for the two ends would give 2.
    EXPECT_EQ (processor().getEditHistory().numUndoSteps(), 1) << "both ends of the range move as one step";
    press (editor->undoButton);
    EXPECT_EQ (stateText (processor()), before);
}
} // namespace
} // namespace quorva::test

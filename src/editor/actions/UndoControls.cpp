#include "../StageSequencerAudioProcessorEditor.h"

#include <algorithm>

namespace quorva
{
namespace
{
    const juce::KeyPress undoKey ('z', juce::ModifierKeys::commandModifier, 0);
    const juce::KeyPress redoKeys[] { { 'z', juce::ModifierKeys::commandModifier | juce::ModifierKeys::shiftModifier, 0 },
                                      { 'y', juce::ModifierKeys::commandModifier, 0 } };
}

void StageSequencerAudioProcessorEditor::configureUndoControls()
{
    undoButton.setButtonText ("UNDO");
    redoButton.setButtonText ("REDO");
    undoButton.onClick = [this] { processor.undoEdit(); };
    redoButton.onClick = [this] { processor.redoEdit(); };
    addAndMakeVisible (undoButton);
    addAndMakeVisible (redoButton);
    refreshUndoButtons();

    // A mouse drag is one step from mouse-down to mouse-up. The other changes a slider announces
    // as a drag (each wheel notch, a typed value) gather by their own pace in the history.
    for (auto* child : getChildren())
        if (auto* slider = dynamic_cast<juce::Slider*> (child))
        {
            slider->onDragStart = [this]
            {
                if (juce::ModifierKeys::currentModifiers.isAnyMouseButtonDown())
                    processor.beginEditGesture();
            };
            slider->onDragEnd = [this] { processor.endEditGesture(); };
        }

    // Keys reach the editor once a click has given it (or one of its controls) the focus; a
    // text box being edited has them first and keeps its own undo.
    setWantsKeyboardFocus (true);
}

void StageSequencerAudioProcessorEditor::refreshUndoButtons()
{
    const auto& history = processor.getEditHistory();
    const auto showStep = [this] (juce::Button& button, bool possible, const juce::String& tooltip)
    {
        quietly.showEnabled (button, possible);

        if (button.getTooltip() != tooltip)
            button.setTooltip (tooltip);
    };

    showStep (undoButton, history.canUndo(), history.canUndo() ? "Undo " + history.nextUndoName() : "Nothing to undo");
    showStep (redoButton, history.canRedo(), history.canRedo() ? "Redo " + history.nextRedoName() : "Nothing to redo");
}

bool StageSequencerAudioProcessorEditor::keyPressed (const juce::KeyPress& key)
{
    if (key == undoKey)
    {
        processor.undoEdit();
        return true;
    }

    if (std::find (std::begin (redoKeys), std::end (redoKeys), key) != std::end (redoKeys))
    {
        processor.redoEdit();
        return true;
    }

    return false;
}
} // namespace quorva

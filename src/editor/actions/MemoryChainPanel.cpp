/*
 * Connects the memory buttons and chain controls to the processor. Actions on a memory run through
 * performEdit() under a readable name, while chain changes set their value directly. The selected
 * slot and the button captions are the only state kept on the editor's side.
 */
#include "../StageSequencerAudioProcessorEditor.h"

namespace quorva
{
namespace
{
    juce::String memoryName (int slot)     { return "Memory " + juce::String (slot + 1); }
}

void StageSequencerAudioProcessorEditor::bindMemoryPanel()
{
    for (int slot = 0; slot < numMemorySlots; ++slot)
        memoryButtons[(size_t) slot].onClick = [this, slot] { selectMemorySlot (slot); };

    memorySaveButton.onClick = [this]
    {
        // The slot is read at the click, not when the callback is bound. Slot index 2 gives the
        // name "SAVE Memory 3".
        processor.performEdit ("SAVE " + memoryName (selectedMemorySlot), [this] { processor.storeMemory (selectedMemorySlot); });
    };
    memoryClearButton.onClick = [this]
    {
        processor.performEdit ("CLEAR " + memoryName (selectedMemorySlot), [this] { processor.clearMemory (selectedMemorySlot); });
    };
    memoryCopyButton.onClick = [this] { copySelectedMemory(); };
    memoryPasteButton.onClick = [this] { pasteIntoSelectedMemory(); };
    chainToggle.onClick = [this] { processor.setGlobalValue (GlobalValueType::memoryChainEnabled, chainToggle.getToggleState() ? 1.0 : 0.0); };

    for (int i = 0; i < stageCountMax; ++i)
    {
        auto& combo = chainStepCombos[(size_t) i];
        auto& knob = chainRepeatKnobs[(size_t) i];
        // Item ids start at 1, so OFF (id 1) is sent as 0 and M3 (id 4) as 3.
        combo.onChange = [this, i, &combo] { processor.setChainStepMemory (i, combo.getSelectedId() - 1); };
        knob.onValueChange = [this, i, &knob] { processor.setChainStepRepeats (i, (int) knob.getValue()); };
    }
}

/** Selecting a slot also asks the engine to switch to it (only a filled slot is queued) and ends
    the COPIED / PASTED feedback. */
void StageSequencerAudioProcessorEditor::selectMemorySlot (int slot)
{
    selectedMemorySlot = slot;
    memoryCopyButton.setButtonText ("COPY");
    memoryPasteButton.setButtonText ("PASTE");

    // A slot loaded at once is a step; one queued for the next cycle start is not.
    processor.performEdit ("Load " + memoryName (slot), [this, slot] { processor.queueMemoryLoad (slot); });
}

void StageSequencerAudioProcessorEditor::copySelectedMemory()
{
    const bool copied = processor.copyMemory (selectedMemorySlot);
    // A failed copy also disables PASTE and brings back the plain COPY caption.
    memoryPasteButton.setEnabled (copied);
    memoryCopyButton.setButtonText (copied ? "COPIED" : "COPY");
}

void StageSequencerAudioProcessorEditor::pasteIntoSelectedMemory()
{
    bool pasted = false;
    // The action writes to a local variable by reference, so performEdit() has to run it before
    // returning. If nothing was pasted, both captions stay as they are.
    processor.performEdit ("PASTE " + memoryName (selectedMemorySlot), [this, &pasted] { pasted = processor.pasteMemory (selectedMemorySlot); });

    if (pasted)
    {
        memoryPasteButton.setButtonText ("PASTED");
        memoryCopyButton.setButtonText ("COPY");
    }
}
} // namespace quorva

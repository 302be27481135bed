#include "ModelFields.h"
#include "../processor/StageSequencerAudioProcessor.h"

namespace quorva
{
namespace
{
    template <typename Field, typename = void>
    struct HasInstanceFlag : std::false_type {};

    template <typename Field>
    struct HasInstanceFlag<Field, std::void_t<decltype (Field::staysWithInstance)>> : std::true_type {};

    /** True when the step changes a value a preset holds, not only the instance's own settings. */
    bool editsThePreset (const EditStep& step)
    {
        bool edits = false;

        for (const auto& change : step.fields)
            visitModelField (change.field, [&] (const auto& field, int)
            {
                if constexpr (HasInstanceFlag<std::decay_t<decltype (field)>>::value)
                    edits = edits || ! field.staysWithInstance;
                else
                    edits = true;
            });

        return edits;
    }
}

EditSnapshot StageSequencerAudioProcessor::captureEditSnapshot() const
{
    EditSnapshot snapshot;
    snapshot.values = model.capture();
    snapshot.presetName = getCurrentPresetName();
    snapshot.presetEdited = isPresetEdited();

    // Only the message thread writes the slots, always holding the text lock.
    const juce::ScopedLock sl (memoryTextLock);
    const auto mask = memoryMask.load();

    for (int slot = 0; slot < numMemorySlots; ++slot)
        snapshot.slots[slot] = { memoryText[slot], memoryPatterns[slot], (mask & (1u << slot)) != 0 };

    return snapshot;
}

void StageSequencerAudioProcessor::performEdit (const juce::String& name, const std::function<void()>& edit)
{
    const auto before = captureEditSnapshot();
    edit();
    editHistory.recordStep (name, before, captureEditSnapshot());
}

bool StageSequencerAudioProcessor::undoEdit()
{
    const auto* step = editHistory.takeUndo();

    if (step != nullptr)
        writeEditStep (*step, false);

    return step != nullptr;
}

bool StageSequencerAudioProcessor::redoEdit()
{
    const auto* step = editHistory.takeRedo();

    if (step != nullptr)
        writeEditStep (*step, true);

    return step != nullptr;
}

void StageSequencerAudioProcessor::writeSlotContent (int slot, const MemorySlotContent& content)
{
    const auto bit = 1u << slot;
    const juce::ScopedLock sl (memoryTextLock);

    // An emptied slot loses its bit first, so that no load can take the pattern written next,
    // and a load queued from it belongs to the pattern that was there.
    if (! content.playable)
    {
        memoryMask.fetch_and (~bit);
        int queued = slot;
        pendingMemoryLoad.compare_exchange_strong (queued, -1);
    }

    memoryText[slot] = content.text;
    writeMemoryPattern (slot, content.pattern);

    if (content.playable)
        memoryMask.fetch_or (bit);
}

void StageSequencerAudioProcessor::writeEditStep (const EditStep& step, bool laterValues)
{
    for (const auto& change : step.slots)
        writeSlotContent (change.slot, laterValues ? change.after : change.before);

    if (step.presetName.has_value())
        setCurrentPresetName (laterValues ? step.presetName->second : step.presetName->first);

    // A step that does not know the mark (a control's gesture) is an edit of the pattern unless
    // it only moved settings that stay with the instance.
    if (step.presetEdited.has_value())
        presetEdited.store (laterValues ? step.presetEdited->second : step.presetEdited->first);
    else if (editsThePreset (step))
        markPresetEdited();

    bool chainChanged = ! step.slots.empty();

    {
        // Only the step's own values are written: whatever the host changed since keeps its value.
        const ScopedBulkWrite bulkWrite (*this);

        for (const auto& change : step.fields)
            visitModelField (change.field, [&] (const auto& field, int index)
            {
                const auto value = (PlainTypeOf<std::decay_t<decltype (field)>>) (laterValues ? change.after : change.before);

                if (const int host = hostParameterOf (field, index); host != noHostParameter)
                    pushValue (host, hostValueOf (field, value));
            });

        for (const auto& change : step.fields)
            visitModelField (change.field, [&] (const auto& field, int index)
            {
                using Field = std::decay_t<decltype (field)>;
                liveValueIn (model, field, index) = (PlainTypeOf<Field>) (laterValues ? change.after : change.before);

                if constexpr (! isStageTableField<Field>)
                    chainChanged = chainChanged || field.restartsChain;
            });
    }

    if (chainChanged)
        resetChainPlayback();

    bumpRevision();
    announceParameterValues();
}
} // namespace quorva

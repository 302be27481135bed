#include "processor/StageSequencerAudioProcessor.h"
#include "support/DistinctPattern.h"

#include <benchmark/benchmark.h>

namespace
{
using quorva::StageSequencerAudioProcessor;

/** A preset whose pattern, settings and six memories all differ from those of the other
    `variant`: loading one over the other is the largest edit there is. */
juce::MemoryBlock presetState (int variant)
{
    StageSequencerAudioProcessor p;
    auto pattern = variant == 0 ? quorva::Pattern::initial() : quorva::test::patternUnlikeTheInitialOne();

    for (int slot = 0; slot < quorva::numMemorySlots; ++slot)
    {
        for (int s = 0; s < quorva::stageCountMax; ++s)
            pattern.pitch[s] = 30 + 10 * variant + slot + s;

        p.applyPattern (pattern, true);
        p.storeMemory (slot);
    }

    p.setGlobalValue (quorva::GlobalValueType::accentAmount, 10 + variant);
    p.setGlobalValue (quorva::GlobalValueType::scaleType, 3 + variant);
    p.setCurrentPresetName ("Variant " + juce::String (variant));

    juce::MemoryBlock block;
    p.getPresetState (block);
    return block;
}

void loadPreset (StageSequencerAudioProcessor& p, const juce::MemoryBlock& preset)
{
    p.performEdit ("Preset", [&] { p.setPresetState (preset.getData(), (int) preset.getSize()); });
}
} // namespace

// The memory a full history of the largest edits holds: as many preset loads as it keeps, each
// replacing every value and every memory slot. Texts shared between steps count once per step.
static void editHistoryMemoryOfTheLargestSteps (benchmark::State& state)
{
    const juce::MemoryBlock presets[] { presetState (0), presetState (1) };

    for (auto _ : state)
    {
        StageSequencerAudioProcessor p;

        for (int load = 0; load < quorva::EditHistory::capacity; ++load)
            loadPreset (p, presets[load % 2]);

        state.counters["steps"] = p.getEditHistory().numUndoSteps();
        state.counters["MiB"] = (double) p.getEditHistory().memoryUsage() / (1024.0 * 1024.0);
    }
}
BENCHMARK (editHistoryMemoryOfTheLargestSteps)->Unit (benchmark::kMillisecond)->Iterations (1);

// One undo of the largest edit (every value and every memory slot), as one bulk write.
static void undoOfTheLargestStep (benchmark::State& state)
{
    StageSequencerAudioProcessor p;
    loadPreset (p, presetState (0));
    loadPreset (p, presetState (1));

    for (auto _ : state)
    {
        p.undoEdit();
        state.PauseTiming();
        p.redoEdit();
        state.ResumeTiming();
    }
}
BENCHMARK (undoOfTheLargestStep)->Unit (benchmark::kMicrosecond);

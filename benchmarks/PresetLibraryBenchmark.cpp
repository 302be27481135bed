#include "editor/actions/PresetBar.h"
#include "processor/StageSequencerAudioProcessor.h"
#include "support/TemporaryFolder.h"

#include <benchmark/benchmark.h>

#include <optional>

namespace
{
/** A preset bar on controls of its own, as the editor holds it, on folders below a temporary one. */
struct OpenPresetBar
{
    explicit OpenPresetBar (const quorva::UserFolders& folders)
        : bar (processor, folders, { presetCombo, prevPresetButton, nextPresetButton, savePresetButton, deletePresetButton }, {})
    {
    }

    quorva::StageSequencerAudioProcessor processor;
    juce::ComboBox presetCombo;
    juce::TextButton prevPresetButton, nextPresetButton, savePresetButton, deletePresetButton;
    quorva::PresetBar bar;
};

void writePresets (const juce::File& folder, int count, size_t size)
{
    folder.createDirectory();
    const juce::MemoryBlock content (size, true);

    for (int i = 0; i < count; ++i)
        folder.getChildFile ("Preset " + juce::String (i) + ".quorvapreset").replaceWithData (content.getData(), content.getSize());
}
} // namespace

// Refreshing the preset list of a folder holding 10,000 presets, as a save, a delete or an
// opening does, after the first refresh (argument 0); with one preset added from outside before
// each refresh (1).
static void presetListRefresh (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI juceInitialiser;
    const quorva::test::TemporaryFolder home { "quorva-bench" };
    const quorva::UserFolders folders { {}, home.folder.getChildFile ("Presets"), {} };
    writePresets (folders.presetFolder, 10000, 64);

    OpenPresetBar open { folders };
    open.bar.refreshPresetList ({});
    const bool addOne = state.range (0) != 0;
    int added = 0;

    for (auto _ : state)
    {
        if (addOne)
        {
            state.PauseTiming();
            folders.presetFolder.getChildFile ("Added " + juce::String (added++) + ".quorvapreset").replaceWithText ("x");
            state.ResumeTiming();
        }

        open.bar.refreshPresetList ("Preset 5000");
    }

    state.counters["presets"] = (double) open.bar.getPresetNames().size();
}

// The first opening after an update, with 2,000 legacy presets of 2.5 KB to copy over: the time
// the preset bar's first refresh keeps the message thread.
static void firstOpeningWithLegacyPresets (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI juceInitialiser;
    const quorva::test::TemporaryFolder home { "quorva-bench" };
    const auto legacy = home.folder.getChildFile ("Legacy");
    writePresets (legacy, 2000, 2500);
    int round = 0;

    for (auto _ : state)
    {
        const quorva::UserFolders folders { {}, home.folder.getChildFile ("Presets " + juce::String (round++)), legacy };
        std::optional<OpenPresetBar> open;
        open.emplace (folders);
        open->bar.refreshPresetList ({});

        state.PauseTiming();
        open.reset();
        folders.presetFolder.deleteRecursively();
        state.ResumeTiming();
    }
}

// The same copy from start to end: every preset on disk and the copy recorded as done.
static void legacyPresetCopy (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI juceInitialiser;
    const quorva::test::TemporaryFolder home { "quorva-bench" };
    const auto legacy = home.folder.getChildFile ("Legacy");
    writePresets (legacy, 2000, 2500);
    quorva::StageSequencerAudioProcessor processor;
    int round = 0;

    for (auto _ : state)
    {
        const quorva::UserFolders folders { {}, home.folder.getChildFile ("Presets " + juce::String (round++)), legacy };
        quorva::PresetLibrary library { processor, folders };
        library.getPresetFolder();
        library.waitForLegacyCopy();

        state.PauseTiming();
        folders.presetFolder.deleteRecursively();
        state.ResumeTiming();
    }
}

BENCHMARK (presetListRefresh)->Arg (0)->Arg (1)->Unit (benchmark::kMillisecond);
BENCHMARK (firstOpeningWithLegacyPresets)->Iterations (5)->Unit (benchmark::kMillisecond);
BENCHMARK (legacyPresetCopy)->Iterations (5)->Unit (benchmark::kMillisecond);

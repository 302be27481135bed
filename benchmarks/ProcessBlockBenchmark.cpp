#include "support/BusyPattern.h"
#include "support/TestHost.h"

#include <benchmark/benchmark.h>

// Cost of one processBlock while the transport plays, at a block size and tempo, reported per
// block and as a share of the block's real-time duration at 48 kHz ("realtime_share" = 0.0001
// means 0.01 %). The busy pattern is the most work the engine does per block; the idle pattern
// has every stage off, the floor a playing instance costs. At 999 bpm a 65536-sample block holds
// about 270 pulses of the busy pattern's rate.
static void runBlocks (benchmark::State& state, void (*setUpPattern) (quorva::StageSequencerAudioProcessor&))
{
    const int blockSize = (int) state.range (0);
    quorva::test::TestHost host (48000.0, blockSize);
    host.playHead.bpm = (double) state.range (1);
    setUpPattern (host.processor);

    juce::AudioBuffer<float> audio (2, blockSize);
    juce::MidiBuffer midi;
    midi.ensureSize (8192);
    const double quartersPerBlock = blockSize / host.samplesPerQuarter();
    double ppq = 0.0;

    for (auto _ : state)
    {
        midi.clear();
        host.playHead.ppq = ppq;
        host.processor.processBlock (audio, midi);
        benchmark::DoNotOptimize (midi.data.getRawDataPointer());
        ppq = ppq > 4096.0 ? 0.0 : ppq + quartersPerBlock;
    }

    const double blockSeconds = blockSize / 48000.0;
    state.counters["realtime_share"] = benchmark::Counter (blockSeconds,
                                                           benchmark::Counter::kIsIterationInvariantRate
                                                               | benchmark::Counter::kInvert);
}

static void setUpIdlePattern (quorva::StageSequencerAudioProcessor& p)
{
    for (int s = 0; s < 8; ++s)
        p.setStageToggle (s, 0, false);
}

static void processBlockBusyPattern (benchmark::State& state)  { runBlocks (state, quorva::test::setUpBusyPattern); }
static void processBlockIdlePattern (benchmark::State& state)  { runBlocks (state, setUpIdlePattern); }

BENCHMARK (processBlockBusyPattern)->Args ({ 32, 120 })->Args ({ 512, 120 })->Args ({ 4096, 120 })->Args ({ 65536, 999 });
BENCHMARK (processBlockIdlePattern)->Args ({ 32, 120 })->Args ({ 512, 120 })->Args ({ 4096, 120 })->Args ({ 65536, 999 });

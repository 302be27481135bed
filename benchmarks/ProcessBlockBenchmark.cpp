#include "support/BusyPattern.h"
#include "support/TestHost.h"

#include <benchmark/benchmark.h>

// Cost of one processBlock with the busiest pattern at a block size and tempo, reported per
// block and as a share of the block's real-time duration at 48 kHz ("realtime_share" = 0.0001
// means 0.01 %). At 999 bpm a 65536-sample block holds about 270 pulses of the pattern's rate.
static void processBlockBusyPattern (benchmark::State& state)
{
    const int blockSize = (int) state.range (0);
    quorva::test::TestHost host (48000.0, blockSize);
    host.playHead.bpm = (double) state.range (1);
    quorva::test::setUpBusyPattern (host.processor);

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

BENCHMARK (processBlockBusyPattern)->Args ({ 32, 120 })->Args ({ 512, 120 })->Args ({ 4096, 120 })->Args ({ 65536, 999 });

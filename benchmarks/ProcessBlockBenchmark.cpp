#include "support/BusyPattern.h"
#include "support/TestHost.h"

#include <benchmark/benchmark.h>

// Cost of one processBlock while the transport plays, at a block size and tempo, reported per
// block and as a share of the block's real-time duration at 48 kHz ("realtime_share" = 0.0001
// means 0.01 %). The busy pattern is the most work the engine does per block; the idle pattern
// has every stage off, the floor a playing instance costs. At 999 bpm a 65536-sample block holds
// about 270 pulses of the busy pattern's rate. With keys, every block brings 64 keyboard events
// (32 keys pressed and released in turn over the block) that transpose the busy pattern, or
// trigger it on the own clock: the block is played in 65 stretches. With the MOD lane, the busy
// pattern also sends a controller value at each trigger and ramps it on every slide.
//
// The processor records what it sends for the AS PLAYED export; its message thread takes the
// recording in 20 times a second, here every 16 blocks outside the timing. "RecordingOff" runs
// the busy pattern without the recording, the cost it is held against.
static void runBlocks (benchmark::State& state, void (*setUpPattern) (quorva::StageSequencerAudioProcessor&), int keysPerBlock = 0,
                       bool recordsPlayed = true)
{
    const int blockSize = (int) state.range (0);
    quorva::test::TestHost host (48000.0, blockSize);
    host.playHead.bpm = (double) state.range (1);
    setUpPattern (host.processor);
    host.processor.setRecordsPlayed (recordsPlayed);
    int blocks = 0;

    juce::AudioBuffer<float> audio (2, blockSize);
    juce::MidiBuffer midi, keys;
    midi.ensureSize (8192);
    const double quartersPerBlock = blockSize / host.samplesPerQuarter();
    double ppq = 0.0;

    for (int k = 0; k < keysPerBlock; ++k)
    {
        const int note = 48 + k / 2 % 24;
        keys.addEvent (k % 2 == 0 ? juce::MidiMessage::noteOn (1, note, (juce::uint8) 90) : juce::MidiMessage::noteOff (1, note),
                       k * blockSize / keysPerBlock);
    }

    for (auto _ : state)
    {
        midi.clear();
        midi.addEvents (keys, 0, -1, 0);
        host.playHead.ppq = ppq;
        host.processor.processBlock (audio, midi);
        benchmark::DoNotOptimize (midi.data.getRawDataPointer());
        ppq = ppq > 4096.0 ? 0.0 : ppq + quartersPerBlock;

        if (++blocks % 16 == 0)
        {
            state.PauseTiming();
            host.processor.drainPlayedRecording();
            state.ResumeTiming();
        }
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

static void setUpKeysTranspose (quorva::StageSequencerAudioProcessor& p)
{
    quorva::test::setUpBusyPattern (p);
    p.setGlobalValue (quorva::GlobalValueType::keys, 1);
}

static void setUpKeysTriggerOwnClock (quorva::StageSequencerAudioProcessor& p)
{
    setUpKeysTranspose (p);
    p.setGlobalValue (quorva::GlobalValueType::keys, 2);
    p.setGlobalValue (quorva::GlobalValueType::clock, 1);
}

static void setUpBusyPatternWithModLane (quorva::StageSequencerAudioProcessor& p)
{
    quorva::test::setUpBusyPattern (p);
    quorva::test::setUpModLane (p);
}

static void processBlockBusyPattern (benchmark::State& state)  { runBlocks (state, quorva::test::setUpBusyPattern); }
static void processBlockBusyPatternRecordingOff (benchmark::State& state)  { runBlocks (state, quorva::test::setUpBusyPattern, 0, false); }
static void processBlockBusyPatternModLane (benchmark::State& state)  { runBlocks (state, setUpBusyPatternWithModLane); }
static void processBlockIdlePattern (benchmark::State& state)  { runBlocks (state, setUpIdlePattern); }
static void processBlock64KeysTranspose (benchmark::State& state)       { runBlocks (state, setUpKeysTranspose, 64); }
static void processBlock64KeysTriggerOwnClock (benchmark::State& state) { runBlocks (state, setUpKeysTriggerOwnClock, 64); }

BENCHMARK (processBlockBusyPattern)->Args ({ 32, 120 })->Args ({ 512, 120 })->Args ({ 4096, 120 })->Args ({ 65536, 999 });
BENCHMARK (processBlockBusyPatternRecordingOff)->Args ({ 32, 120 })->Args ({ 512, 120 })->Args ({ 4096, 120 })->Args ({ 65536, 999 });
BENCHMARK (processBlockBusyPatternModLane)->Args ({ 32, 120 })->Args ({ 512, 120 })->Args ({ 4096, 120 })->Args ({ 65536, 999 });
BENCHMARK (processBlockIdlePattern)->Args ({ 32, 120 })->Args ({ 512, 120 })->Args ({ 4096, 120 })->Args ({ 65536, 999 });
BENCHMARK (processBlock64KeysTranspose)->Args ({ 512, 120 })->Args ({ 4096, 120 });
BENCHMARK (processBlock64KeysTriggerOwnClock)->Args ({ 512, 120 })->Args ({ 4096, 120 });

// One drain of the message thread's timer after 50 ms of the busy pattern at 300 bpm in blocks of
// 32 samples (75 blocks): on average it takes in what played in them; "events" counts them.
static void drainPlayedRecordingAfter50ms (benchmark::State& state)
{
    constexpr int blockSize = 32, blocksPer50ms = 75;
    quorva::test::TestHost host (48000.0, blockSize);
    host.playHead.bpm = 300.0;
    quorva::test::setUpBusyPattern (host.processor);
    std::int64_t events = 0;

    for (auto _ : state)
    {
        state.PauseTiming();
        const auto played = host.play (blocksPer50ms * blockSize);
        events += (std::int64_t) played.size();
        state.ResumeTiming();

        host.processor.drainPlayedRecording();
    }

    state.counters["events"] = benchmark::Counter ((double) events, benchmark::Counter::kAvgIterations);
}

BENCHMARK (drainPlayedRecordingAfter50ms);

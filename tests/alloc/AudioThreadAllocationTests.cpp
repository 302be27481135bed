/*
 * Checks that playing audio blocks makes no heap allocation through the replaced operators. They
 * add to a counter while two flags are up, and QuietHost raises those flags around its call into
 * the processor, so that changing settings, filling buffers and moving the transport stay
 * uncounted. A table of scenarios plays 300 blocks each this way and expects a total of zero, and
 * the LV2 case does the same for a processor made under that wrapper type. One test makes a
 * deliberate allocation first of all, because a counter that never moved would pass the others
 * too.
 */
#include "support/BusyPattern.h"
#include "support/TestHost.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

// Counts every heap allocation made on the thread that is being watched.
namespace
{
std::atomic<bool> watching { false };
// Each thread has its own copy, so an allocation on another thread is not charged to the audio
// call even while `watching` is true.
thread_local bool onWatchedThread = false;
std::atomic<long> allocations { 0 };

// Relaxed order is enough: the thread that raises its flag is also the one that resets and reads
// the count. This must not allocate itself, or operator new would call back into it.
void noteAllocation()
{
    if (onWatchedThread && watching.load (std::memory_order_relaxed))
        allocations.fetch_add (1, std::memory_order_relaxed);
}
} // namespace

void* operator new (std::size_t size)
{
    // malloc may answer a request for zero bytes with null, which would be taken for exhausted
    // memory here, so at least one byte is requested.
    noteAllocation();
    if (void* p = std::malloc (size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}

// Forwards to the single-object form, which does the counting; noting the allocation here as well
// would count it twice.
void* operator new[] (std::size_t size)                       { return operator new (size); }
// The nothrow forms count for themselves and hand back malloc's null on failure instead of
// throwing.
void* operator new (std::size_t size, const std::nothrow_t&) noexcept   { noteAllocation(); return std::malloc (size == 0 ? 1 : size); }
void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept { noteAllocation(); return std::malloc (size == 0 ? 1 : size); }
// Memory from the operators above comes from malloc, so each delete form has to end in free.
// Releases are not counted.
void operator delete (void* p) noexcept                       { std::free (p); }
void operator delete[] (void* p) noexcept                     { std::free (p); }
void operator delete (void* p, std::size_t) noexcept          { std::free (p); }
void operator delete[] (void* p, std::size_t) noexcept        { std::free (p); }

using namespace quorva;
using namespace quorva::test;

namespace
{
/** Drives processBlock directly with buffers made beforehand, so that only the engine's own
    allocations are counted. */
struct QuietHost
{
    TestHost host;
    // Block views are cut from this buffer, so no scenario may use a block longer than 16384
    // samples, the size of the largest one.
    juce::AudioBuffer<float> audio { 2, 16384 };
    juce::MidiBuffer midi;
    bool bypassed = false;   // as the host's bypass has it for the next block
    int keysPerBlock = 0;    // keyboard events each block brings, with a controller among them
    bool panics = false;     // every third block brings a host's panic too

    // Reserves 65536 bytes up front, so that events added during a block find room without the
    // buffer growing.
    QuietHost() { midi.ensureSize (1 << 16); }

    long allocationsOver (int blocks, int blockSize, std::function<void (int)> beforeBlock = {})
    {
        long total = 0;

        for (int b = 0; b < blocks; ++b)
        {
            // Runs before the flags go up, so a scenario's setting changes may allocate freely.
            if (beforeBlock)
                beforeBlock (b);

            // Drops what the previous block left in the buffer, while keeping its storage.
            midi.clear();
            addKeys (b, blockSize);
            juce::AudioBuffer<float> view (audio.getArrayOfWritePointers(), 2, blockSize);
            allocations = 0;
            onWatchedThread = true;
            watching = true;

            if (bypassed)
                host.processor.processBlockBypassed (view, midi);
            else
                host.processor.processBlock (view, midi);

            // The flags go down before anything else happens, so the bookkeeping below is not
            // counted.
            watching = false;
            onWatchedThread = false;
            total += allocations.load();

            // Moves the song position on by the block's length in quarter notes, so the next block
            // continues where this one ended. A play head without a position stays without one.
            if (host.playHead.ppq.has_value())
                host.playHead.ppq = *host.playHead.ppq + blockSize / host.samplesPerQuarter();
        }

        return total;
    }

    /** Keys pressed and released in turn over the block, on two channels, and a controller. */
    void addKeys (int block, int blockSize)
    {
        for (int k = 0; k < keysPerBlock; ++k)
        {
            // Two neighbouring values of k share a note and a channel, making a press and its
            // release: with 64 keys, block 1 starts with note 64 on channel 1 for k = 0 and 1,
            // then note 66 on channel 2 for k = 2 and 3. With 3 keys the last press gets no
            // release in its block.
            const int note = 48 + (block * keysPerBlock + k / 2 * 2) % 24;
            const int channel = 1 + k % 4 / 2;
            // Spreads the events evenly and stays below blockSize: 3 keys in 64 samples land at 0,
            // 21 and 42.
            const int sample = k * blockSize / keysPerBlock;
            midi.addEvent (k % 2 == 0 ? juce::MidiMessage::noteOn (channel, note, (juce::uint8) 90)
                                      : juce::MidiMessage::noteOff (channel, note), sample);
        }

        if (keysPerBlock > 0)
            midi.addEvent (juce::MidiMessage::controllerEvent (1, 1, block % 128), blockSize / 2);

        // Kind and channel both follow the block number: block 0 sends all-notes-off on channel 1,
        // block 3 all-sound-off on channel 4, block 6 all-notes-off on channel 3. Keys use
        // channels 1 and 2, so some panics reach a channel without keys.
        if (panics && block % 3 == 0)
            midi.addEvent (block % 2 == 0 ? juce::MidiMessage::allNotesOff (1 + block % 4) : juce::MidiMessage::allSoundOff (1 + block % 4),
                           blockSize / 3);
    }
};

void keysOn (QuietHost& q, int keyMode, int keysPerBlock)
{
    setUpBusyPattern (q.host.processor);
    q.host.processor.setGlobalValue (GlobalValueType::keys, keyMode);
    q.keysPerBlock = keysPerBlock;
}
} // namespace

TEST (AudioThreadAllocations, CounterSeesAllocations)
{
    onWatchedThread = true;
    watching = true;
    allocations = 0;
    // The flags are lowered before the delete and the expectation, so the count holds this one
    // allocation and nothing from the test framework.
    auto* probe = new int (3);
    watching = false;
    onWatchedThread = false;
    delete probe;
    EXPECT_EQ (allocations.load(), 1);
}

TEST (AudioThreadAllocations, NoneInAnyPlaybackScenario)
{
    // `setUp` runs once before the first block and `perBlock` ahead of each block with its number;
    // either may be left empty.
    struct Scenario { const char* name; int blockSize; std::function<void (QuietHost&)> setUp; std::function<void (QuietHost&, int)> perBlock; };

    const Scenario scenarios[] {
        { "default pattern", 512, {}, {} },
        { "busy pattern, small blocks", 32, [] (QuietHost& q) { setUpBusyPattern (q.host.processor); }, {} },
        { "busy pattern, large blocks", 4096, [] (QuietHost& q) { setUpBusyPattern (q.host.processor); }, {} },
        { "busy pattern at 999 bpm, huge blocks", 16384,
          [] (QuietHost& q) { setUpBusyPattern (q.host.processor); q.host.playHead.bpm = 999.0; }, {} },
        { "random and walker", 256, [] (QuietHost& q) { q.host.processor.setGlobalValue (0, 3); },
          [] (QuietHost& q, int b) { if (b == 50) q.host.processor.setGlobalValue (0, 4); } },
        { "stopping and starting", 512, [] (QuietHost& q) { setUpBusyPattern (q.host.processor); },
          [] (QuietHost& q, int b) { q.host.playHead.playing = (b / 7) % 2 == 0; } },
        { "resets while playing", 512, [] (QuietHost& q) { setUpBusyPattern (q.host.processor); },
          [] (QuietHost& q, int b) { if (b % 5 == 0) q.host.processor.applyPattern (q.host.processor.capturePattern(), true); } },
        { "missing transport", 512, {},
          [] (QuietHost& q, int b) { q.host.playHead.hasPosition = b % 3 != 0; } },
        { "chain and queued memory loads", 128,
          [] (QuietHost& q)
          {
              auto& proc = q.host.processor;
              setUpBusyPattern (proc);
              proc.setGlobalValue (2, 2);
              proc.storeMemory (0);
              // Set between the two stores, so it can reach the second memory but not the first.
              proc.setStageValue (0, 0, 72);
              proc.storeMemory (1);
              proc.setChainStepMemory (0, 1);
              proc.setChainStepMemory (1, 2);
              proc.setChainStepRepeats (1, 2);
              proc.setGlobalValue (12, 1);
          },
          [] (QuietHost& q, int b) { if (b % 40 == 0) q.host.processor.queueMemoryLoad (b % 80 == 0 ? 0 : 1); } },
        { "bypassed now and then", 512, [] (QuietHost& q) { setUpBusyPattern (q.host.processor); },
          [] (QuietHost& q, int b) { q.bypassed = (b / 9) % 2 == 1; } },
        { "swing, humanize and output channel changes", 256,
          [] (QuietHost& q)
          {
              setUpBusyPattern (q.host.processor);
              q.host.processor.setGlobalValue (GlobalValueType::swing, 67);
              q.host.processor.setGlobalValue (GlobalValueType::humanize, 30);
          },
          [] (QuietHost& q, int b) { if (b % 9 == 0) q.host.processor.setGlobalValue (GlobalValueType::outputChannel, 1 + b % 16); } },
        { "own clock switched on and off, tempo changes", 256,
          [] (QuietHost& q) { setUpBusyPattern (q.host.processor); q.host.processor.setGlobalValue (GlobalValueType::clock, 1); },
          [] (QuietHost& q, int b)
          {
              // Off for the first 11 blocks of every 33, while the own tempo climbs from 20 to 319
              // over the run and the host's tempo disappears for 25 blocks out of 50.
              q.host.processor.setGlobalValue (GlobalValueType::run, (b / 11) % 3 != 0);
              q.host.processor.setGlobalValue (GlobalValueType::ownTempo, 20 + b);
              q.host.playHead.bpm = b % 50 < 25 ? std::optional<double> (97.0) : std::nullopt;
              q.host.playHead.playing = b % 2 == 0;
          } },
        { "keys transposing the host's pattern", 512, [] (QuietHost& q) { keysOn (q, 1, 64); },
          [] (QuietHost& q, int b) { q.host.processor.setGlobalValue (GlobalValueType::scaleQuantize, b % 20 < 10); } },
        { "keys triggering the own clock, latched now and then", 512,
          [] (QuietHost& q) { keysOn (q, 2, 64); q.host.processor.setGlobalValue (GlobalValueType::clock, 1); },
          [] (QuietHost& q, int b) { q.host.processor.setGlobalValue (GlobalValueType::latch, (b / 13) % 2); } },
        { "keys triggering the host's pattern, a few per block, modes changing", 64, [] (QuietHost& q) { keysOn (q, 2, 3); },
          [] (QuietHost& q, int b)
          {
              // The two periods differ, so all nine pairs of values occur within the first 75
              // blocks. At block 50 both settings change in a block that is also bypassed.
              q.host.processor.setGlobalValue (GlobalValueType::keys, b / 10 % 3);
              q.host.processor.setGlobalValue (GlobalValueType::keyChannel, b / 25 % 3);
              q.bypassed = b % 17 == 16;
          } },
        { "panics while keys play either clock, Trigger entered and left", 128,
          [] (QuietHost& q) { keysOn (q, 2, 3); q.panics = true; },
          [] (QuietHost& q, int b)
          {
              // The periods of 7, 50 and 13 blocks drift against each other: keys value 2 is
              // entered at block 14 with latch already on, and at block 35 with latch off until
              // block 39.
              q.host.processor.setGlobalValue (GlobalValueType::keys, b / 7 % 3);
              q.host.processor.setGlobalValue (GlobalValueType::clock, b / 50 % 2);
              q.host.processor.setGlobalValue (GlobalValueType::latch, b / 13 % 2);
          } },
        { "MOD lane gliding, its controller, channel and switches changing", 256,
          [] (QuietHost& q) { setUpBusyPattern (q.host.processor); setUpModLane (q.host.processor); },
          [] (QuietHost& q, int b)
          {
              // At block 60 the controller returns from 72 to 70 and the channel from 2 to 1 just
              // as the transport starts again.
              auto& proc = q.host.processor;
              proc.setGlobalValue (GlobalValueType::modController, 70 + b / 20 % 3);
              proc.setGlobalValue (GlobalValueType::outputChannel, 1 + b / 30 % 2);
              proc.setGlobalValue (GlobalValueType::modOut, b % 45 < 40);
              proc.setGlobalValue (GlobalValueType::modGlide, b % 70 < 50);
              q.host.playHead.playing = b % 60 < 55;
          } },
        { "host automation", 512, {},
          [] (QuietHost& q, int b) { q.host.processor.getParameters()[b % numParameters]->setValue ((b % 10) / 10.0f); } },
    };

    for (const auto& scenario : scenarios)
    {
        // A new host for each scenario, so no settings or sounding notes carry over.
        QuietHost q;
        if (scenario.setUp)
            scenario.setUp (q);

        // Stays empty when the scenario has no per-block step. A lambda around an empty function
        // would pass the check in allocationsOver and then throw when called.
        std::function<void (int)> perBlock;
        if (scenario.perBlock)
            perBlock = [&] (int b) { scenario.perBlock (q, b); };

        EXPECT_EQ (q.allocationsOver (300, scenario.blockSize, perBlock), 0) << scenario.name;
    }
}

TEST (AudioThreadAllocations, NoneInsideTheLv2Wrapper)
{
    // Inside the LV2 wrapper the processor plays on between the host's position reports.
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_LV2);
    // The processor takes its wrapper type while being constructed, so the type is set just before
    // this line and put back right after it, leaving later processors unaffected.
    QuietHost q;
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
    ASSERT_EQ (q.host.processor.wrapperType, juce::AudioProcessor::wrapperType_LV2);

    setUpBusyPattern (q.host.processor);
    // The host reports a position in one block of 50. The run ends on block 299 with `hasPosition`
    // false, and the next run does not touch it, so the bypassed blocks are played without any
    // report.
    EXPECT_EQ (q.allocationsOver (300, 512, [&] (int b) { q.host.playHead.hasPosition = b % 50 == 0; }), 0);

    // Bypassed blocks keep the transport counting.
    EXPECT_EQ (q.allocationsOver (300, 512, [&] (int b) { q.bypassed = (b / 9) % 2 == 1; }), 0);
}

// Races everything the message thread and a host thread may do against the audio thread.
// Run it under ThreadSanitizer (scripts/tsan.sh): the sanitizer checks the memory accesses; the
// tests check that the model stays in range, that the processor still works, and that the
// audio thread's memory loads only ever install patterns that were stored.

#include "fuzz/ModelRanges.h"
#include "support/DistinctPattern.h"
#include "support/TestHost.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <iterator>
#include <thread>
#include <vector>

namespace quorva
{
namespace
{
using namespace test;

/** One editor action, chosen by the message thread's generator. */
void userAction (StageSequencerAudioProcessor& p, juce::Random& r)
{
    const int slot = r.nextInt (numMemorySlots);

    switch (r.nextInt (16))
    {
        case 0:  p.setStageValue (r.nextInt (8), r.nextInt (9), r.nextDouble() * 130.0 - 10.0); break;
        case 1:  p.setStageToggle (r.nextInt (8), r.nextInt (5), r.nextBool()); break;
        case 2:  p.setGlobalValue (r.nextInt (13), r.nextDouble() * 130.0); break;
        case 3:  p.setTransposeStep (r.nextInt (8), r.nextInt (49) - 24); break;
        case 4:  p.setChainStepMemory (r.nextInt (8), r.nextInt (7)); break;
        case 5:  p.setChainStepRepeats (r.nextInt (8), 1 + r.nextInt (8)); break;
        case 6:  p.randomizePitches(); break;
        case 7:  p.mutatePattern(); break;
        case 8:  if (r.nextInt (8) == 0) p.resetAll(); break;
        case 9:  p.storeMemory (slot); break;
        case 10: if (r.nextInt (4) == 0) p.clearMemory (slot); break;
        case 11: p.queueMemoryLoad (slot); break;
        case 12: p.copyMemory (slot); break;
        case 13: p.pasteMemory (slot); break;
        case 14: p.setCurrentPresetName ("Preset " + juce::String (r.nextInt (100))); break;
        default: (void) p.hasMemory (slot); (void) p.clipboardValid(); (void) p.getMemoryText (slot); break;
    }
}

TEST (StateStress, EditorHostAndAudioThreadsShareTheProcessor)
{
    TestHost host;
    auto& p = host.processor;

    // A playing chain, so that the audio thread loads memories while the others edit them.
    for (int slot = 0; slot < numMemorySlots; ++slot)
    {
        p.setStageValue (0, 0, 50 + slot);
        p.storeMemory (slot);
    }

    for (int step = 0; step < 4; ++step)
        p.setChainStepMemory (step, step + 1);

    p.setGlobalValue (12, 1);
    p.setGlobalValue (1, 2);   // 1/32: many cycle starts

    juce::MemoryBlock savedState;
    p.getStateInformation (savedState);

    std::atomic<bool> editing { true };
    std::atomic<int> blocks { 0 };

    std::thread audio ([&]
    {
        for (int i = 0; editing && i < 200000; ++i)
        {
            host.playHead.playing = i % 700 < 690;

            if (i % 1500 == 0)
                host.playHead.ppq = 0.0;

            host.play (host.blockSize);
            blocks.fetch_add (1);
        }
    });

    std::thread hostThread ([&]
    {
        for (int i = 0; i < 150; ++i)
        {
            juce::MemoryBlock block;
            p.getStateInformation (block);
            const auto& chosen = i % 3 == 0 ? savedState : block;
            p.setStateInformation (chosen.getData(), (int) chosen.getSize());
            (void) p.getCurrentPresetName();
        }
    });

    juce::Random r (1234);

    for (int i = 0; i < 3000; ++i)
        userAction (p, r);

    hostThread.join();
    editing = false;
    audio.join();

    EXPECT_GT (blocks.load(), 0);
    EXPECT_EQ (findValueOutOfRange (p.getModel().capture()), juce::String());

    p.setStateInformation (savedState.getData(), (int) savedState.getSize());
    host.playHead.playing = true;
    host.playHead.ppq = 0.0;
    const auto events = host.play (48000);
    EXPECT_FALSE (eventsOfKind (events, &Event::isNoteOn).empty());
    EXPECT_EQ (findValueOutOfRange (p.getModel().capture()), juce::String());
}
TEST (StateStress, ChainAndQueuedLoadsOnlyInstallStoredPatterns)
{
    // The message thread keeps clearing, storing and queueing slots while a chain at "1/32" over
    // one-stage patterns loads a memory at nearly every block. Nothing else edits the model, so
    // after every block the current pattern must be one of the patterns the slots were given.
    TestHost host (48000.0, 3000);
    auto& p = host.processor;
    std::vector<Pattern> stored;

    p.setGlobalValue (2, 1);
    p.setGlobalValue (1, 2);

    for (int slot = 0; slot < numMemorySlots; ++slot)
    {
        p.setStageValue (0, 0, 50 + slot);
        p.storeMemory (slot);
        stored.push_back (p.capturePattern());
        p.setChainStepMemory (slot, slot + 1);
    }

    p.setGlobalValue (12, 1);

    std::atomic<bool> editing { true };
    std::atomic<int> strangers { 0 }, blocks { 0 };

    std::thread audio ([&]
    {
        while (editing)
        {
            host.play (host.blockSize);
            blocks.fetch_add (1);

            if (std::find (stored.begin(), stored.end(), p.capturePattern()) == stored.end())
                strangers.fetch_add (1);
        }
    });

    juce::Random r (99);

    for (int i = 0; i < 20000; ++i)
    {
        const int slot = r.nextInt (numMemorySlots);
        p.clearMemory (slot);
        p.queueMemoryLoad ((slot + 1) % numMemorySlots);

        // Storing the current pattern keeps the set of patterns the slots hold unchanged.
        p.storeMemory (slot);
    }

    editing = false;
    audio.join();

    EXPECT_GT (blocks.load(), 0);
    EXPECT_EQ (strangers.load(), 0) << "blocks: " << blocks.load();
}

//==============================================================================
/** RANDOM rewrites the pitches and MUTATE pitches or probabilities: what they wrote is the
    pattern they started from in every other field. */
Pattern withoutPitchesAndProbabilities (Pattern p)
{
    std::fill (std::begin (p.pitch), std::end (p.pitch), 0);
    std::fill (std::begin (p.probability), std::end (p.probability), 0.0f);
    return p;
}

TEST (StateStress, BulkWritesOfBothThreadsNeverMix)
{
    // Each round the message thread runs one bulk writer that writes pattern A while the audio
    // thread, released at the same moment, serves a queued load of pattern C at the first sample
    // of its block. A and C differ in every field; afterwards the pattern a pull settles on must
    // be one of them.
    TestHost host (48000.0, 256);
    auto& p = host.processor;
    const auto a = Pattern::initial();
    const auto c = patternUnlikeTheInitialOne();

    p.applyPattern (c, true);
    p.storeMemory (0);
    p.applyPattern (a, true);
    p.storeMemory (1);
    ASSERT_TRUE (p.copyMemory (1));
    const auto stateOfA = [&] { juce::MemoryBlock b; p.getStateInformation (b); return b; }();
    const auto memoryOfA = p.getMemoryText (1);

    // An undo writes back A from a step that went from A to C, a redo A from one that went from
    // C to A; each is set up anew before its round.
    const auto recordStep = [&] (const Pattern& from, const Pattern& to)
    {
        p.applyPattern (from, true);
        p.performEdit ("A or C", [&] { p.applyPattern (to, true); });
    };

    struct Writer
    {
        std::function<void()> write;
        bool partial = false;                   // writes the pitches and probabilities only
        std::function<void()> prepare = [] {};
    };

    const Writer writers[] {
        { [&] { p.setStateInformation (stateOfA.getData(), (int) stateOfA.getSize()); } },
        { [&] { p.setStateInformation (memoryOfA.toRawUTF8(), (int) memoryOfA.getNumBytesAsUTF8()); } },
        { [&] { p.pasteMemory (1); } },
        { [&] { p.resetAll(); } },
        { [&] { p.randomizePitches(); }, true },
        { [&] { p.mutatePattern(); }, true },
        { [&] { p.undoEdit(); }, false, [&] { recordStep (a, c); } },
        { [&] { p.redoEdit(); }, false, [&] { recordStep (c, a); p.undoEdit(); } },
    };

    constexpr int rounds = 3000;
    std::atomic<int> released { 0 }, finished { 0 };
    std::atomic<int> audioDelayMicroseconds { 0 };

    const auto spinFor = [] (int microseconds)
    {
        const auto until = std::chrono::steady_clock::now() + std::chrono::microseconds (microseconds);

        while (std::chrono::steady_clock::now() < until) {}
    };

    std::thread audio ([&]
    {
        for (int round = 1; round <= rounds; ++round)
        {
            while (released.load (std::memory_order_acquire) < round) {}

            spinFor (audioDelayMicroseconds.load());
            host.processBlock (host.blockSize);
            finished.store (round, std::memory_order_release);
        }
    });

    juce::Random r (17);
    int mixed = 0, audioWon = 0, messageWon = 0;

    for (int round = 1; round <= rounds; ++round)
    {
        const auto& writer = writers[round % (int) std::size (writers)];
        const bool partial = writer.partial;

        writer.prepare();
        p.applyPattern (a, true);
        p.pullParametersIntoModel();
        p.queueMemoryLoad (0);
        host.playHead.ppq = 4.0 * round;   // a cycle start of A
        audioDelayMicroseconds = r.nextInt (120);
        const int messageDelay = r.nextInt (20);

        released.store (round, std::memory_order_release);
        spinFor (messageDelay);
        writer.write();

        while (finished.load (std::memory_order_acquire) < round) {}

        p.pullParametersIntoModel();
        auto result = p.capturePattern();
        auto wroteA = a, wroteC = c;

        if (partial)
        {
            result = withoutPitchesAndProbabilities (result);
            wroteA = withoutPitchesAndProbabilities (wroteA);
            wroteC = withoutPitchesAndProbabilities (wroteC);
        }

        if (result == wroteA)
            ++messageWon;
        else if (result == wroteC)
            ++audioWon;
        else
            ++mixed;
    }

    audio.join();

    EXPECT_EQ (mixed, 0) << "of " << rounds << " rounds";
    EXPECT_GT (audioWon, 0);
    EXPECT_GT (messageWon, 0);
}

#if defined(__SANITIZE_THREAD__)
constexpr bool runsUnderThreadSanitizer = true;
#elif defined(__has_feature)
 #if __has_feature (thread_sanitizer)
constexpr bool runsUnderThreadSanitizer = true;
 #else
constexpr bool runsUnderThreadSanitizer = false;
 #endif
#else
constexpr bool runsUnderThreadSanitizer = false;
#endif

/** Holds the first parameter write it hears of after being armed, and with it the memory lock of
    the bulk write that makes it, until it is let go. */
struct WriteHolder : ParameterMirror::WriteObserver
{
    std::atomic<bool> armed { false }, holding { false }, letGo { false };

    void valueRecorded (int) noexcept override
    {
        if (! armed.exchange (false))
            return;

        holding = true;

        while (! letGo)
            std::this_thread::yield();
    }
};

TEST (StateStress, EveryChainStepComesWithinOneBlockOfItsBoundaryWhileRandomAndMutateHoldTheLock)
{
    // Patterns of one "1/16" pulse: a cycle start every 6000 samples, where the chain moves from
    // M1 to M2 and back. The block of every boundary plays while RANDOM holds the memory lock;
    // once RANDOM is done the message thread runs MUTATE after MUTATE while the next blocks
    // play. After the block that follows a boundary's block the chain must play that
    // boundary's step, and every note must start on the pulse grid.
    TestHost host (48000.0, 512);
    auto& p = host.processor;
    constexpr int pulse = 6000, blocks = 6000;

    // Eight stages, seven of them skipped: RANDOM draws eight pitches, so that it surely
    // writes a parameter, which is where the holder keeps it.
    for (int s = 1; s < numStages; ++s)
        p.setStageToggle (s, StageToggleType::skip, true);

    for (int slot = 0; slot < 2; ++slot)
    {
        p.setStageValue (0, StageValueType::pitch, 60 + slot);
        p.storeMemory (slot);
        p.setChainStepMemory (slot, slot + 1);
    }

    p.setGlobalValue (GlobalValueType::memoryChainEnabled, 1);

    WriteHolder holder;
    p.observeParameterWrites (&holder);
    std::atomic<int> randomWanted { -1 }, randomDone { -1 };
    std::atomic<bool> started { false }, playing { true };
    std::vector<int> stepAfterBlock (blocks);
    std::vector<juce::int64> offGrid;

    std::thread audio ([&]
    {
        for (int b = 0; b < blocks; ++b)
        {
            const auto start = (juce::int64) b * host.blockSize;
            const bool holdsBoundary = start > 0 && start / pulse != (start + host.blockSize - 1) / pulse;

            if (holdsBoundary)
            {
                holder.letGo = false;
                randomWanted = b;

                while (! holder.holding)
                    std::this_thread::yield();
            }

            for (const auto& e : eventsOfKind (host.play (host.blockSize), &Event::isNoteOn))
                if ((start + e.sample) % pulse != 0)
                    offGrid.push_back (start + e.sample);

            stepAfterBlock[(size_t) b] = p.getPlaybackState().chainPlayingStep.load();
            started = true;

            if (holdsBoundary)
            {
                holder.holding = false;
                holder.letGo = true;

                while (randomDone != b)
                    std::this_thread::yield();
            }
        }

        playing = false;
    });

    // The chain's start on the first pulse is left alone: only the boundaries are contended.
    while (! started)
        std::this_thread::yield();

    while (playing)
    {
        if (const int wanted = randomWanted.exchange (-1); wanted >= 0)
        {
            holder.armed = true;
            p.randomizePitches();
            randomDone = wanted;
        }
        else
        {
            p.mutatePattern();
        }
    }

    audio.join();
    p.observeParameterWrites (nullptr);

    int late = 0, missed = 0;

    for (juce::int64 boundary = pulse; boundary < (juce::int64) (blocks - 2) * host.blockSize; boundary += pulse)
    {
        const int expected = (int) (boundary / pulse) % 2;
        const auto block = (size_t) (boundary / host.blockSize);
        late += stepAfterBlock[block] != expected;
        missed += stepAfterBlock[block + 1] != expected;
    }

    EXPECT_GT (late, 0);   // the lock was taken at the boundaries

    // The blocks here come as fast as they can be played, not at the pace of real time. Under
    // ThreadSanitizer one MUTATE holds the lock for longer than many such blocks take, so there
    // only the races and the pulse grid are checked.
    if (! runsUnderThreadSanitizer)
    {
        EXPECT_EQ (missed, 0) << "of " << (blocks * host.blockSize / pulse) << " boundaries";
    }

    EXPECT_EQ (offGrid, std::vector<juce::int64>());
}
} // namespace
} // namespace quorva

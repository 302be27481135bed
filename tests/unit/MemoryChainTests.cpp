/*
 * Drives a sequencer processor through a test host and checks, mostly by the notes that come out,
 * when a stored pattern takes over from the current one. A pattern gets into a slot by being
 * stored from the current pattern, and comes back through the chain, through a load queued for a
 * cycle start, or through a load made at once. The pitches tell which pattern was heard. Song
 * position and playback state carry over from one play call to the next within a test, so the
 * order of edits, queued loads and played pulses matters.
 */
#include "StateBytes.h"
#include "support/TestHost.h"
#include "state/GlobalFields.h"

#include <gtest/gtest.h>

#include <utility>

namespace quorva
{
namespace
{
using namespace test;

constexpr int pulseSamples = 6000;   // "1/16" at 120 bpm and 48 kHz

struct MemoryChain : ::testing::Test
{
    // The two references below are bound through this member, so it must stay declared before
    // them.
    TestHost host;
    StageSequencerAudioProcessor& p = host.processor;
    const PlaybackState& playback = p.getPlaybackState();

    /** Makes the current pattern `length` stages playing base, base + 1, ... */
    void setPattern (int base, int length = 2)
    {
        // Global value 2 is the pattern length and stage value 0 the pitch. Stages beyond the
        // length keep the pitches they had.
        p.setGlobalValue (2, length);

        for (int s = 0; s < length; ++s)
            p.setStageValue (s, 0, base + s);
    }

    /** Stores such a pattern into a slot, then makes the current pattern 40, 41 again. */
    void storePattern (int slot, int base, int length = 2)
    {
        // A store copies the current pattern, so the pattern has to be set up first. Going back to
        // 40, 41 afterwards makes a pitch of 40 in the output a sign that no slot was loaded. This
        // also sets the length back to 2, so a test that wants a longer current pattern sets it
        // after storing.
        setPattern (base, length);
        p.storeMemory (slot);
        setPattern (40);
    }

    // Steps count from 0, but memories count from 1, as in M1, with 0 naming none. Memory 1 is
    // therefore the slot that storeMemory and the other slot calls know as 0.
    void setChainStep (int step, int memory, int repeats)
    {
        p.setChainStepMemory (step, memory);
        p.setChainStepRepeats (step, repeats);
    }

    void setChainOn (bool on)     { p.setGlobalValue (12, on ? 1.0 : 0.0); }

    /** The pitches of the note-ons in the next `pulses` pulses. */
    std::vector<int> play (int pulses)
    {
        std::vector<int> pitches;

        for (const auto& e : eventsOfKind (host.play ((juce::int64) pulses * pulseSamples), &Event::isNoteOn))
            pitches.push_back (e.note());

        return pitches;
    }

    /** The host starts playing: a block of no samples tells the sequencer so, and nothing moves. */
    void hostPlays()             { host.processBlock (0); }

    // The step counts from 0 and is -1 while no chain step plays; the repeat counts from 1. So (0,
    // 2) is the second pass through the first step.
    std::pair<int, int> chainIndicators() const
    {
        return { playback.chainPlayingStep.load(), playback.chainRepeatCount.load() };
    }
};

using Pitches = std::vector<int>;

// Two stages make a cycle of two pulses, so each play (2) is one pass. The first step takes two
// passes, the second one, and then the chain wraps to the first with its repeat count back at 1.
TEST_F (MemoryChain, TwoStepChainCountsRepeatsAtCycleStarts)
{
    storePattern (0, 60);
    storePattern (1, 70);
    setChainStep (0, 1, 2);
    setChainStep (1, 2, 1);
    setChainOn (true);

    EXPECT_EQ (play (2), (Pitches { 60, 61 }));
    EXPECT_EQ (chainIndicators(), std::make_pair (0, 1));
    EXPECT_EQ (play (2), (Pitches { 60, 61 }));
    EXPECT_EQ (chainIndicators(), std::make_pair (0, 2));
    EXPECT_EQ (play (2), (Pitches { 70, 71 }));
    EXPECT_EQ (chainIndicators(), std::make_pair (1, 1));
    EXPECT_EQ (play (2), (Pitches { 60, 61 }));
    EXPECT_EQ (chainIndicators(), std::make_pair (0, 1));
}

// Memory 5 is slot 4, which was never stored. The chain must go from step 0 straight to step 2,
// with no silent or repeated cycle for step 1.
TEST_F (MemoryChain, StepsNamingEmptySlotsAreSkipped)
{
    storePattern (0, 60);
    storePattern (1, 70);
    setChainStep (0, 1, 1);
    setChainStep (1, 5, 1);
    setChainStep (2, 2, 1);
    setChainOn (true);

    EXPECT_EQ (play (6), (Pitches { 60, 61, 70, 71, 60, 61 }));
}

// Steps 0 and 4 name slots 2 and 5, both empty. With no playable step the current pattern plays on
// and no step is shown as playing.
TEST_F (MemoryChain, AChainOfEmptySlotsNeverStarts)
{
    setPattern (40);
    setChainStep (0, 3, 1);
    setChainStep (4, 6, 2);
    setChainOn (true);

    EXPECT_EQ (play (4), (Pitches { 40, 41, 40, 41 }));
    EXPECT_EQ (playback.chainPlayingStep.load(), -1);
}

// The slot is loaded when the step begins, not at each of its two repeats. The 50 therefore lasts
// through the second repeat and is gone when the step begins again. The 52 is set after that
// load's first repeat, so it is heard in the second.
TEST_F (MemoryChain, ASingleStepIsReloadedFromItsSlotEveryTime)
{
    storePattern (2, 70);
    setChainStep (6, 3, 2);
    setChainOn (true);

    EXPECT_EQ (play (2), (Pitches { 70, 71 }));
    p.setStageValue (0, 0, 50);   // a live edit lasts until the slot is loaded again
    EXPECT_EQ (play (4), (Pitches { 50, 71, 70, 71 }));
    p.setStageValue (1, 0, 52);
    EXPECT_EQ (play (2), (Pitches { 70, 52 }));
}

// The chain does not wait for the three-stage cycle to end: after 40 comes 70, not 41, and the
// cycle is counted from that pulse.
TEST_F (MemoryChain, AChainSwitchedOnMidCycleStartsOnTheNextPulseWithItsFirstStage)
{
    storePattern (1, 70, 3);
    setChainStep (0, 2, 1);
    setPattern (40, 3);

    EXPECT_EQ (play (1), (Pitches { 40 }));
    setChainOn (true);
    EXPECT_EQ (play (6), (Pitches { 70, 71, 72, 70, 71, 72 }));
}

TEST_F (MemoryChain, StoppingTheTransportRestartsTheChainFromItsFirstStep)
{
    storePattern (0, 60);
    storePattern (1, 70);
    setChainStep (0, 1, 1);
    setChainStep (1, 2, 1);
    setChainOn (true);

    EXPECT_EQ (play (4), (Pitches { 60, 61, 70, 71 }));
    host.playHead.playing = false;
    // The processor learns that the host has stopped from a processed block, so one has to run
    // before the indicator can change.
    host.processBlock (512);
    EXPECT_EQ (playback.chainPlayingStep.load(), -1);
    host.playHead.playing = true;
    EXPECT_EQ (play (2), (Pitches { 60, 61 }));
}

TEST_F (MemoryChain, AQueuedLoadWaitsForTheCycleStartAndReanchorsTheClock)
{
    storePattern (1, 70);
    setPattern (40, 3);

    // Playing one pulse puts the queued load in the middle of a cycle, so that 41 and 42 still
    // have to be heard before it.
    EXPECT_EQ (play (1), (Pitches { 40 }));
    p.queueMemoryLoad (1);
    EXPECT_EQ (p.getPendingMemoryLoad(), 1);

    // Loaded at pulse 3; counted from song start, pulse 5 would play the second stage.
    EXPECT_EQ (play (6), (Pitches { 41, 42, 70, 71, 70, 71 }));
    EXPECT_EQ (p.getPendingMemoryLoad(), -1);
}

// There is room for one queued load. Slot 5 takes the place of slot 3, while asking for an empty
// slot neither queues anything nor cancels what is waiting. The 41 finishes the current cycle
// first.
TEST_F (MemoryChain, ANewerQueuedLoadReplacesAnOlderOne)
{
    storePattern (3, 60);
    storePattern (5, 70);
    setPattern (40);

    EXPECT_EQ (play (1), (Pitches { 40 }));
    p.queueMemoryLoad (3);
    p.queueMemoryLoad (5);
    p.queueMemoryLoad (2);   // empty: ignored
    EXPECT_EQ (play (5), (Pitches { 41, 70, 71, 70, 71 }));
}

TEST_F (MemoryChain, ClearingASlotDropsALoadQueuedFromIt)
{
    // Filled again, the slot must not replace what was played since the clear.
    storePattern (0, 60);
    storePattern (1, 70);
    // Without a playing transport the load would be made at once instead of being queued.
    hostPlays();
    p.queueMemoryLoad (0);
    p.clearMemory (0);
    EXPECT_EQ (p.getPendingMemoryLoad(), -1);

    storePattern (0, 80);
    EXPECT_EQ (play (4), (Pitches { 40, 41, 40, 41 }));

    // A load queued from another slot stays.
    p.queueMemoryLoad (1);
    // Slot 0 is cleared while the queue names slot 1. Four pulses end on a cycle boundary, so the
    // load comes in on the very next pulse.
    p.clearMemory (0);
    EXPECT_EQ (p.getPendingMemoryLoad(), 1);
    EXPECT_EQ (play (2), (Pitches { 70, 71 }));
}

TEST_F (MemoryChain, AStateLoadDropsAQueuedLoad)
{
    // The project being loaded has its own slots; a load queued in the old one must not fire
    // in it, neither at once nor after someone fills the slot.
    StageSequencerAudioProcessor other;
    // The other project holds 80, 81 in slot 1 and 90, 91 as its current pattern, and leaves slot
    // 2 empty. A queued load that survived would then be heard as 80 from slot 1, or as 70 once
    // slot 2 is filled.
    other.setGlobalValue (2, 2);
    other.setStageValue (0, 0, 80);
    other.setStageValue (1, 0, 81);
    other.storeMemory (1);
    other.setStageValue (0, 0, 90);
    other.setStageValue (1, 0, 91);
    const auto otherProject = saveState (other);

    for (const int queued : { 1, 2 })
    {
        // Filled anew on each pass, since the state loaded in the pass before brought its own
        // slots.
        storePattern (1, 60);
        storePattern (2, 70);
        setPattern (40);
        hostPlays();
        p.queueMemoryLoad (queued);

        loadState (p, otherProject);
        EXPECT_EQ (p.getPendingMemoryLoad(), -1);
        EXPECT_EQ (play (4), (Pitches { 90, 91, 90, 91 })) << queued;

        storePattern (2, 70);
        // storePattern has left 40, 41 as the current pattern, so the loaded one is put back by
        // hand before listening again.
        p.setStageValue (0, 0, 90);
        p.setStageValue (1, 0, 91);
        EXPECT_EQ (play (4), (Pitches { 90, 91, 90, 91 })) << queued;
    }

    // A bare memory document loaded as a state replaces the current pattern the same way.
    storePattern (2, 70);
    p.queueMemoryLoad (2);
    loadText (p, other.getMemoryText (1));
    EXPECT_EQ (p.getPendingMemoryLoad(), -1);
    EXPECT_EQ (play (4), (Pitches { 80, 81, 80, 81 }));
}

TEST_F (MemoryChain, ClearingASlotRestartsTheChainAndMovesTheRevisionOnce)
{
    storePattern (0, 60);
    storePattern (1, 70);
    setChainStep (0, 1, 1);
    setChainStep (1, 2, 3);
    setChainOn (true);
    // Three pulses play 60, 61, 70 and leave the chain halfway through the first of the second
    // step's three repeats.
    play (3);
    ASSERT_EQ (chainIndicators(), std::make_pair (1, 1));
    ASSERT_TRUE (playback.chainAnchor.isSet());

    const auto revision = p.getModelRevision();
    p.clearMemory (0);

    // Clearing the slot and resetting the chain must show up as one change of the revision, not
    // one for each.
    EXPECT_EQ (p.getModelRevision(), revision + 1);
    EXPECT_EQ (playback.chainStepIndex.load(), -1);
    EXPECT_EQ (playback.chainPlayingStep.load(), -1);
    EXPECT_FALSE (playback.chainAnchor.isSet());
    EXPECT_EQ (playback.chainLastCycle.load(), noCycle);

    // M1 is gone, so the restarted chain begins with M2 on the next pulse.
    EXPECT_EQ (play (2), (Pitches { 70, 71 }));
    // The interrupted pass is not resumed: the step starts from its first stage, with its repeat
    // count at 1 again.
    EXPECT_EQ (chainIndicators(), std::make_pair (1, 1));
}

TEST_F (MemoryChain, APastedSlotIsPlayableAndTheWalkStartsOver)
{
    storePattern (0, 60, 3);
    ASSERT_TRUE (p.copyMemory (0));
    play (2);
    // Makes sure the walk has left the first stage, since otherwise the 0 expected after the paste
    // would prove nothing.
    ASSERT_NE (playback.playingStage.load(), 0);

    ASSERT_TRUE (p.pasteMemory (4));
    // Bit n of the mask stands for slot n, so slots 0 and 4 give 17.
    EXPECT_EQ (p.getMemoryMask(), (1u << 0) | (1u << 4));
    EXPECT_EQ (playback.playingStage.load(), 0);
    EXPECT_FALSE (playback.hasLastPulse.load());

    // The pasted slot plays from the chain and from the queue.
    setPattern (40);
    setChainStep (0, 5, 1);
    setChainOn (true);
    EXPECT_EQ (play (3), (Pitches { 60, 61, 62 }));
    EXPECT_EQ (chainIndicators(), std::make_pair (0, 1));

    setChainOn (false);
    setPattern (40);
    // With the source slot gone, the pasted one must still load from its own copy.
    p.clearMemory (0);
    p.queueMemoryLoad (4);
    EXPECT_EQ (p.getPendingMemoryLoad(), 4);
    EXPECT_TRUE (p.tryLoadMemory (4));
    // The third stage lies beyond the two that setPattern (40) wrote, and 62 is the third pitch of
    // the copied pattern.
    EXPECT_EQ (p.getModel().pitch[2].load(), 62);
}

// Both loads are due on the first pulse. The queued slot plays for one cycle, and the chain's
// first step follows at the next cycle start instead of being lost.
TEST_F (MemoryChain, WhenChainAndQueueMeetTheQueuedSlotStays)
{
    storePattern (0, 60);
    storePattern (1, 70);
    setChainStep (0, 1, 1);
    hostPlays();
    p.queueMemoryLoad (1);
    setChainOn (true);

    EXPECT_EQ (play (2), (Pitches { 70, 71 }));
    EXPECT_EQ (play (2), (Pitches { 60, 61 }));
}

//==============================================================================
TEST_F (MemoryChain, StoreKeepsTextPatternAndMaskTogether)
{
    setPattern (50, 3);
    const auto revision = p.getModelRevision();
    p.storeMemory (4);

    EXPECT_TRUE (p.hasMemory (4));
    EXPECT_EQ (p.getMemoryMask(), 1u << 4);
    EXPECT_EQ (p.getMemoryText (4), p.createMemoryXml()->toString());
    EXPECT_GT (p.getModelRevision(), revision);

    // Both the length and the pitches are changed, so the load has to bring back each of them.
    setPattern (30, 5);
    ASSERT_TRUE (p.tryLoadMemory (4));
    EXPECT_EQ (p.getModel().pitch[0].load(), 50);
    EXPECT_EQ (p.getModel().mainLength.load(), 3);

    p.clearMemory (4);
    EXPECT_FALSE (p.hasMemory (4));
    EXPECT_EQ (p.getMemoryMask(), 0u);
    EXPECT_FALSE (p.tryLoadMemory (4));
}

TEST_F (MemoryChain, SlotsOutsideTheRangeDoNothing)
{
    // Gives the test a filled slot and a filled clipboard, so that there is something a stray slot
    // number could damage.
    p.storeMemory (0);
    ASSERT_TRUE (p.copyMemory (0));
    const auto before = saveState (p);

    // Slots run from 0 to 5; the list tries one below, the first one above and one far above.
    for (int slot : { -1, 6, 100 })
    {
        p.storeMemory (slot);
        p.clearMemory (slot);
        p.queueMemoryLoad (slot);
        EXPECT_FALSE (p.copyMemory (slot));
        EXPECT_FALSE (p.pasteMemory (slot));
        EXPECT_FALSE (p.hasMemory (slot));
        EXPECT_FALSE (p.tryLoadMemory (slot));
        EXPECT_EQ (p.getMemoryText (slot), juce::String());
    }

    EXPECT_EQ (saveState (p), before);
    EXPECT_EQ (p.getPendingMemoryLoad(), -1);
    // A slot out of range leaves the clipboard alone, unlike copying an empty slot within the
    // range, which empties it.
    EXPECT_TRUE (p.clipboardValid());
}

TEST_F (MemoryChain, PasteMakesTheSlotAndTheCurrentPatternTheCopiedOne)
{
    storePattern (0, 60);
    storePattern (1, 70);
    setChainStep (0, 1, 1);
    setChainOn (true);
    play (2);
    ASSERT_EQ (playback.chainPlayingStep.load(), 0);

    ASSERT_TRUE (p.copyMemory (1));
    ASSERT_TRUE (p.clipboardValid());
    ASSERT_TRUE (p.pasteMemory (3));

    EXPECT_TRUE (p.hasMemory (3));
    EXPECT_EQ (p.getMemoryText (3), p.getMemoryText (1));
    EXPECT_EQ (p.getModel().pitch[0].load(), 70);
    // A paste also replaces the current pattern, so the chain that was playing its first step has
    // to start over.
    EXPECT_EQ (playback.chainPlayingStep.load(), -1);
    EXPECT_TRUE (p.pasteMemory (4));   // the clipboard stays valid

    EXPECT_FALSE (p.copyMemory (2));   // empty: the clipboard empties too
    EXPECT_FALSE (p.clipboardValid());
    EXPECT_FALSE (p.pasteMemory (5));
    EXPECT_FALSE (p.hasMemory (5));
}

TEST_F (MemoryChain, NextChainStepWrapsAndSkipsUnplayableSteps)
{
    // What these slots hold does not matter here, just that they are filled.
    p.storeMemory (0);
    p.storeMemory (1);
    setChainStep (2, 1, 1);
    setChainStep (5, 2, 1);
    setChainStep (6, 6, 1);   // M6 is empty

    // The search begins after the given step and wraps: from 5 it passes 6, whose slot is empty,
    // and 7, which names none, and comes to 2. From -1 it begins at step 0.
    const std::pair<int, int> cases[] { { -1, 2 }, { 2, 5 }, { 5, 2 }, { 7, 2 }, { 0, 2 } };

    for (const auto& [from, expected] : cases)
        EXPECT_EQ (p.nextChainStep (from), expected) << from;

    // Memory 0 takes step 5 out of the chain. The search then comes all the way round to the step
    // it began from, and with slot 0 cleared it finds nothing and gives -1.
    setChainStep (5, 0, 1);
    EXPECT_EQ (p.nextChainStep (2), 2);
    p.clearMemory (0);
    EXPECT_EQ (p.nextChainStep (-1), -1);
}

// With the host clock the host's transport decides, with the own clock the run switch does. Bypass
// stops either result from counting as playing, and so does Trigger mode with no key held.
TEST (MemoryClick, LoadsAtOnceWhileNothingPlaysAndQueuesWhilePlaying)
{
    struct Case
    {
        const char* name;
        int clock, keys;
        bool run, hostPlaying, bypassed, playing;
    };

    const Case cases[] {
        { "host stopped", clockHost, keysOff, false, false, false, false },
        { "host playing", clockHost, keysOff, false, true, false, true },
        { "host playing, bypassed", clockHost, keysOff, false, true, true, false },
        { "own clock stopped while the host plays", clockOwn, keysOff, false, true, false, false },
        { "own clock running while the host is stopped", clockOwn, keysOff, true, false, false, true },
        { "host playing, Trigger gate closed", clockHost, keysTrigger, false, true, false, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        TestHost host;
        auto& p = host.processor;
        p.setGlobalValue (GlobalValueType::mainLength, 2);
        p.setStageValue (0, StageValueType::pitch, 70);
        p.storeMemory (1);
        // Slot 1 holds 70 and the current pattern 40, so the first pitch alone tells whether the
        // load has been made.
        p.setStageValue (0, StageValueType::pitch, 40);

        p.setGlobalValue (GlobalValueType::clock, c.clock);
        p.setGlobalValue (GlobalValueType::keys, c.keys);
        p.setGlobalValue (GlobalValueType::run, c.run ? 1.0 : 0.0);
        host.playHead.playing = c.hostPlaying;
        // Whether the sequencer plays is worked out in a block, so the settings above have no
        // effect on the result until one has run.
        host.processBlock (512);

        if (c.bypassed)
        {
            juce::AudioBuffer<float> audio (2, 512);
            juce::MidiBuffer midi;
            p.processBlockBypassed (audio, midi);
        }

        EXPECT_EQ (p.isSequencerPlaying(), c.playing);

        const auto revision = p.getModelRevision();
        p.queueMemoryLoad (1);
        EXPECT_EQ (p.getModel().pitch[0].load(), c.playing ? 40 : 70);
        EXPECT_EQ (p.getPendingMemoryLoad(), c.playing ? 1 : -1);
        // A load made at once moves the revision, while a load that is just queued leaves it
        // alone.
        EXPECT_EQ (p.getModelRevision() != revision, ! c.playing);   // the editor shows a load at once
    }
}

TEST_F (MemoryChain, ALoadAtOnceReplacesOneQueuedBeforeTheStop)
{
    storePattern (1, 60);
    storePattern (2, 70);
    setPattern (40);

    EXPECT_EQ (play (1), (Pitches { 40 }));
    p.queueMemoryLoad (1);

    host.playHead.playing = false;
    host.processBlock (512);
    p.queueMemoryLoad (2);
    // Loading slot 2 at once must also drop slot 1 from the queue, or 60, 61 would replace it when
    // the host plays again.
    EXPECT_EQ (p.getPendingMemoryLoad(), -1);

    host.playHead.playing = true;
    host.locateToSample (0);
    EXPECT_EQ (play (4), (Pitches { 70, 71, 70, 71 }));
}

/** Plays the next block from inside the first parameter write it hears of, that is while RANDOM,
    which makes the write, holds the memory lock. */
struct BlockInsideRandom : ParameterMirror::WriteObserver
{
    explicit BlockInsideRandom (TestHost& h) : host (h) {}

    void valueRecorded (int) noexcept override
    {
        // The flag is set before the block is played, so a write heard during that block, or a
        // later one, does not start another.
        if (! std::exchange (played, true))
            host.play (host.blockSize);
    }

    TestHost& host;
    bool played = false;
};

TEST (MemoryLoadUnderLock, ALoadLockedOutOnItsBoundaryIsTakenUpAtTheNextBlockCountedFromThatBoundary)
{
    // Two-stage patterns of "1/16": cycle starts every 12000 samples. The block holding the one
    // at 12000 runs while RANDOM holds the memory lock. The load due there comes in at the next
    // block's start, so that from 18000 on every pulse plays what it would have played had the
    // load been on time; a load put off to the next cycle start would play one cycle late.
    struct Case { const char* name; bool chain; Pitches from18000; };
    const Case cases[] {
        { "chain step", true, { 71, 50, 51, 70 } },     // M2 from 12000, then M1, then M2
        { "queued load", false, { 71, 70, 71, 70 } },   // M2 from 12000
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        TestHost host;
        auto& p = host.processor;
        const auto setPattern = [&p] (int base)
        {
            p.setGlobalValue (GlobalValueType::mainLength, 2);
            p.setStageValue (0, StageValueType::pitch, base);
            p.setStageValue (1, StageValueType::pitch, base + 1);
        };

        setPattern (50);
        p.storeMemory (0);
        setPattern (70);
        p.storeMemory (1);
        setPattern (40);

        if (c.chain)
        {
            p.setChainStepMemory (0, 1);
            p.setChainStepMemory (1, 2);
            p.setGlobalValue (GlobalValueType::memoryChainEnabled, 1.0);
        }

        // 12000 / 512 is 23 in whole numbers. The 23 blocks end at sample 11776, so the next one
        // covers 11776 to 12287 and holds the boundary.
        constexpr int blockWithTheBoundary = 12000 / 512;
        host.play (blockWithTheBoundary * 512);

        // Queued after the last full block, so the cycle start at 12000 is the first one this load
        // can meet.
        if (! c.chain)
            p.queueMemoryLoad (1);

        BlockInsideRandom lockedOut (host);
        p.observeParameterWrites (&lockedOut);
        p.randomizePitches();
        // Taken off before the observer goes out of scope, since the processor lives longer than
        // it does.
        p.observeParameterWrites (nullptr);
        ASSERT_TRUE (lockedOut.played);
        // Shows that the load was really held back: the chain is still on its first step, or slot
        // 1 is still queued.
        EXPECT_EQ (c.chain ? p.getPlaybackState().chainPlayingStep.load() : p.getPendingMemoryLoad(), c.chain ? 0 : 1);

        // 24 blocks have been played, up to sample 12288. The remaining 24000 samples hold the
        // pulses at 18000, 24000, 30000 and 36000, one for each expected pitch.
        const auto events = eventsOfKind (host.play (36288 - host.blockSize * (blockWithTheBoundary + 1)), &Event::isNoteOn);
        Pitches pitches;

        for (const auto& e : events)
            pitches.push_back (e.note());

        EXPECT_EQ (pitches, c.from18000);
    }
}
} // namespace
} // namespace quorva

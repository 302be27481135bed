/*
 * Plays processors block by block in test hosts and checks the playback state they publish. One
 * test runs two processors with the same chained pattern, one following a playing host and the
 * other on its own clock under a stopped host, and wants equal state after each block. The other
 * sends a key into one block and watches the offset it gives.
 */
#include "support/BusyPattern.h"
#include "support/TestHost.h"

#include <gtest/gtest.h>

#include <set>

using namespace quorva;
using namespace quorva::test;

namespace
{
/** The busy pattern played through a chain of two memories, M2 twice. */
void setUpChain (StageSequencerAudioProcessor& p)
{
    // The order matters: each storeMemory keeps the pattern as it stands, so the second memory
    // differs from the first only by the pitch set in between. Chain steps number memories from 1,
    // while storeMemory counts from 0.
    setUpBusyPattern (p);
    p.setGlobalValue (GlobalValueType::mainLength, 3);
    p.storeMemory (0);
    p.setStageValue (0, StageValueType::pitch, 72);
    p.storeMemory (1);
    p.setChainStepMemory (0, 1);
    p.setChainStepMemory (1, 2);
    p.setChainStepRepeats (1, 2);
    p.setGlobalValue (GlobalValueType::memoryChainEnabled, 1);
}
} // namespace

TEST (PlayControl, TheOwnClockPublishesWhatPlaysAsAPlayingHostDoes)
{
    // What the editor shows: the playing stage, transpose step and chain step with its repeat.
    TestHost followsHost, ownClock;
    setUpChain (followsHost.processor);
    setUpChain (ownClock.processor);
    ownClock.processor.setGlobalValue (GlobalValueType::clock, 1);
    ownClock.processor.setGlobalValue (GlobalValueType::run, 1);
    ownClock.playHead.playing = false;

    const auto& host = followsHost.processor.getPlaybackState();
    const auto& own = ownClock.processor.getPlaybackState();
    std::set<int> chainStepsSeen;

    for (int block = 0; block < 400; ++block)
    {
        followsHost.play (followsHost.blockSize);
        ownClock.processBlock (ownClock.blockSize);

        ASSERT_EQ (own.playingStage.load(), host.playingStage.load()) << "block " << block;
        ASSERT_EQ (own.playingTransposeStep.load(), host.playingTransposeStep.load()) << "block " << block;
        ASSERT_EQ (own.chainPlayingStep.load(), host.chainPlayingStep.load()) << "block " << block;
        ASSERT_EQ (own.chainRepeatCount.load(), host.chainRepeatCount.load()) << "block " << block;
        ASSERT_TRUE (own.ownClockRunning.load());
        ASSERT_FALSE (host.ownClockRunning.load());
        chainStepsSeen.insert (own.chainPlayingStep.load());
    }

    // Two chains that never moved on would also agree in every block, so both steps must have been
    // seen, and -1, the value for no playing step, must not.
    EXPECT_EQ (chainStepsSeen, (std::set<int> { 0, 1 }));

    // Stopped, it shows what a stopped host shows.
    ownClock.processor.setGlobalValue (GlobalValueType::run, 0);
    followsHost.playHead.playing = false;
    followsHost.processBlock (followsHost.blockSize);
    ownClock.processBlock (ownClock.blockSize);
    EXPECT_EQ (own.playingStage.load(), host.playingStage.load());
    EXPECT_EQ (own.chainPlayingStep.load(), -1);
    EXPECT_FALSE (own.ownClockRunning.load());
}

TEST (PlayControl, TheKeyOffsetIsPublishedWhileKeysAreOn)
{
    TestHost t;
    t.processor.setGlobalValue (GlobalValueType::keys, 1);
    t.processor.setGlobalValue (GlobalValueType::referenceKey, 48);

    juce::MidiBuffer keys;
    keys.addEvent (juce::MidiMessage::noteOn (1, 55, (juce::uint8) 100), 10);
    t.processBlock (t.blockSize, keys);
    EXPECT_EQ (t.processor.getPlaybackState().keyOffset.load(), 7);

    // The key is never released: switching keys off must by itself bring the offset, 55 - 48 = 7
    // until now, back to 0 in the next block.
    t.processor.setGlobalValue (GlobalValueType::keys, 0);
    t.processBlock (t.blockSize);
    EXPECT_EQ (t.processor.getPlaybackState().keyOffset.load(), 0);
}

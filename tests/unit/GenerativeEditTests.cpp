/*
 * Tests the edits that change many values at once: random pitches, mutation and the reset to
 * defaults. Where a result is random, the test seeds the processor and either repeats the draws
 * with a juce::Random of the same seed or checks bounds over many seeds. An edit has to reach both
 * the model, which the tests read directly, and the host parameters, so several tests call
 * pullParametersIntoModel afterwards to show that no old value comes back.
 */
#include "StateBytes.h"
#include "support/BusyPattern.h"
#include "support/TestHost.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <set>
#include <thread>

namespace quorva
{
namespace
{
using namespace test;

/** The saved document without its preset name and memory slots. */
juce::String documentWithoutMemories (StageSequencerAudioProcessor& processor)
{
    auto document = savedDocument (processor);
    document->removeAttribute ("currentPresetName");
    document->deleteAllChildElementsWithTagName ("MemorySlot");
    return document->toString();
}

struct GenerativeEdits : ::testing::Test
{
    StageSequencerAudioProcessor processor;
    // The reference is bound to the processor's own model, so processor has to be declared before
    // it.
    const PatternModel& model = processor.getModel();

    void setRange (int low, int high)
    {
        // Writing the high end (9) on both sides of the low end (8) lets the range move either
        // way. From 48..72 to 80..90 the first write makes room for the low end; from 48..72 to
        // 20..30 the last write comes after the low end has moved out of the way.
        processor.setGlobalValue (9, high);
        processor.setGlobalValue (8, low);
        processor.setGlobalValue (9, high);
    }

    void setScale (int root, int type)
    {
        // Index 5 switches scale quantize on, and 6 and 7 hold the root and the scale type, so 2
        // and 1 give D major.
        processor.setGlobalValue (5, 1);
        processor.setGlobalValue (6, root);
        processor.setGlobalValue (7, type);
    }

    void setPitches (int pitch)
    {
        for (int s = 0; s < 8; ++s)
            processor.setStageValue (s, 0, pitch);
    }
};

TEST_F (GenerativeEdits, RandomDrawsEachStageInUseFromTheRange)
{
    // Index 2 is the number of stages in use. The pitch 10 given to all stages lies below the
    // default range of 48..72, so a stage that is drawn can't keep it by chance.
    processor.setGlobalValue (2, 5);
    setPitches (10);

    for (int seed = 1; seed <= 20; ++seed)
    {
        processor.seedRandom (seed);
        // The same seed makes the reference give the same numbers, which fixes the draws as one
        // nextInt (25) per stage in use, in stage order. A further or reordered draw in the edit
        // breaks the match.
        juce::Random reference (seed);
        const auto revision = processor.getModelRevision();
        processor.randomizePitches();

        for (int s = 0; s < 5; ++s)
            EXPECT_EQ (model.pitch[s].load(), 48 + reference.nextInt (25)) << seed << ' ' << s;

        for (int s = 5; s < 8; ++s)
            EXPECT_EQ (model.pitch[s].load(), 10);

        EXPECT_EQ (processor.getModelRevision(), revision + 1);
    }
}

TEST_F (GenerativeEdits, RandomWithScaleQuantizeChoosesPitchesThatAreInScaleAboveTheRoot)
{
    for (const auto& [root, type] : { std::pair { 2, 1 }, { 9, 11 }, { 5, 12 }, { 11, 6 } })
    {
        setScale (root, type);
        setRange (30, 90);
        std::set<int> seen;

        for (int seed = 1; seed <= 30; ++seed)
        {
            processor.seedRandom (seed);
            processor.randomizePitches();

            for (int s = 0; s < 8; ++s)
            {
                const int pitch = model.pitch[s];
                // The scale is applied to pitch plus root: in D major, 60 + 2 is 62, a D, and
                // passes, while 61 + 2 is 63, a D sharp, and would not.
                const int note = pitch + root;
                EXPECT_GE (pitch, 30);
                EXPECT_LE (pitch, 90);
                EXPECT_EQ (processor.quantizeToScale (note), note) << root << ' ' << type << ' ' << pitch;
                seen.insert (pitch);
            }
        }

        EXPECT_GT (seen.size(), 10u);
    }
}

TEST_F (GenerativeEdits, RandomWithoutAnInScalePitchChangesNothing)
{
    setScale (0, 1);   // C major: C# is not in it
    setRange (61, 61);
    const auto before = model.capture();
    const auto revision = processor.getModelRevision();

    processor.randomizePitches();

    EXPECT_TRUE (model.capturePattern() == before.pattern);
    EXPECT_EQ (processor.getModelRevision(), revision);
}

TEST_F (GenerativeEdits, MutateMakesItsDrawsInOrder)
{
    setPitches (60);

    for (int seed = 1; seed <= 40; ++seed)
    {
        processor.seedRandom (seed);
        juce::Random reference (seed);
        auto expected = model.capturePattern();

        // One call makes two mutations, each drawing a stage, then a coin for pitch or
        // probability, then the amount. The expected pattern is updated in place, so a second hit
        // on the same stage starts from the result of the first.
        for (int mutation = 0; mutation < 2; ++mutation)
        {
            const int s = reference.nextInt (8);

            if (reference.nextBool())
            {
                const int index = reference.nextInt (24);   // 48..72 without the stage's own pitch
                const int pitch = 48 + index;
                // Stepping over the current pitch keeps the 24 choices even. With the pitch at 60,
                // index 11 gives 59, index 12 gives 60 and is moved to 61, and index 23 gives 71
                // and is moved to 72.
                expected.pitch[s] = pitch >= expected.pitch[s] ? pitch + 1 : pitch;
            }
            else
            {
                // nextFloat lies in 0..1, so the step is between -0.15 and +0.15. From 0.9, a draw
                // of 0.9 would give 1.02 and is held at 1.
                expected.probability[s] = std::clamp (expected.probability[s] + reference.nextFloat() * 0.3f - 0.15f, 0.0f, 1.0f);
            }
        }

        processor.mutatePattern();
        EXPECT_TRUE (model.capturePattern() == expected) << seed;
    }
}

TEST_F (GenerativeEdits, WithTheModLaneOnRandomDrawsAndMutateNudgesTheModValues)
{
    // Off, the lane's values stay and the pitches are those the seed always gave.
    processor.setGlobalValue (GlobalValueType::mainLength, 6);
    processor.seedRandom (7);
    processor.randomizePitches();
    const auto pitchesOnly = model.capturePattern();
    EXPECT_TRUE (std::all_of (std::begin (pitchesOnly.mod), std::end (pitchesOnly.mod), [] (int v) { return v == 64; }));

    processor.setGlobalValue (GlobalValueType::modOut, 1);
    processor.seedRandom (7);
    processor.randomizePitches();
    const auto drawn = model.capturePattern();
    // The seed is the same as with the lane off, so equal pitches show that drawing mod values
    // does not shift the pitch draws.
    EXPECT_TRUE (std::equal (std::begin (drawn.pitch), std::end (drawn.pitch), std::begin (pitchesOnly.pitch)));
    EXPECT_GE (std::set<int> (drawn.mod, drawn.mod + 6).size(), 4u);
    EXPECT_TRUE (std::all_of (drawn.mod + 6, drawn.mod + 8, [] (int v) { return v == 64; }));   // stages out of use stay

    std::set<int> nudges;

    for (int seed = 1; seed <= 60; ++seed)
    {
        // Starting from the top value with one stage in use, an upward nudge is held at 127 and
        // shows as 0, and a downward one shows as a negative difference.
        processor.setStageValue (0, StageValueType::mod, 127);
        processor.setGlobalValue (GlobalValueType::mainLength, 1);
        processor.seedRandom (seed);
        processor.mutatePattern();
        nudges.insert (model.mod[0].load() - 127);
    }

    EXPECT_GT (nudges.size(), 3u);
    EXPECT_GE (*nudges.begin(), -16);
    EXPECT_EQ (*nudges.rbegin(), 0);   // kept within 0..127
}

TEST_F (GenerativeEdits, MutateWithOneStageChangesOnlyStageZero)
{
    processor.setGlobalValue (2, 1);

    for (int seed = 1; seed <= 30; ++seed)
    {
        const auto before = model.capturePattern();
        processor.seedRandom (seed);
        processor.mutatePattern();
        const auto after = model.capturePattern();

        for (int s = 1; s < 8; ++s)
        {
            EXPECT_EQ (after.pitch[s], before.pitch[s]);
            EXPECT_EQ (after.probability[s], before.probability[s]);
        }
    }
}

TEST_F (GenerativeEdits, MutateKeepsProbabilityInItsRangeAndAPitchWithoutCandidates)
{
    processor.setGlobalValue (2, 1);
    // With 60 as the only pitch in the range and already in use, a pitch mutation has nothing to
    // move to, and the pitch must stay.
    setRange (60, 60);
    setPitches (60);

    // The starts sit at and near the two limits: from 1.0 the result must fall in 0.85..1, and
    // from 0.05 in 0..0.2.
    for (const float start : { 1.0f, 0.05f })
    {
        bool changed = false;

        for (int seed = 1; seed <= 40; ++seed)
        {
            processor.setStageValue (0, 2, start);
            processor.seedRandom (seed);
            processor.mutatePattern();

            const float probability = model.probability[0];
            EXPECT_GE (probability, std::max (0.0f, start - 0.15f));
            EXPECT_LE (probability, std::min (1.0f, start + 0.15f));
            EXPECT_EQ (model.pitch[0].load(), 60);
            changed |= probability != start;
        }

        // Without one real change over the seeds, the bounds above would also hold for an edit
        // that does nothing.
        EXPECT_TRUE (changed);
    }
}

TEST_F (GenerativeEdits, ResetAllRestoresTheDefaultsButKeepsMemoriesAndThePresetName)
{
    processor.storeMemory (3);
    processor.copyMemory (3);
    processor.setCurrentPresetName ("Kept");
    loadText (processor, R"(<StageSequencerState currentPresetName="Kept" slewTimeMs="500" slewEnabled="1" slewCurveMode="3"
                                memoryChainEnabled="1" accentAmount="1" scaleQuantize="1" pitchRangeLow="3">
                              <CurrentPattern direction="2" rate="5" mainLength="3"><Stage index="4" pitch="1" tie="1" condition="2"/></CurrentPattern>
                              <Transpose index="3" value="7"/><MemoryChainStep index="1" slot="4" repeats="5"/>
                            </StageSequencerState>)");
    processor.storeMemory (3);

    // A host that plays (a block of no samples tells so): the click is queued for the cycle start.
    test::ScriptedPlayHead playingHost;
    processor.setPlayHead (&playingHost);
    juce::AudioBuffer<float> noAudio (2, 0);
    juce::MidiBuffer noMidi;
    processor.processBlock (noAudio, noMidi);
    processor.queueMemoryLoad (3);
    // The chain has to be on a step before the reset, otherwise the -1 expected from
    // chainPlayingStep later would prove nothing.
    ASSERT_TRUE (processor.advanceChain());
    const auto memoryText = processor.getMemoryText (3);
    const auto revision = processor.getModelRevision();

    processor.resetAll();

    // Everything but the preset name and the memories equals a fresh processor's, with no slew time.
    StageSequencerAudioProcessor fresh;
    loadText (fresh, R"(<StageSequencerState slewTimeMs="0"/>)");
    EXPECT_EQ (documentWithoutMemories (processor), documentWithoutMemories (fresh));

    EXPECT_EQ (processor.getCurrentPresetName(), "Kept");
    EXPECT_EQ (processor.getMemoryText (3), memoryText);
    EXPECT_EQ (processor.getMemoryMask(), 1u << 3);
    EXPECT_TRUE (processor.clipboardValid());
    EXPECT_EQ (processor.getPendingMemoryLoad(), 3);
    EXPECT_EQ (processor.getPlaybackState().chainPlayingStep.load(), -1);
    EXPECT_GT (processor.getModelRevision(), revision);

    // The pull copies the parameters over the model, so the second comparison fails if the reset
    // left an old value in a parameter.
    processor.pullParametersIntoModel();
    EXPECT_EQ (documentWithoutMemories (processor), documentWithoutMemories (fresh));
}

TEST_F (GenerativeEdits, RandomAndMutateLeaveSettingsTheHostChangedAlone)
{
    // Host moves that no block has pulled yet: accent amount, chain, direction and a pitch range
    // whose ends the host swapped. Neither edit may write them back.
    const auto setPlain = [this] (int index, float value)
    {
        // setValue takes the normalised 0..1 form and, unlike setValueNotifyingHost, does not tell
        // listeners, so the model stays behind until the next pull. The cast requires that the
        // parameters used here are ranged ones.
        auto& parameter = *static_cast<juce::RangedAudioParameter*> (processor.getParameters()[index]);
        parameter.setValue (parameter.convertTo0to1 (value));
    };

    const auto plain = [this] (int index)
    {
        auto& parameter = *static_cast<juce::RangedAudioParameter*> (processor.getParameters()[index]);
        return parameter.convertFrom0to1 (parameter.getValue());
    };

    using namespace ParameterIndex;

    for (const auto edit : { &StageSequencerAudioProcessor::randomizePitches, &StageSequencerAudioProcessor::mutatePattern })
    {
        processor.resetAll();
        setPlain (accentAmount, 50.0f);
        setPlain (chainOn, 1.0f);
        setPlain (direction, 2.0f);
        setPlain (pitchRangeLow, 70.0f);
        setPlain (pitchRangeHigh, 50.0f);

        processor.seedRandom (5);
        (processor.*edit)();

        EXPECT_EQ (plain (accentAmount), 50.0f);
        EXPECT_EQ (plain (chainOn), 1.0f);
        EXPECT_EQ (plain (direction), 2.0f);
        // The ends stay swapped in the parameters; the pull below puts them in order, turning 70
        // and 50 into 50..70 in the model.
        EXPECT_EQ (plain (pitchRangeLow), 70.0f);
        EXPECT_EQ (plain (pitchRangeHigh), 50.0f);

        processor.pullParametersIntoModel();
        EXPECT_EQ (model.accentAmount.load(), 50);
        EXPECT_TRUE (model.memoryChainEnabled.load());
        EXPECT_EQ (model.direction.load(), 2);
        EXPECT_EQ (model.pitchRangeLow.load(), 50);
        EXPECT_EQ (model.pitchRangeHigh.load(), 70);
    }
}

TEST_F (GenerativeEdits, RandomAndMutatePushTheStagesSoTheNextBlockKeepsThem)
{
    processor.setGlobalValue (2, 6);

    for (int seed = 1; seed <= 20; ++seed)
    {
        processor.seedRandom (seed);
        processor.randomizePitches();
        processor.mutatePattern();
        const auto edited = model.capturePattern();

        processor.pullParametersIntoModel();
        const auto pulled = model.capturePattern();

        for (int s = 0; s < 8; ++s)
        {
            EXPECT_EQ (pulled.pitch[s], edited.pitch[s]) << seed << ' ' << s;
            EXPECT_NEAR (pulled.probability[s], edited.probability[s], 0.0051f) << seed << ' ' << s;
        }
    }
}

TEST_F (GenerativeEdits, MutateWithScaleQuantizeOnChoosesPitchesThatAreInScaleAboveTheRoot)
{
    setScale (2, 1);   // D major
    setRange (40, 80);
    setPitches (60);
    std::set<int> seen;

    for (int seed = 1; seed <= 200; ++seed)
    {
        const auto before = model.capturePattern();
        processor.seedRandom (seed);
        processor.mutatePattern();

        for (int s = 0; s < 8; ++s)
        {
            const int pitch = model.pitch[s];

            if (pitch == before.pitch[s])
                continue;

            EXPECT_EQ (processor.quantizeToScale (pitch + 2), pitch + 2) << seed << ' ' << pitch;
            EXPECT_GE (pitch, 40);
            EXPECT_LE (pitch, 80);
            seen.insert (pitch);
        }
    }

    EXPECT_GT (seen.size(), 10u);
}

TEST_F (GenerativeEdits, ResetAllClearsTheAccumulatorsAndTheTransposeStepAndRestartsTheWalk)
{
    test::TestHost host;
    auto& p = host.processor;
    test::setUpBusyPattern (p);
    const auto& playback = p.getPlaybackState();
    host.play (130000);   // into the second step of the four-step, "1/4" transpose sequence

    // Stage 0 is also what the reset leaves, so play goes on a block at a time until another stage
    // is reached. This relies on the busy pattern moving on from stage 0.
    while (playback.playingStage.load() == 0)
        host.play (host.blockSize);

    const auto anyCounterSet = [&]
    {
        return std::any_of (std::begin (playback.accentCounters), std::end (playback.accentCounters),
                            [] (const auto& c) { return c.load() != 0; });
    };

    // These four must hold first, or the checks after the reset could pass without it having done
    // anything.
    ASSERT_TRUE (anyCounterSet());
    ASSERT_NE (playback.playingTransposeStep.load(), 0);
    ASSERT_NE (playback.playingStage.load(), 0);
    ASSERT_TRUE (playback.hasLastPulse.load());

    p.resetAll();

    EXPECT_FALSE (anyCounterSet());
    EXPECT_EQ (playback.playingTransposeStep.load(), 0);
    EXPECT_EQ (playback.playingStage.load(), 0);
    EXPECT_FALSE (playback.hasLastPulse.load());
    EXPECT_EQ (playback.walkerPosition.load(), 0);
}

TEST_F (GenerativeEdits, BulkEditsStickWhileTheParametersArePulled)
{
    // The last edit is a state load whose values are fully known; before it, every bulk edit
    // races a thread that keeps pulling the parameters, as the audio thread does.
    StageSequencerAudioProcessor source;
    // Pitches run from 30 to 93, probabilities from 0 to 0.7 and transpose steps from -7 to 7,
    // with the toggle on stage 3 alone, so a value left over or put on the wrong stage shows.
    for (int s = 0; s < 8; ++s)
    {
        source.setStageValue (s, 0, 30 + 9 * s);
        source.setStageValue (s, 2, 0.1 * s);
        source.setStageToggle (s, 4, s == 3);
        source.setTransposeStep (s, 2 * s - 7);
    }
    source.setGlobalValue (2, 6);
    source.setGlobalValue (8, 20);
    source.setGlobalValue (9, 110);
    const auto finalState = saveState (source);
    const auto expected = source.getModel().capture();

    std::atomic<bool> running { true };
    std::thread puller ([&]
    {
        while (running)
            processor.pullParametersIntoModel();
    });

    for (int i = 0; i < 300; ++i)
    {
        processor.seedRandom (i);
        processor.randomizePitches();
        processor.mutatePattern();
        processor.resetAll();
        // Each round ends with the same load, so whatever the race did to the edits before it,
        // these values have to win.
        loadState (processor, finalState);
    }

    running = false;
    puller.join();
    // One more pull with the thread gone makes any old parameter value that survived the last load
    // show up in the model.
    processor.pullParametersIntoModel();

    const auto values = model.capture();
    EXPECT_TRUE (values.pattern == expected.pattern);
    EXPECT_TRUE (std::equal (std::begin (values.globals.transposeSteps), std::end (values.globals.transposeSteps),
                             std::begin (expected.globals.transposeSteps)));
    EXPECT_EQ (values.globals.pitchRangeLow, 20);
    EXPECT_EQ (values.globals.pitchRangeHigh, 110);
}
} // namespace
} // namespace quorva

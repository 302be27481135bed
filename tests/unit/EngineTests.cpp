#include "support/TestHost.h"

#include <gtest/gtest.h>

#include <map>

using namespace quorva;
using namespace quorva::test;

namespace
{
constexpr int pulseSamples = 6000; // "1/16" at 120 bpm and 48 kHz

std::vector<juce::int64> samplesOf (const std::vector<Event>& events)
{
    std::vector<juce::int64> samples;
    for (const auto& e : events)
        samples.push_back (e.sample);
    return samples;
}

std::vector<int> notesOf (const std::vector<Event>& events)
{
    std::vector<int> notes;
    for (const auto& e : events)
        notes.push_back (e.note());
    return notes;
}

std::vector<Event> noteOns (const std::vector<Event>& e)   { return eventsOfKind (e, &Event::isNoteOn); }
std::vector<Event> noteOffs (const std::vector<Event>& e)  { return eventsOfKind (e, &Event::isNoteOff); }
std::vector<Event> bends (const std::vector<Event>& e)     { return eventsOfKind (e, &Event::isPitchBend); }

struct EngineTest : ::testing::Test
{
    TestHost host;
    StageSequencerAudioProcessor& p = host.processor;

    void setLength (int length)             { p.setGlobalValue (2, length); }
    void setPitch (int stage, int pitch)    { p.setStageValue (stage, 0, pitch); }
};
} // namespace

TEST_F (EngineTest, DefaultPatternPlaysSixteenthsWithThreeQuarterGates)
{
    const auto events = host.play (8 * 24000);
    const auto ons = noteOns (events);
    const auto offs = noteOffs (events);

    ASSERT_EQ (ons.size(), 32u);
    ASSERT_EQ (offs.size(), 32u);

    for (size_t i = 0; i < ons.size(); ++i)
    {
        EXPECT_EQ (ons[i].sample, (juce::int64) i * pulseSamples);
        EXPECT_EQ (ons[i].note(), 60);
        EXPECT_EQ (ons[i].message.getVelocity(), 100);
        EXPECT_EQ (ons[i].message.getChannel(), 1);
        EXPECT_EQ (offs[i].sample, ons[i].sample + 4500);
    }

    // Each trigger sends a centre bend right before its note-on.
    EXPECT_TRUE (events[0].isPitchBend());
    EXPECT_EQ (events[0].bend(), 8192);
    EXPECT_TRUE (events[1].isNoteOn());
    EXPECT_EQ (bends (events).size(), 32u);
}

TEST_F (EngineTest, BoundaryInsideTheFirstBlockTriggersAtItsSample)
{
    host.playHead.ppq = 0.49;
    const auto events = host.processBlock (512);
    const auto ons = noteOns (events);
    ASSERT_EQ (ons.size(), 1u);
    EXPECT_EQ (ons[0].sample, 240);
    EXPECT_EQ (p.getPlaybackState().playingStage.load(), 2);
}

TEST_F (EngineTest, PlaybackStartedInsideAPulseWaitsForTheNextBoundary)
{
    host.playHead.ppq = 0.3;
    const auto ons = noteOns (host.play (pulseSamples));
    ASSERT_EQ (ons.size(), 1u);
    EXPECT_EQ (ons[0].sample, 4800);
}

TEST_F (EngineTest, PreRollCountsNegativePulsesAndPulseMinusOneTriggers)
{
    host.playHead.ppq = -0.26;
    const auto events = host.play (2 * pulseSamples);
    const auto ons = noteOns (events);
    ASSERT_EQ (ons.size(), 2u);
    EXPECT_EQ (ons[0].sample, 240);
    EXPECT_EQ (ons[1].sample, 240 + pulseSamples);
}

TEST_F (EngineTest, StageWalkFollowsDirectionAndSkips)
{
    struct Case { int direction; std::vector<int> skipped; std::vector<int> stages; };
    const Case cases[] {
        { 0, {}, { 0, 0, 1, 2, 2, 2, 0, 0 } },
        { 1, {}, { 2, 2, 2, 1, 0, 0, 2, 2 } },
        { 2, {}, { 0, 0, 1, 2, 2, 2, 2, 2 } },
        { 0, { 2 }, { 0, 0, 1, 0, 0, 1, 0, 0 } },
    };

    for (const auto& c : cases)
    {
        TestHost h (48000.0, pulseSamples);
        auto& proc = h.processor;
        proc.setGlobalValue (2, 3);
        proc.setGlobalValue (0, c.direction);
        const int pulses[3] { 2, 1, 3 };
        for (int s = 0; s < 3; ++s)
            proc.setStageValue (s, 1, pulses[s]);
        for (int s : c.skipped)
            proc.setStageToggle (s, 4, true);

        std::vector<int> stages;
        for (int pulse = 0; pulse < 8; ++pulse)
        {
            h.play (pulseSamples);
            stages.push_back (proc.getPlaybackState().playingStage.load());
        }

        EXPECT_EQ (stages, c.stages) << "direction " << c.direction;
    }
}

TEST_F (EngineTest, RandomAndWalkerStayInsideTheCycle)
{
    for (int direction : { 3, 4 })
    {
        TestHost h (48000.0, pulseSamples, 7);
        h.processor.setGlobalValue (0, direction);
        h.processor.setGlobalValue (2, 5);
        int previous = 0;

        for (int pulse = 0; pulse < 200; ++pulse)
        {
            const auto ons = noteOns (h.play (pulseSamples));
            ASSERT_EQ (ons.size(), 1u);
            const int stage = h.processor.getPlaybackState().playingStage.load();
            ASSERT_GE (stage, 0);
            ASSERT_LT (stage, 5);

            if (direction == 4)
            {
                const int step = (stage - previous + 5) % 5;
                ASSERT_TRUE (step == 0 || step == 1 || step == 4) << previous << " -> " << stage;
            }

            previous = stage;
        }
    }
}

TEST_F (EngineTest, AllStagesSkippedPlaysNothing)
{
    setLength (1);
    p.setStageToggle (0, 4, true);
    EXPECT_TRUE (host.play (4 * pulseSamples).empty());
    EXPECT_EQ (p.getPlaybackState().playingStage.load(), -1);
}

TEST_F (EngineTest, OffStageKeepsItsTimeAndSendsOnlyACentreBend)
{
    setLength (2);
    p.setStageValue (0, 3, 1.0);
    p.setStageToggle (1, 0, false);
    const auto events = host.play (2 * pulseSamples);
    const auto atRest = [&]
    {
        std::vector<Event> e;
        for (const auto& ev : events)
            if (ev.sample == pulseSamples)
                e.push_back (ev);
        return e;
    }();

    ASSERT_EQ (atRest.size(), 2u);
    EXPECT_TRUE (atRest[0].isNoteOff());
    EXPECT_TRUE (atRest[1].isPitchBend());
    EXPECT_EQ (atRest[1].bend(), 8192);
    EXPECT_EQ (noteOns (events).size(), 1u);
}

TEST_F (EngineTest, RatchetRepeatsComeAtBlockResolution)
{
    p.setStageValue (0, 4, 3);
    setLength (1);
    const auto events = host.play (pulseSamples);
    EXPECT_EQ (samplesOf (noteOns (events)), (std::vector<juce::int64> { 0, 2048, 4096 }));
    EXPECT_EQ (samplesOf (noteOffs (events)), (std::vector<juce::int64> { 1500, 3548, 5596 }));
}

TEST_F (EngineTest, GateThatEndsOnABlockStartComesOneSampleLate)
{
    p.setStageValue (0, 3, 0.05);   // 300 samples
    host.playHead.ppq = -212.0 / 24000.0;
    const auto events = host.play (1024);
    ASSERT_EQ (samplesOf (noteOns (events)), (std::vector<juce::int64> { 212 }));
    EXPECT_EQ (samplesOf (noteOffs (events)), (std::vector<juce::int64> { 513 }));
}

TEST_F (EngineTest, SlideGlidesFromTheOldPitchBackToCentre)
{
    constexpr int eighth = 2 * pulseSamples;
    p.setGlobalValue (1, 0);   // "1/8"
    setLength (2);
    setPitch (1, 64);
    p.setStageToggle (1, 3, true);
    const auto events = host.play (2 * eighth);

    const auto ons = noteOns (events);
    ASSERT_EQ (ons.size(), 2u);
    EXPECT_EQ (ons[1].sample, eighth);

    std::vector<Event> glide;
    for (const auto& e : bends (events))
        if (e.sample >= eighth)
            glide.push_back (e);

    ASSERT_FALSE (glide.empty());
    EXPECT_EQ (glide[0].sample, eighth);
    EXPECT_EQ (glide[0].bend(), 5462);

    // The glide starts with the next block (12288) and lasts 5760 samples: twelve blocks of
    // eight bends, then the closing centre value on the last sample of the twelfth.
    const juce::int64 glideStart = 12288;
    std::vector<Event> running (glide.begin() + 1, glide.end());
    ASSERT_EQ (running.size(), 12u * 8u + 1u);
    EXPECT_EQ (running[0].sample, glideStart);
    EXPECT_EQ (running[0].bend(), 5462);
    EXPECT_EQ (running[1].sample, glideStart + 73);
    EXPECT_EQ (running[7].sample, glideStart + 511);

    for (size_t i = 1; i < running.size(); ++i)
        EXPECT_GE (running[i].bend(), running[i - 1].bend());

    EXPECT_EQ (running.back().sample, glideStart + 12 * 512 - 1);
    EXPECT_EQ (running.back().bend(), 8192);
}

TEST_F (EngineTest, SlideAfterARestStartsNoGlide)
{
    setLength (3);
    p.setStageToggle (1, 0, false);
    setPitch (2, 67);
    p.setStageToggle (2, 3, true);
    const auto events = host.play (3 * pulseSamples);
    for (const auto& e : bends (events))
        EXPECT_EQ (e.bend(), 8192);
}

TEST_F (EngineTest, TiedStageHoldsThePreviousNote)
{
    setLength (3);
    p.setStageToggle (1, 2, true);
    setPitch (2, 67);
    const auto events = host.play (3 * pulseSamples);
    const auto ons = noteOns (events);
    ASSERT_EQ (notesOf (ons), (std::vector<int> { 60, 67 }));
    EXPECT_EQ (ons[1].sample, 2 * pulseSamples);

    const auto offs = noteOffs (events);
    ASSERT_EQ (offs.size(), 2u);
    EXPECT_EQ (offs[0].note(), 60);
    EXPECT_EQ (offs[0].sample, 2 * pulseSamples);
}

TEST_F (EngineTest, ConditionCountsCyclesFromTheSongStart)
{
    setLength (2);
    p.setStageValue (0, 6, 1);   // "1:2"
    host.playHead.ppq = 4 * 0.25 * 2;   // start in cycle 4
    const auto ons = noteOns (host.play (8 * pulseSamples));
    // Cycles 4..7: stage 0 only in cycles 4 and 6, stage 1 always.
    EXPECT_EQ (samplesOf (ons), (std::vector<juce::int64> { 0, 6000, 18000, 24000, 30000, 42000 }));
}

TEST_F (EngineTest, AccumulatorCountsSemitonesOrScaleDegrees)
{
    setLength (1);
    p.setStageValue (0, 7, 3);
    p.setStageValue (0, 8, 4);
    EXPECT_EQ (notesOf (noteOns (host.play (6 * pulseSamples))), (std::vector<int> { 60, 63, 66, 69, 60, 63 }));

    TestHost scaled;
    auto& q = scaled.processor;
    q.setGlobalValue (2, 1);
    q.setGlobalValue (4, 1);
    q.setGlobalValue (5, 1);
    q.setGlobalValue (7, 1);
    q.setGlobalValue (6, 2);    // D major: the root lifts 60 to 62
    q.setStageValue (0, 7, 1);
    EXPECT_EQ (notesOf (noteOns (scaled.play (5 * pulseSamples))), (std::vector<int> { 62, 64, 66, 67, 62 }));
}

TEST_F (EngineTest, RatchetRepeatsDoNotAdvanceTheAccumulator)
{
    setLength (1);
    p.setStageValue (0, 4, 2);
    p.setStageValue (0, 7, 1);
    EXPECT_EQ (notesOf (noteOns (host.play (2 * pulseSamples))), (std::vector<int> { 60, 61, 61, 62 }));
}

TEST_F (EngineTest, AccentAddsToVelocityAndClamps)
{
    p.setStageValue (0, 5, 120);
    p.setStageToggle (0, 1, true);
    const auto ons = noteOns (host.play (2 * pulseSamples));
    EXPECT_EQ (ons[0].message.getVelocity(), 127);
    EXPECT_EQ (ons[1].message.getVelocity(), 100);
}

TEST_F (EngineTest, TransposeFollowsTheSongPosition)
{
    p.setGlobalValue (11, 0);
    p.setGlobalValue (10, 4);
    const int steps[4] { 0, 5, 7, 12 };
    for (int i = 0; i < 4; ++i)
        p.setTransposeStep (i, steps[i]);

    std::vector<int> firstOfEachQuarter;
    const auto ons = noteOns (host.play (5 * 24000));
    for (size_t i = 0; i < ons.size(); i += 4)
        firstOfEachQuarter.push_back (ons[i].note());

    EXPECT_EQ (firstOfEachQuarter, (std::vector<int> { 60, 65, 67, 72, 60 }));

    host.playHead.ppq = -0.5;
    p.setGlobalValue (10, 8);
    p.setTransposeStep (7, -3);
    EXPECT_EQ (noteOns (host.play (pulseSamples))[0].note(), 57);
    EXPECT_EQ (p.getPlaybackState().playingTransposeStep.load(), 7);
}

TEST_F (EngineTest, ProbabilityZeroIsSilent)
{
    p.setStageValue (0, 2, 0.0);
    setLength (1);
    EXPECT_TRUE (noteOns (host.play (64 * pulseSamples)).empty());
}

TEST_F (EngineTest, StoppedTransportEndsTheNoteAndCentresEveryBlock)
{
    host.play (1000);
    host.playHead.playing = false;
    const auto first = host.processBlock (512);
    ASSERT_EQ (first.size(), 2u);
    EXPECT_TRUE (first[0].isNoteOff());
    EXPECT_EQ (first[0].sample, 0);
    EXPECT_TRUE (first[1].isPitchBend());
    EXPECT_EQ (first[1].bend(), 8192);

    const auto second = host.processBlock (512);
    ASSERT_EQ (second.size(), 1u);
    EXPECT_TRUE (second[0].isPitchBend());
    EXPECT_EQ (p.getPlaybackState().playingStage.load(), 0);
}

TEST_F (EngineTest, MissingTransportInformationSendsNothingAndKeepsTheNote)
{
    host.play (1000);
    const auto offAt = [&] (std::function<void()> breakTransport)
    {
        breakTransport();
        EXPECT_TRUE (host.processBlock (4096).empty());
        host.playHead = ScriptedPlayHead();
        host.processor.setPlayHead (&host.playHead);
        host.playHead.ppq = 1000.0 / 24000.0 + 4096.0 / 24000.0;
    };

    offAt ([&] { host.playHead.hasPosition = false; });
    offAt ([&] { host.playHead.ppq.reset(); });
    offAt ([&] { host.processor.setPlayHead (nullptr); });
    EXPECT_EQ (p.getPlaybackState().soundingNote.load(), 60);
}

TEST_F (EngineTest, MissingTempoMeansOneHundredTwenty)
{
    host.playHead.bpm.reset();
    host.playHead.ppq = 0.49;
    EXPECT_EQ (noteOns (host.processBlock (512))[0].sample, 240);

    host.playHead.bpm = -5.0;
    host.playHead.ppq = 0.74;
    EXPECT_EQ (noteOns (host.processBlock (512))[0].sample, 240);
}

TEST_F (EngineTest, IncomingMidiPassesThrough)
{
    juce::MidiBuffer incoming;
    incoming.addEvent (juce::MidiMessage::controllerEvent (3, 7, 99), 17);
    host.playHead.ppq = 0.1;
    const auto events = host.processBlock (512, incoming);
    ASSERT_EQ (events.size(), 1u);
    EXPECT_EQ (events[0].sample, 17);
    EXPECT_TRUE (events[0].message.isController());
}

TEST_F (EngineTest, ResetsEndTheNoteTheyForget)
{
    host.play (1000);
    p.prepareToPlay (48000.0, 512);
    EXPECT_EQ (p.getPlaybackState().soundingNote.load(), -1);

    host.playHead.playing = false;
    const auto events = host.processBlock (512);
    ASSERT_EQ (events.size(), 2u);
    EXPECT_TRUE (events[0].isNoteOff());
    EXPECT_EQ (events[0].note(), 60);
    EXPECT_TRUE (events[1].isPitchBend());
}

TEST_F (EngineTest, RestartDuringAGlideAlsoCentresTheBend)
{
    setLength (2);
    setPitch (1, 64);
    p.setStageToggle (1, 3, true);
    host.play (pulseSamples + 1024);
    ASSERT_TRUE (p.getPlaybackState().glideActive.load());

    p.applyPattern (p.capturePattern(), true);
    host.playHead.ppq = 10.1;
    const auto events = host.processBlock (512);
    ASSERT_EQ (events.size(), 2u);
    EXPECT_TRUE (events[0].isNoteOff());
    EXPECT_EQ (events[0].note(), 64);
    EXPECT_TRUE (events[1].isPitchBend());
    EXPECT_EQ (events[1].bend(), 8192);
}

TEST_F (EngineTest, EveryNoteOnGetsExactlyOneNoteOff)
{
    // A busy pattern pushed around by resets, jumps, tempo changes and stops.
    juce::Random chaos (42);
    setLength (8);
    for (int s = 0; s < 8; ++s)
    {
        setPitch (s, 48 + s * 3);
        p.setStageValue (s, 4, 1 + s % 4);
        p.setStageValue (s, 1, 1 + s % 3);
        p.setStageValue (s, 3, 0.3 + 0.1 * s);
        p.setStageToggle (s, 2, s % 3 == 1);
        p.setStageToggle (s, 3, s % 2 == 0);
    }
    p.setGlobalValue (1, 6);

    std::map<int, int> sounding;
    const auto account = [&] (const std::vector<Event>& events)
    {
        for (const auto& e : events)
        {
            if (e.isNoteOn())
                ASSERT_EQ (sounding[e.note()]++, 0) << "note-on while sounding " << e.note();
            else if (e.isNoteOff())
                ASSERT_EQ (sounding[e.note()]--, 1) << "note-off without a note-on " << e.note();
        }
    };

    for (int round = 0; round < 400; ++round)
    {
        const int action = chaos.nextInt (10);
        if (action == 0) p.prepareToPlay (48000.0, 512);
        if (action == 1) p.applyPattern (p.capturePattern(), true);
        if (action == 2) host.playHead.ppq = chaos.nextDouble() * 16.0 - 2.0;
        if (action == 3) host.playHead.bpm = 60.0 + chaos.nextInt (200);
        if (action == 4) host.playHead.playing = ! host.playHead.playing;
        p.setGlobalValue (0, chaos.nextInt (5));
        account (host.play (1 + chaos.nextInt (3000)));
    }

    host.playHead.playing = false;
    account (host.processBlock (64));

    for (const auto& [note, count] : sounding)
        EXPECT_EQ (count, 0) << note;
}

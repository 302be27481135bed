/*
 * Runs the stage sequencer's audio processor under a simulated host and checks the MIDI it sends,
 * sample by sample. A typical test sets pattern values by index, puts the play head at a song
 * position in quarter notes, renders some samples and compares the filtered events with
 * hand-computed positions. The host object carries the transport from one render to the next, so
 * the order of calls inside a test matters, while each test starts with a fresh host. Tests that
 * need another sample rate or block size, or a clean start per case, build their own host.
 */
#include "processor/ClockMath.h"
#include "support/BusyPattern.h"
#include "support/TestHost.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>
#include <tuple>

using namespace quorva;
using namespace quorva::test;

namespace
{
// One quarter note lasts 48000 * 60 / 120 = 24000 samples, and a sixteenth is a quarter of that.
constexpr int pulseSamples = 6000; // "1/16" at 120 bpm and 48 kHz

// Positions count from the start of the render call that returned the events, not from the song
// start: a note-off due at 4500 shows up as 3500 when 1000 samples were played by an earlier call.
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

// These filters keep the order of the events but drop what lies between them, so a test that cares
// how a note-off, a bend and a note-on follow each other has to index the unfiltered list.
std::vector<Event> noteOns (const std::vector<Event>& e)   { return eventsOfKind (e, &Event::isNoteOn); }
std::vector<Event> noteOffs (const std::vector<Event>& e)  { return eventsOfKind (e, &Event::isNoteOff); }
std::vector<Event> bends (const std::vector<Event>& e)     { return eventsOfKind (e, &Event::isPitchBend); }

// GoogleTest builds a new fixture for each test, so pattern edits and transport changes made
// through these members do not leak into the next one.
struct EngineTest : ::testing::Test
{
    TestHost host;
    // Bound to a part of the host above. Members are initialised in declaration order, so the host
    // has to stay declared first.
    StageSequencerAudioProcessor& p = host.processor;

    void setLength (int length)             { p.setGlobalValue (2, length); }
    void setPitch (int stage, int pitch)    { p.setStageValue (stage, 0, pitch); }

    /** Five stages with pitches 60..64, so that each note names its stage. */
    void fiveStagesNamedByPitch (int direction, int ratchet)
    {
        // Global value 0 picks the direction. The tests use 0 to 4, where 3 is the random choice
        // and 4 the walker.
        p.setGlobalValue (0, direction);
        setLength (5);
        for (int s = 0; s < 5; ++s)
        {
            setPitch (s, 60 + s);
            p.setStageValue (s, 4, ratchet);
        }
    }
};
} // namespace

TEST_F (EngineTest, DefaultPatternPlaysSixteenthsWithThreeQuarterGates)
{
    // Eight quarters hold 192000 / 6000 = 32 pulses. The last one starts at 186000 and its gate
    // ends at 190500, so the final note-off still falls inside the render.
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
    // Pitch bend is a 14-bit value from 0 to 16383, and 8192 is its centre, meaning no bend.
    EXPECT_EQ (events[0].bend(), 8192);
    EXPECT_TRUE (events[1].isNoteOn());
    EXPECT_EQ (bends (events).size(), 32u);
}

TEST_F (EngineTest, BoundaryInsideTheFirstBlockTriggersAtItsSample)
{
    // The next sixteenth boundary is at 0.5, so it lies 0.01 quarters or 240 samples into the
    // block. It is pulse 2 of the song, and with one pulse per stage that makes stage 2 the first
    // to play: the stage comes from the song position, not from the moment playback starts.
    host.playHead.ppq = 0.49;
    const auto events = host.processBlock (512);
    const auto ons = noteOns (events);
    ASSERT_EQ (ons.size(), 1u);
    EXPECT_EQ (ons[0].sample, 240);
    EXPECT_EQ (p.getPlaybackState().playingStage.load(), 2);
}

TEST_F (EngineTest, PlaybackStartedInsideAPulseWaitsForTheNextBoundary)
{
    // Pulse 1 began at 0.25 and is already running. The next boundary is 0.5, which is 0.2
    // quarters or 4800 samples away, and no late note is sent for the pulse that was missed.
    host.playHead.ppq = 0.3;
    const auto ons = noteOns (host.play (pulseSamples));
    ASSERT_EQ (ons.size(), 1u);
    EXPECT_EQ (ons[0].sample, 4800);
}

TEST_F (EngineTest, PreRollCountsNegativePulsesAndPulseMinusOneTriggers)
{
    // The boundary at -0.25 is 0.01 quarters ahead, giving sample 240, and the one at the song
    // start follows a pulse later at 6240. Rounding negative positions towards zero would lose the
    // first of them.
    host.playHead.ppq = -0.26;
    const auto events = host.play (2 * pulseSamples);
    const auto ons = noteOns (events);
    ASSERT_EQ (ons.size(), 2u);
    EXPECT_EQ (ons[0].sample, 240);
    EXPECT_EQ (ons[1].sample, 240 + pulseSamples);
}

TEST_F (EngineTest, StageWalkFollowsDirectionAndSkips)
{
    // Stages 0, 1 and 2 last 2, 1 and 3 pulses, so a forward cycle takes six pulses. Direction 2
    // plays the last stage again at the turn, which is why stage 2 goes on after its third pulse.
    // In the last row the skipped stage takes up no time, so the cycle shrinks to three pulses.
    struct Case { int direction; std::vector<int> skipped; std::vector<int> stages; };
    const Case cases[] {
        { 0, {}, { 0, 0, 1, 2, 2, 2, 0, 0 } },
        { 1, {}, { 2, 2, 2, 1, 0, 0, 2, 2 } },
        { 2, {}, { 0, 0, 1, 2, 2, 2, 2, 2 } },
        { 0, { 2 }, { 0, 0, 1, 0, 0, 1, 0, 0 } },
    };

    for (const auto& c : cases)
    {
        // The block is exactly one pulse long, so the playing stage read after each render belongs
        // to the pulse just played.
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

TEST_F (EngineTest, RandomKeepsARatchetGroupOnOneStageAndReachesEveryStage)
{
    fiveStagesNamedByPitch (3, 3);
    // Integer division sorts the repeats by pulse: with ratchet 3 they start 0, 2000 and 4000
    // samples into it and all share one key. A set with a single note then proves that the stage
    // was not drawn again between repeats.
    std::map<juce::int64, std::set<int>> notesPerPulse;
    for (const auto& on : noteOns (host.play (300 * pulseSamples)))
        notesPerPulse[on.sample / pulseSamples].insert (on.note());

    ASSERT_EQ (notesPerPulse.size(), 300u);
    std::set<int> reached;
    for (const auto& [pulse, notes] : notesPerPulse)
    {
        EXPECT_EQ (notes.size(), 1u) << "pulse " << pulse;
        reached.insert (notes.begin(), notes.end());
    }

    // With 300 draws over five stages, a stage that never turns up points to a broken choice
    // rather than bad luck.
    EXPECT_EQ (reached, (std::set<int> { 60, 61, 62, 63, 64 }));
}

TEST_F (EngineTest, WalkerStepsOneStageBackOrAheadOrStays)
{
    fiveStagesNamedByPitch (4, 1);
    std::map<int, int> stepCounts;
    // The first trigger already takes a step from this position, so its note is counted like the
    // others.
    int previous = 0;   // the walk starts from position 0
    for (const auto& on : noteOns (host.play (300 * pulseSamples)))
    {
        // Folds the move between stages into -2..2 on a ring of five. Going from 4 to 0 gives (-4
        // + 7) % 5 - 2 = 1, a step ahead, and from 0 to 4 gives (4 + 7) % 5 - 2 = -1. Adding 7
        // keeps the left side of % positive, since in C++ a negative one would give a negative
        // remainder.
        stepCounts[(on.note() - 60 - previous + 7) % 5 - 2]++;
        previous = on.note() - 60;
    }

    // Has to come before the lookups below, because operator[] on a map inserts a missing key and
    // would raise the size to three by itself.
    EXPECT_EQ (stepCounts.size(), 3u);
    EXPECT_GT (stepCounts[-1], 50);
    EXPECT_GT (stepCounts[0], 50);
    EXPECT_GT (stepCounts[1], 50);
}

TEST_F (EngineTest, NotesDoNotDependOnTheBlockSize)
{
    using Note = std::tuple<juce::int64, bool, int, int>;
    // Builds a new host for each block size so that all renders start from the same state, then
    // reduces the output to values that can be compared with ==.
    const auto render = [] (int blockSize)
    {
        TestHost h (44100.0, blockSize);
        h.playHead.bpm = 171.0;
        setUpBusyPattern (h.processor);
        h.processor.setStageToggle (3, 2, true);

        // Bends are left out on purpose: a glide starts with the block after its trigger and
        // spreads its steps over each block, so their positions do depend on the block size.
        std::vector<Note> notes;
        for (const auto& e : h.play (4 * 44100))
            if (e.isNoteOn() || e.isNoteOff())
                notes.emplace_back (e.sample, e.isNoteOn(), e.note(), e.message.getVelocity());
        return notes;
    };

    // Blocks of one sample hold at most one trigger point each.
    const auto reference = render (1);
    // Guards against a comparison of empty or nearly empty lists, which would pass without testing
    // much.
    ASSERT_GT (reference.size(), 400u);

    for (const int blockSize : { 7, 64, 333, 512, 4096, 8192 })
        EXPECT_EQ (render (blockSize), reference) << "blocks of " << blockSize;
}

TEST_F (EngineTest, AnAbsurdTempoPlaysABoundedNumberOfNotesPerBlock)
{
    // Pulses far shorter than a sample: one trigger point per sample at most, and a bounded
    // number per block.
    TestHost h (48000.0, 65536);
    // A quarter lasts 48000 * 60 / 1.0e7 = 0.288 samples here, so many pulse boundaries fall on
    // the same sample.
    h.playHead.bpm = 1.0e7;
    h.processor.setGlobalValue (1, 7);
    const auto ons = noteOns (h.processBlock (65536));
    // The block has 65536 samples, so the limit per block, not the limit of one trigger per
    // sample, is what decides this count.
    EXPECT_EQ (ons.size(), 4096u);
    for (size_t i = 1; i < ons.size(); ++i)
        ASSERT_GT (ons[i].sample, ons[i - 1].sample);
}

TEST_F (EngineTest, AllStagesSkippedPlaysNothing)
{
    // Length 1 with its only stage skipped leaves the walk nowhere to go. The result is no events
    // at all, not even a centre bend, and a playing stage of -1.
    setLength (1);
    p.setStageToggle (0, 4, true);
    EXPECT_TRUE (host.play (4 * pulseSamples).empty());
    EXPECT_EQ (p.getPlaybackState().playingStage.load(), -1);
}

TEST_F (EngineTest, OffStageKeepsItsTimeAndSendsOnlyACentreBend)
{
    setLength (2);
    // A full gate puts the note-off of stage 0 exactly on the boundary where stage 1 begins, so
    // the order of the two events at sample 6000 can be checked: the old note ends before the bend
    // is centred.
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

TEST_F (EngineTest, RatchetRepeatsAndGatesEndAtTheirOwnSamples)
{
    // One stage is played from a chosen start for a chosen length. Note-ons are rounded to the
    // nearest sample with halves going up, so a repeat at 1837.5 lands on 1838. The gate is
    // rounded by itself and added to the rounded note-on: 0.5 * 1837.5 = 918.75 becomes 919, and
    // 1838 + 919 gives 2757, where rounding the exact sum 2756.25 would give 2756.
    struct Case
    {
        const char* what;
        double sampleRate;
        int rate, ratchet;
        double gate;
        int blockSize;
        // A negative start is pre-roll. Starting at -212 puts the first trigger at sample 212, and
        // a gate of 0.05 * 6000 = 300 samples then ends at 512, the first sample of the next
        // block.
        juce::int64 start, length;
        std::vector<juce::int64> ons, offs;
    };

    // The lengths end before the next pulse starts, so its note-on stays out of the expected
    // lists. At 44.1 kHz a sixteenth is 5512.5 samples and the next trigger would round to 5513,
    // just outside a render of 5512.
    const Case cases[] {
        { "ratchet 3", 48000.0, 1, 3, 0.75, 512, 0, 6000, { 0, 2000, 4000 }, { 1500, 3500, 5500 } },
        { "repeats and note-offs on block starts", 48000.0, 1, 3, 0.75, 500, 0, 6000, { 0, 2000, 4000 }, { 1500, 3500, 5500 } },
        { "ratchet 4, 1378.125 samples apart", 44100.0, 1, 4, 0.75, 512, 0, 5512, { 0, 1378, 2756, 4134 }, { 1034, 2412, 3790, 5168 } },
        { "a repeat half-way between samples", 44100.0, 1, 3, 0.5, 64, 0, 5512, { 0, 1838, 3675 }, { 919, 2757, 4594 } },
        { "repeats shorter than the block", 48000.0, 7, 4, 0.5, 4096, 0, 4000,
          { 0, 500, 1000, 1500, 2000, 2500, 3000, 3500 }, { 250, 750, 1250, 1750, 2250, 2750, 3250, 3750 } },
        { "a gate counted down over blocks", 48000.0, 1, 1, 0.75, 500, 0, 6000, { 0 }, { 4500 } },
        { "a gate ending on the next block start", 48000.0, 1, 1, 0.05, 512, -212, 1024, { 212 }, { 512 } },
        { "8268.75 samples round up", 44100.0, 0, 1, 0.75, 512, 0, 11025, { 0 }, { 8269 } },
    };

    for (const auto& c : cases)
    {
        TestHost h (c.sampleRate, c.blockSize);
        h.processor.setGlobalValue (1, c.rate);
        h.processor.setGlobalValue (2, 1);
        h.processor.setStageValue (0, 4, c.ratchet);
        h.processor.setStageValue (0, 3, c.gate);
        h.playHead.ppq = (double) c.start / h.samplesPerQuarter();

        const auto events = h.play (c.length);
        EXPECT_EQ (samplesOf (noteOns (events)), c.ons) << c.what;
        EXPECT_EQ (samplesOf (noteOffs (events)), c.offs) << c.what;
    }
}

TEST_F (EngineTest, EveryPulseBoundaryInALongBlockTriggers)
{
    // The pulse lengths are mostly fractional, and the blocks hold from one boundary to several
    // hundred: 65536 / 240.24 is about 272.
    struct Case { double sampleRate, bpm; int rate, blockSize, pulses; };
    const Case cases[] {
        { 22050.0, 120.0, 1, 4096, 16 },     // 2756.25 samples per pulse
        { 48000.0, 120.0, 7, 4096, 48 },     // "1/32T": 2000
        { 48000.0, 999.0, 7, 65536, 800 },   // 240.24
        { 44100.0, 133.0, 1, 2048, 40 },
    };

    for (const auto& c : cases)
    {
        TestHost h (c.sampleRate, c.blockSize);
        h.playHead.bpm = c.bpm;
        h.processor.setGlobalValue (1, c.rate);
        // Hides the constant of the same name on purpose of this test's own tempo and rate, and is
        // a double because the fraction matters.
        const double pulseSamples = h.samplesPerQuarter() * rateToQuarterNotes (c.rate);
        // Ends the render right before the boundary that follows the last expected one. In the
        // first row 16 * 2756.25 = 44100, and samples 0 to 44099 leave out the trigger at 44100.
        const auto length = (juce::int64) std::ceil (c.pulses * pulseSamples - 0.5);

        const auto ons = noteOns (h.play (length));
        ASSERT_EQ (ons.size(), (size_t) c.pulses) << c.sampleRate << " Hz, blocks of " << c.blockSize;

        // Each position is worked out from k directly, so rounding errors must not add up. At
        // 2756.25 samples per pulse, k = 1 gives 2756 and k = 2 gives 5512.5, which rounds up to
        // 5513.
        for (int k = 0; k < c.pulses; ++k)
            EXPECT_EQ (ons[(size_t) k].sample, (juce::int64) std::floor (k * pulseSamples + 0.5)) << k;
    }
}

TEST_F (EngineTest, SlideGlidesFromTheOldPitchBackToCentreOverTwelveBlocks)
{
    constexpr int eighth = 2 * pulseSamples;

    // The glide starts with the block after the trigger and lasts 5760 samples.
    struct Case { int blockSize; juce::int64 glideStart; };
    // The trigger at 12000 lies inside the 512-sample block from 11776 to 12287, so the glide
    // begins at 12288. With blocks of 480, sample 12000 is itself a block start, and the glide
    // still waits for the next block at 12480.
    for (const auto c : { Case { 512, 12288 }, Case { 480, 12480 } })
    {
        TestHost h (48000.0, c.blockSize);
        h.processor.setGlobalValue (1, 0);   // "1/8"
        h.processor.setGlobalValue (2, 2);
        h.processor.setStageValue (1, 0, 64);
        h.processor.setStageToggle (1, 3, true);
        const auto events = h.play (2 * eighth);

        const auto ons = noteOns (events);
        ASSERT_EQ (ons.size(), 2u);
        EXPECT_EQ (ons[1].sample, eighth);

        std::vector<Event> glide;
        for (const auto& e : bends (events))
            if (e.sample >= eighth)
                glide.push_back (e);

        ASSERT_FALSE (glide.empty());
        EXPECT_EQ (glide[0].sample, eighth);
        // The stage slides up from 60 to 64, so its note starts bent below centre to sound at the
        // old pitch.
        EXPECT_EQ (glide[0].bend(), 5462);

        // Twelve blocks of eight bends spread over each block, following the progress at their
        // own sample, then the closing centre value on the last sample of the twelfth.
        std::vector<Event> running (glide.begin() + 1, glide.end());
        ASSERT_EQ (running.size(), 12u * 8u + 1u) << c.blockSize;

        for (size_t i = 0; i + 1 < running.size(); ++i)
        {
            const auto block = (juce::int64) i / 8;
            const auto k = (juce::int64) i % 8;
            // Spreads eight bends from the first to the last sample of a block. For 512 samples
            // the offsets are 0, 73, 146 and so on up to 511, so the closing centre value shares
            // its sample with the eighth bend of the last block.
            const auto offset = k * (c.blockSize - 1) / 7;
            const auto elapsed = block * c.blockSize + offset;
            EXPECT_EQ (running[i].sample, c.glideStart + elapsed);
            // Twelve blocks of 512 are 6144 samples, longer than the 5760 of the glide, so
            // progress is held at 1 for the rest. Blocks of 480 fit exactly.
            const auto progress = (double) std::min<juce::int64> (elapsed, 5760) / 5760.0;
            // For blocks of 512, i = 40 is the start of the sixth block: elapsed is 2560, progress
            // 0.444, and 2730 * 0.444 + 5462 = 6675.33 gives a bend of 6675.
            EXPECT_EQ (running[i].bend(), (int) std::floor ((8192 - 5462) * progress + 5462 + 0.5)) << i;
        }

        EXPECT_EQ (running.back().sample, c.glideStart + 12 * c.blockSize - 1);
        EXPECT_EQ (running.back().bend(), 8192);
    }
}

TEST_F (EngineTest, SlideToTheSamePitchStartsNoGlide)
{
    setLength (2);
    p.setStageToggle (1, 3, true);
    const auto events = host.play (4 * pulseSamples);
    // Four triggers send one centre bend each. A glide over zero semitones would show up as extra
    // bends.
    EXPECT_EQ (bends (events).size(), 4u);
    for (const auto& e : bends (events))
        EXPECT_EQ (e.bend(), 8192);
}

TEST_F (EngineTest, SlideAfterARestStartsNoGlide)
{
    setLength (3);
    // The rest between the two pitches is what cancels the slide. A gap left by a short gate does
    // not: in the twelve-block test above the first note ends at 9000, yet the stage at 12000
    // still glides.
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
    // Stage 1 is tied: it sends no note-on, and note 60 is held past its usual end at 4500 until
    // stage 2 triggers at 12000.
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
    // Four cycles of two pulses, each 0.25 quarters long, put the start at 2.0 quarters. That is
    // on a boundary, so the first note comes at sample 0.
    host.playHead.ppq = 4 * 0.25 * 2;   // start in cycle 4
    const auto ons = noteOns (host.play (8 * pulseSamples));
    // Cycles 4..7: stage 0 only in cycles 4 and 6, stage 1 always.
    EXPECT_EQ (samplesOf (ons), (std::vector<juce::int64> { 0, 6000, 18000, 24000, 30000, 42000 }));
}

TEST_F (EngineTest, AccumulatorCountsSemitonesOrScaleDegrees)
{
    setLength (1);
    // Adds 3 semitones per visit, and the value below lets it take four different amounts before
    // it starts again: 0, 3, 6, 9, then 0.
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
    // One step now means one scale degree, so the notes climb D, E, F sharp, G. The wrap after
    // four notes comes from the default limit, which is not set here.
    EXPECT_EQ (notesOf (noteOns (scaled.play (5 * pulseSamples))), (std::vector<int> { 62, 64, 66, 67, 62 }));
}

TEST_F (EngineTest, RatchetRepeatsDoNotAdvanceTheAccumulator)
{
    setLength (1);
    p.setStageValue (0, 4, 2);
    p.setStageValue (0, 7, 1);
    // The first hit of a pulse plays the current count and then moves it on, and the repeat plays
    // the moved count without changing it. Pulse 0 gives 60 and 61, pulse 1 gives 61 and 62; if
    // repeats advanced it too, the row would be 60, 61, 62, 63.
    EXPECT_EQ (notesOf (noteOns (host.play (2 * pulseSamples))), (std::vector<int> { 60, 61, 61, 62 }));
}

TEST_F (EngineTest, AccentAddsToVelocityAndClamps)
{
    // The accent would push 120 past the MIDI limit, so the result is held at 127. The next stage
    // has no accent and keeps the default 100.
    p.setStageValue (0, 5, 120);
    p.setStageToggle (0, 1, true);
    const auto ons = noteOns (host.play (2 * pulseSamples));
    EXPECT_EQ (ons[0].message.getVelocity(), 127);
    EXPECT_EQ (ons[1].message.getVelocity(), 100);
}

TEST_F (EngineTest, TransposeFollowsTheSongPosition)
{
    p.setGlobalValue (11, 0);
    // Four steps are in use, so the fifth quarter wraps back to the first step and to note 60.
    p.setGlobalValue (10, 4);
    const int steps[4] { 0, 5, 7, 12 };
    for (int i = 0; i < 4; ++i)
        p.setTransposeStep (i, steps[i]);

    std::vector<int> firstOfEachQuarter;
    const auto ons = noteOns (host.play (5 * 24000));
    // A quarter holds four sixteenths, so every fourth note-on is the first of its quarter.
    for (size_t i = 0; i < ons.size(); i += 4)
        firstOfEachQuarter.push_back (ons[i].note());

    EXPECT_EQ (firstOfEachQuarter, (std::vector<int> { 60, 65, 67, 72, 60 }));

    // Half a quarter before the song start lies in quarter -1, which has to wrap to the last of
    // the eight steps, 7, and not to a negative index. Its -3 turns 60 into 57.
    host.playHead.ppq = -0.5;
    p.setGlobalValue (10, 8);
    p.setTransposeStep (7, -3);
    EXPECT_EQ (noteOns (host.play (pulseSamples))[0].note(), 57);
    EXPECT_EQ (p.getPlaybackState().playingTransposeStep.load(), 7);
}

TEST_F (EngineTest, ProbabilityZeroIsSilent)
{
    // The long render of 64 pulses makes it very unlikely that a small probability left over would
    // stay silent by chance.
    p.setStageValue (0, 2, 0.0);
    setLength (1);
    EXPECT_TRUE (noteOns (host.play (64 * pulseSamples)).empty());
}

TEST_F (EngineTest, StoppedTransportEndsTheNoteAndCentresTheBendOnce)
{
    // The gate would run to 4500, so the note still sounds when the transport stops and has to be
    // cut at the first sample of the stopped block.
    host.play (1000);
    host.playHead.playing = false;
    const auto first = host.processBlock (512);
    ASSERT_EQ (first.size(), 2u);
    EXPECT_TRUE (first[0].isNoteOff());
    EXPECT_EQ (first[0].sample, 0);
    EXPECT_TRUE (first[1].isPitchBend());
    EXPECT_EQ (first[1].bend(), 8192);

    // The clean-up is sent once. Repeating it in each stopped block would flood the output while
    // the host idles.
    EXPECT_TRUE (host.processBlock (512).empty());
    EXPECT_EQ (p.getPlaybackState().playingStage.load(), 0);
}

TEST_F (EngineTest, AStopDuringAGlideLeavesTheBendCentred)
{
    // A host may stop calling the plug-in right after its first stopped block: that block must
    // leave the bend at centre, with none of the glide's steps after the centring.
    setLength (2);
    setPitch (1, 64);
    p.setStageToggle (1, 3, true);
    // The slide triggers at 6000 and its glide takes 5760 samples, so the render stops while the
    // glide is running. The assertion below confirms it before the stop is tested.
    host.play (pulseSamples + 1024);
    ASSERT_TRUE (p.getPlaybackState().glideActive.load());

    host.playHead.playing = false;
    const auto stopped = host.processBlock (512);
    const auto stoppedBends = bends (stopped);
    ASSERT_EQ (stoppedBends.size(), 1u);
    EXPECT_EQ (stoppedBends[0].sample, 0);
    EXPECT_EQ (stoppedBends[0].bend(), 8192);
    EXPECT_FALSE (p.getPlaybackState().glideActive.load());
}

TEST_F (EngineTest, WithoutASongPositionTheDueNoteOffStillGoesOut)
{
    // Three ways to lose the transport: a position without a song position in quarters, no
    // position at all, and no play head.
    const std::function<void (TestHost&)> breaks[] {
        [] (TestHost& h) { h.playHead.ppq.reset(); },
        [] (TestHost& h) { h.playHead.hasPosition = false; },
        [] (TestHost& h) { h.processor.setPlayHead (nullptr); },
    };

    for (const auto& breakTransport : breaks)
    {
        TestHost h;
        h.play (1000);
        breakTransport (h);
        const auto events = h.processBlock (4096);
        ASSERT_EQ (events.size(), 1u);
        EXPECT_TRUE (events[0].isNoteOff());
        // The gate counts down in samples and does not need the song position, so the note-off
        // keeps its time: 1000 of the 4500 samples have passed. There is no centre bend, unlike on
        // a stop.
        EXPECT_EQ (events[0].sample, 4500 - 1000);
        EXPECT_TRUE (h.processBlock (4096).empty());
    }
}

TEST_F (EngineTest, WhileEveryStageIsSkippedTheDueNoteOffStillGoesOut)
{
    setLength (1);
    host.play (1000);
    // Skipping the only stage while its note sounds must not lose the pending note-off. It comes
    // at its normal time, and no new trigger follows in the 8000 samples.
    p.setStageToggle (0, 4, true);
    const auto events = host.play (8000);
    ASSERT_EQ (events.size(), 1u);
    EXPECT_TRUE (events[0].isNoteOff());
    EXPECT_EQ (events[0].sample, 4500 - 1000);
    EXPECT_EQ (p.getPlaybackState().playingStage.load(), -1);
}

TEST_F (EngineTest, SongPositionsBeyondThePulseRangePlayNothingButEndTheNote)
{
    p.setGlobalValue (1, 7);   // "1/32T": 2000 samples, gate 1500
    host.play (512);

    // 2.16e9 pulses from the song start: more than an int counts.
    host.playHead.ppq = 1.8e8;
    const auto events = host.play (4096);
    ASSERT_EQ (events.size(), 1u);
    EXPECT_TRUE (events[0].isNoteOff());
    // The jump leaves the running gate alone: 512 of its 1500 samples are used up, so 988 remain.
    EXPECT_EQ (events[0].sample, 1500 - 512);
}

TEST_F (EngineTest, AnOldGlideBendsNothingAfterANewNoteInTheSameBlock)
{
    // "1/32" pulses (3000 samples) are shorter than the 5760-sample glide, so triggers land
    // inside blocks that continue the previous glide.
    p.setGlobalValue (1, 2);
    setLength (4);
    const int pitches[4] { 60, 64, 72, 62 };
    for (int s = 0; s < 4; ++s)
    {
        setPitch (s, pitches[s]);
        p.setStageToggle (s, 3, true);
    }

    const auto events = host.play (16 * 3000);
    std::set<juce::int64> noteOnSamples;
    for (const auto& e : noteOns (events))
        noteOnSamples.insert (e.sample);

    int checkedTriggersInsideBlocks = 0;
    for (const auto& on : noteOns (events))
    {
        // First sample of the block after the one with the note-on: a trigger at 3000 is in block
        // 5, which ends at 3072. This relies on the default host rendering in blocks of 512.
        const auto blockEnd = (on.sample / 512 + 1) * 512;
        checkedTriggersInsideBlocks += on.sample % 512 != 0 ? 1 : 0;

        // After a trigger, the rest of its block may hold no bend except one sent by another
        // trigger, because the new glide starts only with the next block. A bend found here would
        // be a step of the old glide applied to the new note.
        for (const auto& bend : bends (events))
            if (bend.sample > on.sample && bend.sample < blockEnd)
                EXPECT_TRUE (noteOnSamples.count (bend.sample) > 0)
                    << "bend " << bend.bend() << " at " << bend.sample << " after the note-on at " << on.sample;
    }

    // Proves that the loop tested something. Triggers fall on multiples of 3000, and of the 16
    // only the one at 0 is also a block start.
    EXPECT_GT (checkedTriggersInsideBlocks, 8);
}

TEST_F (EngineTest, MissingTempoMeansOneHundredTwenty)
{
    host.playHead.bpm.reset();
    host.playHead.ppq = 0.49;
    EXPECT_EQ (noteOns (host.processBlock (512))[0].sample, 240);

    // A tempo that is not positive is treated like a missing one. At 120 bpm the boundary at 0.75
    // is again 240 samples away.
    host.playHead.bpm = -5.0;
    host.playHead.ppq = 0.74;
    EXPECT_EQ (noteOns (host.processBlock (512))[0].sample, 240);
}

TEST_F (EngineTest, IncomingMidiPassesThrough)
{
    juce::MidiBuffer incoming;
    incoming.addEvent (juce::MidiMessage::controllerEvent (3, 7, 99), 17);
    // The next boundary is 3600 samples off, so the sequencer adds nothing to this block and the
    // single event has to be the incoming one.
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
    // The state forgets the note at once, but the receiving synth still holds it. The note-off is
    // owed and goes out with the next block, even though that block is a stopped one.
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
    // The next boundary, 10.25, is 3600 samples away, so no trigger mixes with the two clean-up
    // events. Note 64 started at 6000 with a gate up to 10500 and was therefore still sounding at
    // the restart.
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
    // Checks the strict pairing of notes. The post-increment compares the old count, so a note-on
    // must find 0 and a note-off must find 1. A fatal assertion only leaves the function it stands
    // in, which must return void, so a failure here ends this call and not the whole test.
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
        // Half of the draws, 5 to 9, leave the transport and the state alone, so the pattern also
        // gets to run between disturbances. The direction still changes every round.
        const int action = chaos.nextInt (10);
        if (action == 0) p.prepareToPlay (48000.0, 512);
        if (action == 1) p.applyPattern (p.capturePattern(), true);
        if (action == 2) host.playHead.ppq = chaos.nextDouble() * 16.0 - 2.0;
        if (action == 3) host.playHead.bpm = 60.0 + chaos.nextInt (200);
        if (action == 4) host.playHead.playing = ! host.playHead.playing;
        p.setGlobalValue (0, chaos.nextInt (5));
        account (host.play (1 + chaos.nextInt (3000)));
    }

    // The last round may end in the middle of a note. One stopped block has to send what is still
    // owed before the counts are compared with zero.
    host.playHead.playing = false;
    account (host.processBlock (64));

    for (const auto& [note, count] : sounding)
        EXPECT_EQ (count, 0) << note;
}

TEST_F (EngineTest, StopAndPlayStartsTheWalkTheAccumulatorAndTheGlideOver)
{
    setLength (2);
    p.setStageValue (0, 7, 3);
    setPitch (1, 64);
    p.setStageToggle (1, 3, true);
    p.setGlobalValue (11, 0);
    p.setTransposeStep (1, 2);
    // Pulse 4 is an even pulse, so stage 0 plays first, and the second quarter adds transpose step
    // 1. That gives 60 + 2, 64 + 2, and on the next visit of stage 0 with its accumulator at 3, 60
    // + 3 + 2 = 65.
    host.playHead.ppq = 1.0;
    EXPECT_EQ (notesOf (noteOns (host.play (3 * pulseSamples))), (std::vector<int> { 62, 66, 65 }));
    EXPECT_EQ (p.getPlaybackState().playingTransposeStep.load(), 1);

    host.playHead.playing = false;
    host.processBlock (512);
    EXPECT_EQ (p.getPlaybackState().playingTransposeStep.load(), 0);
    EXPECT_EQ (p.getPlaybackState().playingStage.load(), 0);

    // Resuming inside the slide stage's pulse: nothing until the next boundary, where the slide
    // stage plays first and so sends only the centre bend; the accumulator starts from 0 again.
    host.playHead.playing = true;
    host.playHead.ppq = 0.05;
    // From 0.05 the boundary at 0.25 is 4800 samples away. The two pulses after it end the render
    // just before a third trigger.
    const auto events = host.play (4800 + 2 * pulseSamples);
    const auto ons = noteOns (events);
    ASSERT_EQ (ons.size(), 2u);
    EXPECT_EQ (ons[0].sample, 4800);
    EXPECT_EQ (ons[0].note(), 64);
    EXPECT_EQ (ons[1].note(), 60);
    for (const auto& e : bends (events))
        EXPECT_EQ (e.bend(), 8192);
}

TEST_F (EngineTest, ResetsPutTheRandomWalksBackToTheStart)
{
    const std::function<void (TestHost&)> resets[] {
        [] (TestHost& h) { h.processor.resetPlaybackState(); },
        [] (TestHost& h) { h.processor.restartPlayback(); },
        [] (TestHost& h) { h.playHead.playing = false; h.processBlock (512); },
    };

    for (const auto& reset : resets)
    {
        TestHost h (48000.0, 512, 3);
        // A reference to the live state, so the loads below see the values after each render and
        // after the reset.
        auto& state = h.processor.getPlaybackState();
        h.processor.setGlobalValue (0, 3);
        // The random choice and the walker keep separate positions, so each direction has to run
        // for a while to move its own.
        h.play (20 * pulseSamples);
        h.processor.setGlobalValue (0, 4);
        h.play (20 * pulseSamples);
        // Both positions must have left 0, otherwise the checks after the reset would pass without
        // a reset.
        ASSERT_NE (state.randomPosition.load(), 0);
        ASSERT_NE (state.walkerPosition.load(), 0);

        reset (h);
        EXPECT_EQ (state.randomPosition.load(), 0);
        EXPECT_EQ (state.walkerPosition.load(), 0);
    }
}

TEST_F (EngineTest, ChainResetForgetsTheCycleAQueuedLoadLastLookedAt)
{
    // Memory 0 holds pitch 72 while the current pattern goes back to 60, so the note played tells
    // which of the two is active.
    setPitch (0, 72);
    p.storeMemory (0);
    setPitch (0, 60);

    host.processBlock (512);                 // cycle start at pulse 0, nothing queued
    // A queued load waits for a cycle start and remembers the last cycle it looked at. The reset
    // has to come after the queueing and clear that memory, or the second render at pulse 0 would
    // look like the same cycle and keep playing 60.
    p.queueMemoryLoad (0);
    p.resetChainPlayback();
    EXPECT_EQ (p.getPlaybackState().pendingLastCycle.load(), noCycle);

    const auto ons = noteOns (host.processBlock (512));   // the same cycle start again
    ASSERT_EQ (ons.size(), 1u);
    EXPECT_EQ (ons[0].note(), 72);
}

TEST_F (EngineTest, TieAheadHoldsOnlyTheLastRepeatOfTheStagesLastPulse)
{
    // Each case renders one whole cycle: stage 0, the tied stage 1, then stage 2.
    struct Case { const char* what; int pulses, ratchet; bool nextOn; std::vector<juce::int64> offs; };
    // With ratchet 2 the hits are 3000 apart. The first ends after 0.75 * 3000 = 2250, the second
    // is held through the tied stage until stage 2 triggers at 12000, and that note ends at 16500.
    // With the tied stage switched off there is nothing to hold for, so stage 0 keeps its normal
    // gate.
    const Case cases[] {
        { "ratchet 2", 1, 2, true, { 2250, 12000, 16500 } },
        { "two pulses", 2, 1, true, { 4500, 18000, 22500 } },
        { "the tied stage is off", 1, 1, false, { 4500, 16500 } },
    };

    for (const auto& c : cases)
    {
        TestHost h;
        h.processor.setGlobalValue (2, 3);
        h.processor.setStageValue (0, 1, c.pulses);
        h.processor.setStageValue (0, 4, c.ratchet);
        h.processor.setStageToggle (1, 2, true);
        h.processor.setStageToggle (1, 0, c.nextOn);
        const auto events = h.play ((c.pulses + 2) * pulseSamples);
        EXPECT_EQ (samplesOf (noteOffs (events)), c.offs) << c.what;
    }
}

TEST_F (EngineTest, AccumulatorAdvancesOncePerSoundingVisit)
{
    setLength (1);
    p.setStageValue (0, 1, 2);
    p.setStageValue (0, 7, 3);
    // A limit of 8 keeps the count from wrapping within these three visits.
    p.setStageValue (0, 8, 8);
    // Each visit lasts two pulses. The first pulse plays the count and moves it on, the second
    // plays the moved count, so visits give 60 and 63, then 63 and 66, then 66 and 69.
    EXPECT_EQ (notesOf (noteOns (host.play (6 * pulseSamples))), (std::vector<int> { 60, 63, 63, 66, 66, 69 }));

    // Silenced in odd cycles by "1:2": those visits do not count.
    TestHost h;
    h.processor.setGlobalValue (2, 2);
    h.processor.setStageValue (0, 6, 1);
    h.processor.setStageValue (0, 7, 1);
    h.processor.setStageValue (1, 0, 50);
    // Ten pulses are cycles 0 to 4. In cycles 1 and 3 only the 50 sounds, and the next visit of
    // stage 0 goes on with 61 and 62 as if the silent ones had not happened.
    EXPECT_EQ (notesOf (noteOns (h.play (10 * pulseSamples))), (std::vector<int> { 60, 50, 50, 61, 50, 50, 62, 50 }));
}

TEST_F (EngineTest, SwingStaysLockedToTheSongThroughJumpsLoopsAndLoads)
{
    // Swing 66 at "1/16": odd boundaries of the song's grid sound 1920 samples late, so even
    // pulses last 7920 samples and odd ones 4080, and 75 % gates end inside them.
    p.setGlobalValue (GlobalValueType::swing, 66);
    setLength (3);
    // A pair of pulses lasts 12000 samples and 66 % of that is 7920, so the odd boundary moves
    // from 6000 to 7920, a delay of 1920.
    const auto songSampleOf = [] (juce::int64 pulse) { return pulse * pulseSamples + (pulse % 2 != 0 ? 1920 : 0); };

    struct Played { std::vector<juce::int64> ons, offs; };
    const auto playFrom = [&] (juce::int64 songSample, juce::int64 length)
    {
        host.locateToSample (songSample);
        Played played;
        const auto events = host.play (length);
        // Adding the start turns positions within the render into song positions, so renders from
        // different places can be compared on one grid.
        for (const auto& e : noteOns (events))  played.ons.push_back (songSample + e.sample);
        for (const auto& e : noteOffs (events)) played.offs.push_back (songSample + e.sample);
        return played;
    };

    const auto fromStart = playFrom (0, 4 * pulseSamples);
    EXPECT_EQ (fromStart.ons, (std::vector<juce::int64> { 0, songSampleOf (1), songSampleOf (2), songSampleOf (3) }));
    ASSERT_GE (fromStart.offs.size(), 3u);
    // Gates follow the swung pulse length: 0.75 * 7920 = 5940 on even pulses and 0.75 * 4080 =
    // 3060 on odd ones.
    EXPECT_EQ (fromStart.offs[0], 5940);
    EXPECT_EQ (fromStart.offs[1], songSampleOf (1) + 3060);
    EXPECT_EQ (fromStart.offs[2], songSampleOf (2) + 5940);

    // A jump into pulse 9 and a host loop back to bar 1 land on the same grid.
    EXPECT_EQ (playFrom (9 * pulseSamples + 100, 3 * pulseSamples - 200).ons, (std::vector<juce::int64> { songSampleOf (9), songSampleOf (10), songSampleOf (11) }));
    EXPECT_EQ (playFrom (0, 4 * pulseSamples).ons, fromStart.ons);

    // A queued load restarts the count on pulse 3, an odd one: the swing still counts from the song's start.
    p.storeMemory (0);
    p.queueMemoryLoad (0);
    // Pulse 1 sounds at 7920, just before this start, so pulse 2 is the first note. The cycle is
    // three pulses long, which places the load on pulse 3.
    const auto afterLoad = playFrom (8000, 5 * pulseSamples);
    // Shows that the load was really taken during the render. Without it the grid check would say
    // nothing about loads.
    EXPECT_EQ (p.getPendingMemoryLoad(), -1);
    EXPECT_EQ (afterLoad.ons, (std::vector<juce::int64> { songSampleOf (2), songSampleOf (3), songSampleOf (4), songSampleOf (5), songSampleOf (6) }));
}

TEST_F (EngineTest, HumanizeSpreadsVelocitiesOverThePlusMinusRangeAndKeepsThemValid)
{
    // Stage 1 sits in the middle of the range, stage 2 with its accent at the top, stage 3 at the bottom.
    p.setGlobalValue (GlobalValueType::rate, 7);
    p.setGlobalValue (GlobalValueType::humanize, 50);
    setLength (3);
    for (int s = 0; s < 3; ++s)
        setPitch (s, 60 + s);
    p.setStageValue (0, StageValueType::velocity, 64);
    p.setStageValue (1, StageValueType::velocity, 120);
    p.setStageToggle (1, StageToggleType::accent, true);
    p.setStageValue (2, StageValueType::velocity, 10);

    std::map<int, std::set<int>> velocitiesOfStage;
    int notes = 0;

    // A pulse lasts 2000 samples at this rate, so the 10002 pulses give each of the three stages
    // 3334 notes, about 33 for each of the 101 possible velocities.
    for (const auto& on : noteOns (host.play (10002LL * 2000)))
    {
        const int velocity = on.message.getVelocity();
        // Zero has to be excluded because MIDI reads a note-on with velocity 0 as a note-off.
        ASSERT_GE (velocity, 1);
        ASSERT_LE (velocity, 127);
        velocitiesOfStage[on.note() - 60].insert (velocity);
        ++notes;
    }

    ASSERT_GE (notes, 10000);
    const auto& middle = velocitiesOfStage[0];
    // 64 plus or minus 50 reaches from 14 to 114 without touching a limit, so all 101 values must
    // appear.
    EXPECT_EQ (middle.size(), 101u);
    EXPECT_EQ (*middle.begin(), 14);
    EXPECT_EQ (*middle.rbegin(), 114);
    // Shows the order of the steps: the accented velocity is clamped to 127 first and spread
    // afterwards. Spreading the unclamped sum would give a higher minimum.
    EXPECT_EQ (*velocitiesOfStage[1].begin(), 77);       // 127 after the accent, then down to 77
    EXPECT_EQ (*velocitiesOfStage[1].rbegin(), 127);
    EXPECT_EQ (*velocitiesOfStage[2].begin(), 1);
    EXPECT_EQ (*velocitiesOfStage[2].rbegin(), 60);
}

TEST_F (EngineTest, NotesAndBendsGoOutOnTheOutputChannelAndAChangeEndsWhatSounds)
{
    // Two stages sliding into each other keep a note and a glide going most of the time.
    setLength (2);
    setPitch (1, 67);
    p.setStageToggle (1, StageToggleType::slide, true);
    p.setStageValue (0, StageValueType::gate, 1.0);
    p.setStageValue (1, StageValueType::gate, 1.0);
    p.setGlobalValue (GlobalValueType::outputChannel, 5);

    juce::MidiBuffer incoming;
    // This note-on never gets a note-off from the test, which the count at the end takes into
    // account.
    incoming.addEvent (juce::MidiMessage::noteOn (3, 40, (juce::uint8) 90), 10);
    auto events = host.processBlock (512, incoming);
    // A single block does not move the play head, so the position is set by hand before the render
    // continues.
    host.locateToSample (512);
    const auto played = host.play (pulseSamples + 1000);
    events.insert (events.end(), played.begin(), played.end());

    ASSERT_TRUE (p.getPlaybackState().glideActive.load());
    ASSERT_GE (p.getPlaybackState().soundingNote.load(), 0);
    int passedThrough = 0;

    for (const auto& e : events)
    {
        // Note 40 is not in the pattern, which plays 60 and 67, so the pitch alone tells the
        // incoming note from the sequencer's own.
        if (e.isNoteOn() && e.note() == 40)
        {
            EXPECT_EQ (e.message.getChannel(), 3);   // incoming MIDI keeps its own channel
            ++passedThrough;
        }
        else
        {
            EXPECT_EQ (e.message.getChannel(), 5) << e.message.getDescription();
        }
    }

    EXPECT_EQ (passedThrough, 1);

    // Mid-note and mid-glide: the note ends and the bend returns to centre on channel 5 first.
    p.setGlobalValue (GlobalValueType::outputChannel, 12);
    host.locateToSample (512 + pulseSamples + 1000);
    const auto afterChange = host.processBlock (512);
    ASSERT_GE (afterChange.size(), 2u);
    EXPECT_TRUE (afterChange[0].isNoteOff());
    EXPECT_EQ (afterChange[0].note(), 67);
    // The clean-up must use the old channel, since a note-off on channel 12 would leave the note
    // hanging on 5.
    EXPECT_EQ (afterChange[0].message.getChannel(), 5);
    EXPECT_TRUE (afterChange[1].isPitchBend());
    EXPECT_EQ (afterChange[1].bend(), 8192);
    EXPECT_EQ (afterChange[1].message.getChannel(), 5);

    for (size_t i = 2; i < afterChange.size(); ++i)
        EXPECT_EQ (afterChange[i].message.getChannel(), 12);

    // Nothing hangs on either channel once the transport stops.
    host.locateToSample (1024 + pulseSamples + 1000);
    auto rest = host.play (4 * pulseSamples);
    host.playHead.playing = false;

    // The first stopped block ends what sounds. The second would expose an event sent twice, as
    // the count would drop below zero.
    for (int block = 0; block < 2; ++block)
    {
        const auto stopped = host.processBlock (512);
        rest.insert (rest.end(), stopped.begin(), stopped.end());
    }

    // Appended in the order they were played, because the last bend per channel is taken from the
    // end of this list.
    events.insert (events.end(), afterChange.begin(), afterChange.end());
    events.insert (events.end(), rest.begin(), rest.end());

    std::map<int, int> sounding;   // channel * 128 + note -> count
    std::map<int, int> lastBend;

    for (const auto& e : events)
    {
        // Note numbers stay below 128, so key / 128 gives back the channel and key % 128 the note:
        // channel 5 with note 60 is 700.
        const int key = e.message.getChannel() * 128 + e.note();

        if (e.isNoteOn())
            ++sounding[key];
        else if (e.isNoteOff())
            --sounding[key];
        else if (e.isPitchBend())
            lastBend[e.message.getChannel()] = e.bend();
    }

    // On channel 3 the incoming note must still be open, since the sequencer may only end notes it
    // started. All other counts have to return to zero.
    for (const auto& [key, count] : sounding)
        EXPECT_EQ (count, key / 128 == 3 ? 1 : 0) << "channel " << key / 128 << " note " << key % 128;

    EXPECT_EQ (lastBend[5], 8192);
    // A channel that never saw a bend would read as 0 here, so this also proves that bends moved
    // to channel 12.
    EXPECT_EQ (lastBend[12], 8192);
    EXPECT_EQ (p.getPlaybackState().soundingNote.load(), -1);
}

/*
 * Checks the arithmetic that turns song positions into pulses, samples and stages, without running
 * a processor. The helpers build a PulseGrid or a CycleLayout and walk it with repeated calls,
 * each search starting one sample after the last find; the tests compare the collected samples,
 * pulses or stages with values worked out by hand. Most grids run at 24000 samples per quarter
 * note, where a sixteenth lasts 6000 samples. Those at 22050 put boundaries between two samples to
 * pin down the rounding.
 */
#include "processor/ClockMath.h"
#include "processor/NoteMath.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace quorva;

namespace
{
constexpr double sixteenth = 0.25;
constexpr double samplesPerQuarterAt120 = 24000.0; // 48 kHz

// Stages not named in stagePulses keep one pulse and lie beyond the stage count. The arrays hold
// eight stages, so neither list may name more, and the numbers in `skipped` are stage indices from
// 0 to 7.
CycleLayout layoutOf (std::vector<int> stagePulses, std::vector<int> skipped = {})
{
    int32_t pulses[8] { 1, 1, 1, 1, 1, 1, 1, 1 };
    bool skip[8] {};

    for (size_t i = 0; i < stagePulses.size(); ++i)
        pulses[i] = stagePulses[i];

    for (int s : skipped)
        skip[s] = true;

    return layOutCycle ((int) stagePulses.size(), pulses, skip);
}

PulseGrid gridAt (double ppq, int numSamples, double samplesPerQuarter = samplesPerQuarterAt120)
{
    return { ppq, 0.0, sixteenth, samplesPerQuarter, numSamples };
}

/** A grid at 120 bpm and 48 kHz with the swing of `swing` percent counted from song position 0. */
PulseGrid swungGrid (double blockStart, int numSamples, double pulseLength, int swing, double origin = 0.0)
{
    PulseGrid grid { blockStart, origin, pulseLength, samplesPerQuarterAt120, numSamples };
    // The delay follows from the swing percentage and the pulse length, while the phase tells
    // whether the origin lies on an even or an odd pulse of the song. Both are needed for the
    // delay to land on the right boundaries.
    grid.swingDelay = swingDelayOf (swing, pulseLength);
    grid.swingPhase = swingPhaseOf (origin, pulseLength);
    return grid;
}

// Also checks that pulses come out as 0, 1, 2 and so on, so the grid passed in must have pulse 0
// as its first boundary.
std::vector<int> boundarySamples (const PulseGrid& grid)
{
    std::vector<int> samples;
    int expectedPulse = 0;

    for (auto b = nextPulseBoundary (grid, 0); b.found; b = nextPulseBoundary (grid, b.sample + 1))
    {
        EXPECT_EQ (b.pulse, expectedPulse++);
        samples.push_back (b.sample);
    }

    return samples;
}

// Starts at repeat 1 because repeat 0 is the start of the pulse itself. The `pulse` of a result
// holds the repeat number, so the search goes on from the next number and the next sample.
std::vector<int> repeatSamples (const PulseGrid& grid, int pulse, int ratchet)
{
    std::vector<int> samples;

    for (auto r = nextRatchetRepeat (grid, pulse, 1, ratchet, 0); r.found; r = nextRatchetRepeat (grid, pulse, r.pulse + 1, ratchet, r.sample + 1))
        samples.push_back (r.sample);

    return samples;
}

// Goes from pulse number to walk position to stage, the two steps that together decide which stage
// sounds.
std::vector<int> stagesOver (int direction, const CycleLayout& layout, int firstPulse, int count)
{
    std::vector<int> stages;

    for (int p = firstPulse; p < firstPulse + count; ++p)
        stages.push_back (stageAtWalkPosition (layout, deterministicWalkPosition (direction, p, layout.pulsesPerCycle)).stage);

    return stages;
}
} // namespace

TEST (PulseBoundary, FindsTheBoundaryInsideTheBlock)
{
    // Boundary 2 lies at 0.5, which is 0.01 quarter notes or 240 samples after the block start.
    const auto b = nextPulseBoundary (gridAt (0.49, 512), 0);
    EXPECT_TRUE (b.found);
    EXPECT_EQ (b.sample, 240);
    EXPECT_EQ (b.pulse, 2);

    const auto onStart = nextPulseBoundary (gridAt (1.25, 512), 0);
    EXPECT_TRUE (onStart.found);
    EXPECT_EQ (onStart.sample, 0);
    EXPECT_EQ (onStart.pulse, 5);

    // The next boundary, at 0.25, is 3600 samples away and so outside a block of 512.
    EXPECT_FALSE (nextPulseBoundary (gridAt (0.1, 512), 0).found);
    EXPECT_FALSE (nextPulseBoundary (gridAt (0.49, 512, 0.0), 0).found);   // no tempo, no samples
}

TEST (PulseBoundary, FindsEveryBoundaryOfALongBlockInTurn)
{
    // The block starts 240 samples before song position 0, so pulse 0 falls on sample 240 and the
    // others follow 6000 apart. Searching again from b.sample + 1 must neither find the same
    // boundary twice nor miss one.
    const auto grid = gridAt (-0.01, 20000);
    std::vector<std::pair<int, int>> found;

    for (auto b = nextPulseBoundary (grid, 0); b.found; b = nextPulseBoundary (grid, b.sample + 1))
        found.emplace_back (b.sample, b.pulse);

    EXPECT_EQ (found, (std::vector<std::pair<int, int>> { { 240, 0 }, { 6240, 1 }, { 12240, 2 }, { 18240, 3 } }));
}

TEST (PulseBoundary, BlockStartGivesThePulseInProgress)
{
    struct Case { double ppq, origin; int pulse; };
    // Positions before the origin round down, not towards zero: -0.3 is -1.2 pulses, which is
    // pulse -2. The last case lies a hair before 0.5 and must count as pulse 2, since so small a
    // gap is rounding error and not a position inside pulse 1.
    const Case cases[] { { 0.1, 0.0, 0 }, { -0.3, 0.0, -2 }, { 0.49, 0.0, 1 }, { 10.49, 10.24, 1 }, { 0.5 - 1e-12, 0.0, 2 } };

    for (const auto& c : cases)
    {
        auto grid = gridAt (c.ppq, 512);
        grid.origin = c.origin;
        // A value no case expects, so a pulse that was never written shows up as a failure.
        int pulse = -99;
        EXPECT_TRUE (pulseAtBlockStart (grid, pulse));
        EXPECT_EQ (pulse, c.pulse) << c.ppq;
    }
}

TEST (PulseBoundary, BoundaryBetweenTwoBlocksGoesToTheBlockHoldingItsNearestSample)
{
    // 44.1 kHz at 120 bpm: a sixteenth lasts 5512.5 samples, so boundary 1 lies between samples.
    constexpr double spq = 22050.0;
    const double boundary = 0.25;
    // The boundary lies 10.5 samples after the block start, past the block's last sample, 9.
    EXPECT_FALSE (nextPulseBoundary (gridAt (boundary - 10.5 / spq, 10, spq), 0).found);

    // Here the boundary lies half a sample before the block start. Halves go to the later sample,
    // so it belongs to sample 0 of this block.
    const auto after = nextPulseBoundary (gridAt (boundary + 0.5 / spq, 10, spq), 0);
    EXPECT_TRUE (after.found);
    EXPECT_EQ (after.sample, 0);
    EXPECT_EQ (after.pulse, 1);

    // More than half a sample late, the previous block has already played it.
    EXPECT_FALSE (nextPulseBoundary (gridAt (boundary + 0.6 / spq, 10, spq), 0).found);
}

TEST (PulseBoundary, CountsFromTheClockOrigin)
{
    auto grid = gridAt (10.49, 512);
    // Song position 10.49 is 0.25 after the origin, so the block starts right on boundary 1.
    // Counted from song position 0 it would be inside pulse 41.
    grid.origin = 10.24;
    const auto b = nextPulseBoundary (grid, 0);
    EXPECT_TRUE (b.found);
    EXPECT_EQ (b.sample, 0);
    EXPECT_EQ (b.pulse, 1);
}

TEST (PulseBoundary, FoundBoundariesStartTheirPulseWholeForEveryRate)
{
    // Triplet lengths are not exact in binary: the found pulse must still be the whole one.
    for (int rate = 0; rate < 12; ++rate)
    {
        const double length = rateToQuarterNotes (rate);

        for (int k = -50; k < 400; ++k)
        {
            // Each block starts 100 samples before pulse k, so the answer must be sample 100 and
            // pulse k. A quotient that came out just below k would give k - 1 if it were simply
            // cut down.
            auto grid = gridAt (k * length - 100.0 / samplesPerQuarterAt120, 512);
            grid.pulseLength = length;
            const auto b = nextPulseBoundary (grid, 0);
            ASSERT_TRUE (b.found) << rate << " " << k;
            ASSERT_EQ (b.sample, 100);
            ASSERT_EQ (b.pulse, k);
        }
    }
}

TEST (PulseBoundary, SamplesOfAPointDoNotDependOnWhereTheBlockStarts)
{
    // 44.1 kHz at 120 bpm puts every odd sixteenth exactly between two samples; its sample must
    // come out the same from any block start, though each start carries its own rounding error.
    constexpr double spq = 22050.0;

    for (long long start = 0; start < 40000; start += 37)
    {
        // The block shrinks as its start moves, so each one ends at sample 70000 and later starts
        // see the tail of the same boundaries.
        const auto grid = gridAt ((double) start / spq, 70000 - (int) start, spq);
        // The expected sample is worked out in integers, free of rounding error: 11025 is two
        // pulses of 5512.5 samples. Pulse 1 gives 11026 / 2 = 5513, the later neighbour of 5512.5,
        // and pulse 2 gives 22051 / 2 = 11025.
        for (auto b = nextPulseBoundary (grid, 0); b.found; b = nextPulseBoundary (grid, b.sample + 1))
            ASSERT_EQ (start + b.sample, (b.pulse * 11025 + 1) / 2) << "block start " << start << ", pulse " << b.pulse;
    }
}

TEST (PulseBoundary, PositionsBeyondTheCountablePulsesHaveNoPulse)
{
    // 1.8e8 quarter notes at "1/32T" are 2.16e9 pulses: more than an int holds.
    auto far = gridAt (1.8e8, 512);
    far.pulseLength = rateToQuarterNotes (7);
    int pulse = 0;
    EXPECT_FALSE (pulseAtBlockStart (far, pulse));
    EXPECT_FALSE (nextPulseBoundary (far, 0).found);
    EXPECT_FALSE (nextRatchetRepeat (far, 0, 1, 4, 0).found);

    // A far position that still fits: -8.0e7 quarter notes at twelve pulses each are -960000000
    // pulses, within the range of an int.
    auto near = gridAt (-8.0e7, 512);
    near.pulseLength = rateToQuarterNotes (7);
    EXPECT_TRUE (pulseAtBlockStart (near, pulse));
    EXPECT_EQ (pulse, -960000000);
    EXPECT_TRUE (nextPulseBoundary (near, 0).found);
}

TEST (RatchetRepeats, SoundAtTheSampleNearestToTheirExactTime)
{
    struct Case { double samplesPerQuarter; double pulseLength; int ratchet; int blockStart, blockSize; std::vector<int> samples; };
    // The short blocks check which side of a block edge a repeat falls on. From 1488, a block of
    // 512 ends just before sample 2000, so the repeat there belongs to the next block. From 1738,
    // the repeat at 1837.5 is 99.5 samples in, which rounds to 100, one past the end of a block of
    // 100.
    const Case cases[] {
        { 24000.0, 0.25, 3, 0, 6000, { 2000, 4000 } },                 // 48 kHz, 120 bpm, "1/16"
        { 24000.0, 0.25, 3, 2000, 512, { 0 } },                        // a repeat on a block start
        { 24000.0, 0.25, 3, 1488, 512, {} },                           // ... is not the block before's
        { 22050.0, 0.25, 4, 0, 6000, { 1378, 2756, 4134 } },           // 44.1 kHz: 1378.125 apart
        { 22050.0, 0.25, 3, 0, 6000, { 1838, 3675 } },                 // 1837.5 goes to the later sample
        { 22050.0, 0.25, 3, 1838, 100, { 0 } },
        { 22050.0, 0.25, 3, 1738, 100, {} },
        { 24000.0, 1.0 / 12.0, 4, 0, 2000, { 500, 1000, 1500 } },      // "1/32T"
        { 24000.0, 0.25, 1, 0, 6000, {} },
    };

    for (const auto& c : cases)
    {
        PulseGrid grid { c.blockStart / c.samplesPerQuarter, 0.0, c.pulseLength, c.samplesPerQuarter, c.blockSize };
        std::vector<int> samples;
        int next = 1;

        // Moves on by repeat number and by sample together, as a caller does inside one block. The
        // loop ends when no repeat is left in the block or in the pulse.
        for (int from = 0;;)
        {
            const auto repeat = nextRatchetRepeat (grid, 0, next, c.ratchet, from);
            if (! repeat.found)
                break;
            samples.push_back (repeat.sample);
            next = repeat.pulse + 1;
            from = repeat.sample + 1;
        }

        EXPECT_EQ (samples, c.samples) << c.samplesPerQuarter << " ratchet " << c.ratchet << " from " << c.blockStart;
    }
}

TEST (Rounding, HalvesGoAwayFromZero)
{
    struct Case { double value; int rounded; };
    // 0.49999999999999994 is the largest double below 0.5. Adding 0.5 to it gives exactly 1.0 in
    // double arithmetic, so rounding by floor (x + 0.5) would return 1 instead of 0.
    const Case cases[] { { 2.5, 3 }, { -2.5, -3 }, { 2.4999999, 2 }, { -0.5, -1 }, { 0.49999999999999994, 0 },
                         { -0.49999999999999994, 0 }, { 1.0e9 + 0.5, 1000000001 }, { 7.0, 7 }, { -7.0, -7 } };

    for (const auto& c : cases)
        EXPECT_EQ (roundHalfAway (c.value), c.rounded) << c.value;
}

TEST (RateTable, GivesPulseLengthsAndClampsTheIndex)
{
    EXPECT_EQ (rateToQuarterNotes (1), 0.25);
    EXPECT_EQ (rateToQuarterNotes (3), 1.0);
    EXPECT_EQ (rateToQuarterNotes (4), 2.0 / 3.0);
    EXPECT_EQ (rateToQuarterNotes (11), 0.1875);
    // An index below the table gives the entry of index 0 and one above it the entry of index 11,
    // so an index out of range still yields a usable pulse length.
    EXPECT_EQ (rateToQuarterNotes (-1), 0.5);
    EXPECT_EQ (rateToQuarterNotes (12), 0.1875);
}

TEST (CycleLayout, SkippedStagesTakeNoTimeAndLengthLimitsTheWalk)
{
    // Stage 2 is skipped, so the cycle lasts 2 + 1 = 3 pulses, yet the stage count stays 3: a
    // skipped stage keeps its index.
    const auto layout = layoutOf ({ 2, 1, 3 }, { 2 });
    EXPECT_EQ (layout.stageCount, 3);
    EXPECT_EQ (layout.pulsesPerCycle, 3);

    int32_t pulses[8] { 9, 0, 1, 1, 1, 1, 1, 1 };
    bool skip[8] {};
    // A length of 0 is raised to one stage, and that stage's 9 pulses come down to 8, which is
    // then the whole cycle.
    const auto clamped = layOutCycle (0, pulses, skip);
    EXPECT_EQ (clamped.stageCount, 1);
    EXPECT_EQ (clamped.pulsesPerCycle, 8);
}

TEST (DirectionWalks, StagesFollowEachDeterministicDirection)
{
    // The stages take 2, 1 and 3 pulses, a cycle of 6, so pulse 6 starts over. Backward mirrors
    // the pulses and not just the stage order, which is why stage 2 comes first with all its three
    // pulses.
    const auto layout = layoutOf ({ 2, 1, 3 });
    EXPECT_EQ (stagesOver (directionForward, layout, 0, 8), (std::vector<int> { 0, 0, 1, 2, 2, 2, 0, 0 }));
    EXPECT_EQ (stagesOver (directionBackward, layout, 0, 8), (std::vector<int> { 2, 2, 2, 1, 0, 0, 2, 2 }));

    std::vector<int> pingPong;
    for (int p = 0; p < 12; ++p)
        pingPong.push_back (deterministicWalkPosition (directionPingPong, p, 6));
    // The walk turns at 5 and at 0 without playing either end twice, so six pulses repeat after
    // ten.
    EXPECT_EQ (pingPong, (std::vector<int> { 0, 1, 2, 3, 4, 5, 4, 3, 2, 1, 0, 1 }));

    EXPECT_EQ (stagesOver (directionForward, layoutOf ({ 2, 1, 3 }, { 2 }), 0, 6), (std::vector<int> { 0, 0, 1, 0, 0, 1 }));
    // A cycle of one pulse has nowhere to turn. A period of 2 * (1 - 1) would be 0, so this case
    // must not end in a division by it.
    EXPECT_EQ (deterministicWalkPosition (directionPingPong, 7, 1), 0);
}

TEST (DirectionWalks, NegativePulsesStayInsideTheCycle)
{
    const auto layout = layoutOf ({ 2, 1, 3 });
    // Pulses -6 to -1 are one whole cycle before the origin and read the same as pulses 0 to 5.
    EXPECT_EQ (stagesOver (directionForward, layout, -6, 6), (std::vector<int> { 0, 0, 1, 2, 2, 2 }));
    EXPECT_EQ (stagesOver (directionBackward, layout, -1, 2), (std::vector<int> { 0, 2 }));
    // Ping-pong mirrors around pulse 0, so pulse -1 stands where pulse 1 does.
    EXPECT_EQ (deterministicWalkPosition (directionPingPong, -1, 6), 1);
    // The C++ remainder of -7 and 3 is -1, which would be no valid position in a cycle. floorMod
    // gives 2.
    EXPECT_EQ (floorMod (-7, 3), 2);
}

TEST (StageLookup, GivesThePulseInsideTheStage)
{
    const auto layout = layoutOf ({ 2, 1, 3 });
    // Stage 0 covers positions 0 and 1, stage 1 position 2 and stage 2 positions 3 to 5, so
    // position 4 is the second pulse of stage 2, counted from 0.
    const auto where = stageAtWalkPosition (layout, 4);
    EXPECT_EQ (where.stage, 2);
    EXPECT_EQ (where.pulseInStage, 1);
}

TEST (TieAhead, NextStageDependsOnDirection)
{
    // With stage 1 skipped, stages 0, 2 and 3 take walk positions 0, 1 and 2. The next stage
    // therefore jumps over stage 1, and forward and backward wrap round at the ends, while
    // ping-pong turns back from stage 3 to stage 2.
    const auto layout = layoutOf ({ 1, 1, 1, 1 }, { 1 });
    EXPECT_EQ (nextStageForTie (directionForward, 0, 0, layout), 2);
    EXPECT_EQ (nextStageForTie (directionForward, 3, 2, layout), 0);
    EXPECT_EQ (nextStageForTie (directionBackward, 2, 1, layout), 0);
    EXPECT_EQ (nextStageForTie (directionBackward, 0, 0, layout), 3);
    EXPECT_EQ (nextStageForTie (directionPingPong, 3, 2, layout), 2);
    // These two directions have no next stage that can be told in advance, which -1 reports.
    EXPECT_EQ (nextStageForTie (directionRandom, 0, 0, layout), -1);
    EXPECT_EQ (nextStageForTie (directionWalker, 0, 0, layout), -1);
}

TEST (Swing, DelaysEveryOddBoundaryOfTheSongsGrid)
{
    // 120 bpm, 48 kHz: "1/16" lasts 6000 samples and "1/8T" 8000; a swing of S percent delays the
    // odd boundaries by (2 S - 1) of a pulse.
    struct Case { int rate; int swing; std::vector<int> samples; };
    // For a swing of 66 the delay is 0.32 of a pulse: 1920 samples at rate 1, moving 6000 to 7920,
    // and 2560 at rate 5, moving 8000 to 10560. Even boundaries stay where they are.
    const Case cases[] {
        { 1, 50, { 0, 6000, 12000, 18000, 24000 } },
        { 1, 58, { 0, 6960, 12000, 18960, 24000 } },
        { 1, 66, { 0, 7920, 12000, 19920, 24000 } },
        { 1, 75, { 0, 9000, 12000, 21000, 24000 } },
        { 5, 50, { 0, 8000, 16000, 24000 } },
        { 5, 58, { 0, 9280, 16000, 25280 } },
        { 5, 66, { 0, 10560, 16000, 26560 } },
        { 5, 75, { 0, 12000, 16000, 28000 } },
    };

    for (const auto& c : cases)
    {
        // 24001 samples is just long enough to hold the boundary on sample 24000.
        const auto grid = swungGrid (0.0, c.rate == 1 ? 24001 : 30000, rateToQuarterNotes (c.rate), c.swing);
        EXPECT_EQ (boundarySamples (grid), c.samples) << "rate " << c.rate << ", swing " << c.swing;
    }
}

TEST (Swing, SwungPulsesHoldTheirRatchetRepeatsAndGates)
{
    // Swing 66 at "1/16": pulse 0 lasts 7920 samples, pulse 1 (from 7920) 4080.
    const auto grid = swungGrid (0.0, 24000, 0.25, 66);
    // Repeats divide the swung length of their own pulse: 7920 / 3 = 2640 in pulse 0, and 4080 / 4
    // = 1020 in pulse 1, counted from sample 7920.
    EXPECT_EQ (repeatSamples (grid, 0, 3), (std::vector<int> { 2640, 5280 }));
    EXPECT_EQ (repeatSamples (grid, 1, 4), (std::vector<int> { 8940, 9960, 10980 }));

    // The gate is a share of one repeat, not of the whole pulse: 0.75 * 2640 = 1980, and 0.75 *
    // 1020 = 765 on the next line.
    EXPECT_EQ (gateLengthSamples (0.75f, 120.0, grid.lengthOf (0), 3, 48000.0), 1980);
    EXPECT_EQ (gateLengthSamples (0.75f, 120.0, grid.lengthOf (1), 4, 48000.0), 765);
    EXPECT_EQ (gateLengthSamples (1.0f, 120.0, grid.lengthOf (1), 1, 48000.0), 4080);   // up to boundary 2, not past it
    EXPECT_EQ (gateLengthSamples (0.75f, 120.0, grid.lengthOf (2), 1, 48000.0), 5940);
}

TEST (Swing, StraightGridIsUnchangedBitForBit)
{
    for (int rate = 0; rate < 12; ++rate)
    {
        const auto grid = swungGrid (3.7, 512, rateToQuarterNotes (rate), 50, 1.25);

        // The comparison is exact on purpose. A swing of 50 must add no rounding of its own, or
        // straight patterns could move by a sample.
        for (double pulses = -20.0; pulses < 20.0; pulses += 0.37)
            ASSERT_EQ (grid.soundingPositionOf (pulses), grid.positionOf (pulses)) << rate << " " << pulses;

        ASSERT_EQ (grid.lengthOf (3.0), grid.pulseLength);
        ASSERT_EQ (grid.lengthOf (4.0), grid.pulseLength);
    }
}

// Swing belongs to the song's grid, so an origin on an odd song pulse swaps which of its own
// pulses are late. With the origin at 0.25, pulse 0 sounds 1920 samples late and pulse 1 on time
// at 6000.
TEST (Swing, PhaseCountsFromTheSongStartWhereverTheOriginLies)
{
    struct Case { double origin, pulseLength; int phase; };
    // Phase is the parity of the origin's pulse in the song: 7 thirds is pulse 7, hence 1, and
    // -0.25 is pulse -1, also odd. An origin too large to count, or not a number, falls back to 0.
    const Case cases[] { { 0.0, 0.25, 0 }, { 0.25, 0.25, 1 }, { 0.5, 0.25, 0 }, { -0.25, 0.25, 1 }, { -0.5, 0.25, 0 },
                         { 7 * (1.0 / 3.0), 1.0 / 3.0, 1 }, { 0.3, 0.25, 1 }, { 1.0e300, 0.25, 0 }, { std::nan (""), 0.25, 0 } };

    for (const auto& c : cases)
        EXPECT_EQ (swingPhaseOf (c.origin, c.pulseLength), c.phase) << c.origin;

    // An origin a load moved to pulse 1: the pulses counted from it keep the song's swing.
    EXPECT_EQ (boundarySamples (swungGrid (0.25, 18001, 0.25, 66, 0.25)), (std::vector<int> { 1920, 6000, 13920, 18000 }));

    // Inside a swung pulse's delay the pulse before is still in progress.
    const std::pair<double, int> blockStarts[] { { 0.26, 0 }, { 0.34, 1 }, { 0.5, 2 }, { 0.76, 2 } };

    // At a swing of 66, pulse 1 sounds at 0.33 and pulse 3 at 0.83. So 0.26 is still in pulse 0
    // and 0.76 in pulse 2, though both are past the straight boundary.
    for (const auto& [start, pulseInProgress] : blockStarts)
    {
        int pulse = -99;
        EXPECT_TRUE (pulseAtBlockStart (swungGrid (start, 512, 0.25, 66), pulse));
        EXPECT_EQ (pulse, pulseInProgress) << start;
    }
}

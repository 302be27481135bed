#include "processor/ClockMath.h"

#include <gtest/gtest.h>

#include <vector>

using namespace quorva;

namespace
{
constexpr double sixteenth = 0.25;
constexpr double samplesPerQuarterAt120 = 24000.0; // 48 kHz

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
    const auto p = findPulseBoundary (0.49, 0.0, sixteenth, samplesPerQuarterAt120, 512);
    EXPECT_TRUE (p.boundaryInBlock);
    EXPECT_EQ (p.eventOffset, 240);
    EXPECT_DOUBLE_EQ (p.position, 0.5);
    EXPECT_EQ (p.pulseCounter, 2);
    EXPECT_EQ (p.pulseFraction, 0.0);
}

TEST (PulseBoundary, BlockStartingOnABoundaryTriggersAtSampleZero)
{
    const auto p = findPulseBoundary (1.25, 0.0, sixteenth, samplesPerQuarterAt120, 512);
    EXPECT_TRUE (p.boundaryInBlock);
    EXPECT_EQ (p.eventOffset, 0);
    EXPECT_EQ (p.pulseCounter, 5);
}

TEST (PulseBoundary, WithoutBoundaryTheBlockStartGivesCountAndFraction)
{
    const auto inside = findPulseBoundary (0.1, 0.0, sixteenth, samplesPerQuarterAt120, 512);
    EXPECT_FALSE (inside.boundaryInBlock);
    EXPECT_EQ (inside.eventOffset, 0);
    EXPECT_EQ (inside.pulseCounter, 0);
    EXPECT_NEAR (inside.pulseFraction, 0.4, 1e-9);

    const auto preRoll = findPulseBoundary (-0.3, 0.0, sixteenth, samplesPerQuarterAt120, 512);
    EXPECT_FALSE (preRoll.boundaryInBlock);
    EXPECT_EQ (preRoll.pulseCounter, -2);
    EXPECT_NEAR (preRoll.pulseFraction, 0.8, 1e-9);

    const auto noTempo = findPulseBoundary (0.49, 0.0, sixteenth, 0.0, 512);
    EXPECT_FALSE (noTempo.boundaryInBlock);
    EXPECT_EQ (noTempo.pulseCounter, 1);
}

TEST (PulseBoundary, BoundaryBetweenTwoBlocksGoesToTheBlockHoldingItsNearestSample)
{
    // 44.1 kHz at 120 bpm: a sixteenth lasts 5512.5 samples, so boundary 1 lies between samples.
    constexpr double spq = 22050.0;
    const double boundary = 0.25;
    const auto before = findPulseBoundary (boundary - 10.5 / spq, 0.0, sixteenth, spq, 10);
    EXPECT_FALSE (before.boundaryInBlock);

    const auto after = findPulseBoundary (boundary + 0.5 / spq, 0.0, sixteenth, spq, 10);
    EXPECT_TRUE (after.boundaryInBlock);
    EXPECT_EQ (after.eventOffset, 0);
    EXPECT_EQ (after.pulseCounter, 1);

    // More than half a sample late, the previous block has already played it.
    const auto tooLate = findPulseBoundary (boundary + 0.6 / spq, 0.0, sixteenth, spq, 10);
    EXPECT_FALSE (tooLate.boundaryInBlock);
    EXPECT_EQ (tooLate.pulseCounter, 1);
}

TEST (PulseBoundary, CountsFromTheClockOrigin)
{
    const auto p = findPulseBoundary (10.49, 10.24, sixteenth, samplesPerQuarterAt120, 512);
    EXPECT_TRUE (p.boundaryInBlock);
    EXPECT_DOUBLE_EQ (p.position, 10.49);
    EXPECT_EQ (p.pulseCounter, 1);
}

TEST (PulseBoundary, FoundBoundariesStartTheirPulseWholeForEveryRate)
{
    // Triplet lengths are not exact in binary: the found pulse must still be whole, never a
    // fraction just below it (which would read as the last ratchet repeat of the previous pulse).
    for (int rate = 0; rate < 12; ++rate)
    {
        const double length = rateToQuarterNotes (rate);

        for (int k = -50; k < 400; ++k)
        {
            const double ppq = k * length - 100.0 / samplesPerQuarterAt120;
            const auto p = findPulseBoundary (ppq, 0.0, length, samplesPerQuarterAt120, 512);
            ASSERT_TRUE (p.boundaryInBlock) << rate << " " << k;
            ASSERT_EQ (p.eventOffset, 100);
            ASSERT_EQ (p.pulseCounter, k);
            ASSERT_EQ (p.pulseFraction, 0.0);
        }
    }
}

TEST (Rounding, HalvesGoAwayFromZero)
{
    struct Case { double value; int rounded; };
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
    EXPECT_EQ (rateToQuarterNotes (-1), 0.5);
    EXPECT_EQ (rateToQuarterNotes (12), 0.1875);
}

TEST (CycleLayout, SkippedStagesTakeNoTimeAndLengthLimitsTheWalk)
{
    const auto layout = layoutOf ({ 2, 1, 3 }, { 2 });
    EXPECT_EQ (layout.stageCount, 3);
    EXPECT_EQ (layout.pulsesPerCycle, 3);

    int32_t pulses[8] { 9, 0, 1, 1, 1, 1, 1, 1 };
    bool skip[8] {};
    const auto clamped = layOutCycle (0, pulses, skip);
    EXPECT_EQ (clamped.stageCount, 1);
    EXPECT_EQ (clamped.pulsesPerCycle, 8);
}

TEST (DirectionWalks, StagesFollowEachDeterministicDirection)
{
    const auto layout = layoutOf ({ 2, 1, 3 });
    EXPECT_EQ (stagesOver (directionForward, layout, 0, 8), (std::vector<int> { 0, 0, 1, 2, 2, 2, 0, 0 }));
    EXPECT_EQ (stagesOver (directionBackward, layout, 0, 8), (std::vector<int> { 2, 2, 2, 1, 0, 0, 2, 2 }));

    std::vector<int> pingPong;
    for (int p = 0; p < 12; ++p)
        pingPong.push_back (deterministicWalkPosition (directionPingPong, p, 6));
    EXPECT_EQ (pingPong, (std::vector<int> { 0, 1, 2, 3, 4, 5, 4, 3, 2, 1, 0, 1 }));

    EXPECT_EQ (stagesOver (directionForward, layoutOf ({ 2, 1, 3 }, { 2 }), 0, 6), (std::vector<int> { 0, 0, 1, 0, 0, 1 }));
    EXPECT_EQ (deterministicWalkPosition (directionPingPong, 7, 1), 0);
}

TEST (DirectionWalks, NegativePulsesStayInsideTheCycle)
{
    const auto layout = layoutOf ({ 2, 1, 3 });
    EXPECT_EQ (stagesOver (directionForward, layout, -6, 6), (std::vector<int> { 0, 0, 1, 2, 2, 2 }));
    EXPECT_EQ (stagesOver (directionBackward, layout, -1, 2), (std::vector<int> { 0, 2 }));
    EXPECT_EQ (deterministicWalkPosition (directionPingPong, -1, 6), 1);
    EXPECT_EQ (floorMod (-7, 3), 2);
}

TEST (StageLookup, GivesThePulseInsideTheStage)
{
    const auto layout = layoutOf ({ 2, 1, 3 });
    const auto where = stageAtWalkPosition (layout, 4);
    EXPECT_EQ (where.stage, 2);
    EXPECT_EQ (where.pulseInStage, 1);
}

TEST (RatchetIndex, DividesThePulseAndClamps)
{
    EXPECT_EQ (ratchetIndexFor (3, 0.0), 0);
    EXPECT_EQ (ratchetIndexFor (3, 0.34), 1);
    EXPECT_EQ (ratchetIndexFor (3, 0.9999), 2);
    EXPECT_EQ (ratchetIndexFor (9, 0.99), 3);
    EXPECT_EQ (ratchetIndexFor (0, 0.99), 0);
}

TEST (TieAhead, NextStageDependsOnDirection)
{
    const auto layout = layoutOf ({ 1, 1, 1, 1 }, { 1 });
    EXPECT_EQ (nextStageForTie (directionForward, 0, 0, layout), 2);
    EXPECT_EQ (nextStageForTie (directionForward, 3, 2, layout), 0);
    EXPECT_EQ (nextStageForTie (directionBackward, 2, 1, layout), 0);
    EXPECT_EQ (nextStageForTie (directionBackward, 0, 0, layout), 3);
    EXPECT_EQ (nextStageForTie (directionPingPong, 3, 2, layout), 2);
    EXPECT_EQ (nextStageForTie (directionRandom, 0, 0, layout), -1);
    EXPECT_EQ (nextStageForTie (directionWalker, 0, 0, layout), -1);
}

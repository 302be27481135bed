#include "processor/ModLane.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

using namespace quorva;

namespace
{
using Sent = std::vector<std::pair<int, int>>;   // sample, value

/** A lane switched on for controller 74 on channel 1. */
struct ModLaneTest : ::testing::Test
{
    ModLane lane;

    ModLaneTest()   { lane.follow (true, 74, 1); }

    Sent rampBefore (int sample)
    {
        Sent sent;
        lane.sendRampBefore (sample, [&] (int at, int value) { sent.emplace_back (at, value); });
        return sent;
    }
};
} // namespace

TEST (ModRampValue, FollowsTheGlideCurveFromStartToTarget)
{
    struct Case { int from, to, elapsed, length, curve, expected; };
    const Case cases[] {
        { 0, 127, 0, 1000, 0, 0 },   { 0, 127, 500, 1000, 0, 64 },   { 0, 127, 1000, 1000, 0, 127 },
        { 127, 0, 250, 1000, 0, 95 }, { 20, 20, 300, 1000, 3, 20 },  { 0, 127, 5000, 1000, 1, 127 },
        { 0, 100, 500, 1000, 1, 8 },  { 0, 100, 500, 1000, 2, 92 },  { 0, 100, 500, 1000, 3, 50 },
        { 0, 100, 10, 0, 0, 100 },    // no length: the target at once
    };

    for (const auto& c : cases)
        EXPECT_EQ (modRampValue (c.from, c.to, c.elapsed, c.length, c.curve), c.expected)
            << c.from << " to " << c.to << " at " << c.elapsed << " of " << c.length << ", curve " << c.curve;
}

TEST_F (ModLaneTest, ATriggerSendsItsValueOnlyWhenItDiffersFromTheLastOneSent)
{
    EXPECT_EQ (lane.trigger (0, 64, false, 5760, 0), 64);
    EXPECT_EQ (lane.trigger (100, 64, false, 5760, 0), -1);
    EXPECT_EQ (lane.trigger (200, 90, false, 5760, 0), 90);

    // Off and on again, or another controller or channel: the next trigger sends even the same value.
    for (const auto& [on, controller, channel] : { std::tuple { false, 74, 1 }, std::tuple { true, 74, 1 },
                                                   std::tuple { true, 71, 1 }, std::tuple { true, 71, 2 } })
    {
        lane.follow (on, controller, channel);

        if (on)
            EXPECT_EQ (lane.trigger (0, 90, false, 5760, 0), 90) << controller << " on " << channel;
    }

    lane.follow (true, 71, 2);
    EXPECT_EQ (lane.trigger (0, 90, false, 5760, 0), -1);
}

TEST_F (ModLaneTest, AGlideRampsEverySpacingToItsTargetAndStops)
{
    constexpr int spacing = modRampSpacing, start = 3 * spacing / 2, blockSize = 7 * spacing;
    ASSERT_EQ (lane.trigger (10, 0, false, 0, 0), 0);
    EXPECT_EQ (lane.trigger (start, 127, true, 10 * spacing, 0), -1);   // the ramp starts from 0 after the trigger

    // Spread over two blocks: the second block counts from 0.
    auto sent = rampBefore (blockSize);
    lane.endBlock (blockSize);
    const auto second = rampBefore (blockSize);
    for (const auto& [at, value] : second)
        sent.emplace_back (at + blockSize, value);

    ASSERT_EQ (sent.size(), 10u);

    for (size_t i = 0; i < sent.size(); ++i)
    {
        EXPECT_EQ (sent[i].first, start + spacing * (int) (i + 1));
        EXPECT_EQ (sent[i].second, modRampValue (0, 127, spacing * (int) (i + 1), 10 * spacing, 0));
    }

    EXPECT_EQ (sent.back().second, 127);
    lane.endBlock (blockSize);
    EXPECT_TRUE (rampBefore (100000).empty());
}

TEST_F (ModLaneTest, ASlowRampSendsOnlyChangedValues)
{
    lane.trigger (0, 60, false, 0, 0);
    lane.trigger (0, 62, true, modRampSpacing * 40, 0);
    const auto sent = rampBefore (100 * modRampSpacing);

    ASSERT_EQ (sent.size(), 2u);
    EXPECT_EQ (sent.front(), std::make_pair (modRampSpacing * 10, 61));
    EXPECT_EQ (sent.back(), std::make_pair (modRampSpacing * 30, 62));
}

TEST_F (ModLaneTest, ARepeatToTheSameTargetLetsTheRampRunAndAnotherTriggerReplacesIt)
{
    constexpr int spacing = modRampSpacing;
    lane.trigger (0, 0, false, 0, 0);
    lane.trigger (0, 100, true, 100 * spacing, 0);
    ASSERT_EQ (rampBefore (50 * spacing).size(), 49u);

    EXPECT_EQ (lane.trigger (50 * spacing, 100, true, 100 * spacing, 0), -1);
    EXPECT_EQ (rampBefore (51 * spacing).back(), std::make_pair (50 * spacing, 50));

    // A stage that does not glide sends its value and the ramp is over.
    EXPECT_EQ (lane.trigger (52 * spacing, 30, false, 100 * spacing, 0), 30);
    EXPECT_TRUE (rampBefore (1000 * spacing).empty());

    // A gliding stage with nothing sent before it cannot ramp: it sends its value.
    lane.follow (true, 75, 1);
    EXPECT_EQ (lane.trigger (0, 30, true, 100 * spacing, 0), 30);
}

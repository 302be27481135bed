// The transport the processor plays from inside the LV2 wrapper, given what the host reported.

#include "processor/Lv2Transport.h"

#include <gtest/gtest.h>

using namespace quorva;
using PositionInfo = juce::AudioPlayHead::PositionInfo;

namespace
{
// At this rate a quarter note lasts 24000 samples at 120 bpm and 32000 at 90 bpm; the expected
// positions below are worked out from that.
constexpr double sampleRate = 48000.0;

// An empty argument leaves its field unset in the report, which is a different input from a field
// set to 0. Tempo is 120 bpm unless a test passes its own or std::nullopt.
PositionInfo report (bool playing, std::optional<double> ppq, std::optional<juce::int64> sample, std::optional<double> bpm = 120.0)
{
    PositionInfo info;
    info.setIsPlaying (playing);

    if (ppq.has_value())
        info.setPpqPosition (*ppq);

    if (sample.has_value())
        info.setTimeInSamples (*sample);

    if (bpm.has_value())
        info.setBpm (*bpm);

    return info;
}

// An empty Optional stands for a block in which the host reported nothing.
const juce::Optional<PositionInfo> nothing;
} // namespace

// With no report to play on from, the follower must not make up a position such as 0, however many
// blocks pass.
TEST (Lv2Transport, AHostThatNeverReportsGivesNoPosition)
{
    Lv2TransportFollower follower;

    for (int block = 0; block < 3; ++block)
        EXPECT_FALSE (follower.follow (nothing, 512, sampleRate).hasValue());
}

// At 90 bpm a second holds 1.5 quarters, so the first block without a report starts at 2.0 + 100 /
// 48000 * 1.5 = 2.003125.
TEST (Lv2Transport, BetweenReportsTheTransportPlaysOnByTheBlocksPlayed)
{
    Lv2TransportFollower follower;
    const auto first = follower.follow (report (true, 2.0, 48000, 90.0), 100, sampleRate);
    ASSERT_TRUE (first.hasValue());
    EXPECT_EQ (*first->getPpqPosition(), 2.0);

    // After the reported block of 100 samples come blocks of 300, 7 and 512: each starts where
    // the ones before it ended, at 90 bpm.
    juce::int64 played = 100;

    for (const auto length : { 300, 7, 512 })
    {
        const auto next = follower.follow (nothing, length, sampleRate);
        ASSERT_TRUE (next.hasValue());
        EXPECT_TRUE (next->getIsPlaying());
        EXPECT_EQ (*next->getTimeInSamples(), 48000 + played);
        EXPECT_NEAR (*next->getPpqPosition(), 2.0 + (double) played / sampleRate * 1.5, 1.0e-12);
        EXPECT_EQ (*next->getBpm(), 90.0);
        // Added after the checks, because follow gives the position at the start of the block
        // whose length it is passed.
        played += length;
    }
}

// The last block starts at sample 51200000, about 2133.33 quarters in. The tight tolerance would
// catch a rounding error that grew with each block.
TEST (Lv2Transport, PlayingOnAddsUpNoErrorOverALongSong)
{
    Lv2TransportFollower follower;
    follower.follow (report (true, 0.0, 0), 512, sampleRate);
    juce::Optional<PositionInfo> last;

    for (int block = 1; block <= 100000; ++block)
        last = follower.follow (nothing, 512, sampleRate);

    EXPECT_EQ (*last->getTimeInSamples(), 100000 * 512);
    EXPECT_NEAR (*last->getPpqPosition(), 100000.0 * 512.0 / 24000.0, 1.0e-9);
}

// Sample 96000 is quarter 4 at 120 bpm. Once a report says the transport is stopped, block lengths
// must no longer be added to either position.
TEST (Lv2Transport, AStoppedTransportStaysWhereItStopped)
{
    Lv2TransportFollower follower;
    follower.follow (report (true, 0.0, 0), 512, sampleRate);
    follower.follow (report (false, 4.0, 96000), 512, sampleRate);

    for (int block = 0; block < 3; ++block)
    {
        const auto next = follower.follow (nothing, 512, sampleRate);
        ASSERT_TRUE (next.hasValue());
        EXPECT_FALSE (next->getIsPlaying());
        EXPECT_EQ (*next->getPpqPosition(), 4.0);
        EXPECT_EQ (*next->getTimeInSamples(), 96000);
    }
}

// The reported block is 256 samples long, so the one after it starts at 192000 + 256 = 192256. The
// blocks played before the jump must not count.
TEST (Lv2Transport, ANewReportTakesOverFromThePlayedOnPosition)
{
    Lv2TransportFollower follower;
    follower.follow (report (true, 0.0, 0), 512, sampleRate);
    follower.follow (nothing, 512, sampleRate);

    const auto jump = follower.follow (report (true, 16.0, 192000), 256, sampleRate);
    EXPECT_EQ (*jump->getPpqPosition(), 16.0);

    const auto after = follower.follow (nothing, 512, sampleRate);
    EXPECT_EQ (*after->getTimeInSamples(), 192256);
    EXPECT_NEAR (*after->getPpqPosition(), 16.0 + 256.0 / 24000.0, 1.0e-12);
}

// Sample 96000 is two seconds in: 3 quarters at 90 bpm, 4 at 120. A tempo of 0 counts as no tempo.
// With neither a song position nor a sample position there is nothing to derive from, and the
// field stays unset.
TEST (Lv2Transport, AReportWithoutASongPositionTakesItFromTheSamplePosition)
{
    struct Case
    {
        const char* name;
        std::optional<juce::int64> sample;
        std::optional<double> bpm;
        std::optional<double> expectedPpq;
    };

    const Case cases[] {
        { "sample and tempo",        96000, 90.0,         3.0 },
        { "sample, no tempo",        96000, std::nullopt, 4.0 },   // played at 120 bpm, as the engine does
        { "sample, tempo 0",         96000, 0.0,          4.0 },
        { "no sample",               std::nullopt, 90.0,  std::nullopt },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        Lv2TransportFollower follower;
        const auto reported = follower.follow (report (true, std::nullopt, c.sample, c.bpm), 512, sampleRate);
        ASSERT_TRUE (reported.hasValue());
        EXPECT_EQ (reported->getPpqPosition().hasValue(), c.expectedPpq.has_value());

        if (c.expectedPpq.has_value())
            EXPECT_NEAR (*reported->getPpqPosition(), *c.expectedPpq, 1.0e-12);

        // The position derived once plays on like a reported one.
        const auto next = follower.follow (nothing, 512, sampleRate);

        // A song position that could not be derived must stay unset in the following block too,
        // rather than start counting from 0.
        if (c.expectedPpq.has_value())
            EXPECT_GT (*next->getPpqPosition(), *c.expectedPpq);
        else
            EXPECT_FALSE (next->getPpqPosition().hasValue());
    }
}

// The last row tells a kept tempo from the 120 bpm default: two seconds make 3 quarters at the
// earlier 90 bpm, but would make 4 at 120.
TEST (Lv2Transport, AReportWithoutATempoKeepsTheLastReportedOne)
{
    struct Case
    {
        const char* name;
        std::optional<double> ppq;
        std::optional<double> bpm;
        double expectedPpq;
    };

    // After a report at 90 bpm, one at sample 96000 (two seconds in).
    const Case cases[] {
        { "song position, no tempo",    8.0,          std::nullopt, 8.0 },
        { "song position, tempo 0",     8.0,          0.0,          8.0 },
        { "no song position, no tempo", std::nullopt, std::nullopt, 3.0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        Lv2TransportFollower follower;
        follower.follow (report (true, 0.0, 0, 90.0), 512, sampleRate);
        // A block without a report in between makes sure the tempo also survives playing on.
        follower.follow (nothing, 512, sampleRate);

        const auto reported = follower.follow (report (true, c.ppq, 96000, c.bpm), 512, sampleRate);
        ASSERT_TRUE (reported.hasValue());
        // The fallback of 0 turns a missing tempo into a failed comparison instead of a read from
        // an empty Optional.
        EXPECT_EQ (reported->getBpm().orFallback (0.0), 90.0);
        EXPECT_NEAR (*reported->getPpqPosition(), c.expectedPpq, 1.0e-12);

        const auto next = follower.follow (nothing, 512, sampleRate);
        EXPECT_EQ (next->getBpm().orFallback (0.0), 90.0);
        // One block of 512 samples at 90 bpm adds 0.016 quarters, so the kept tempo must also
        // drive the playing on.
        EXPECT_NEAR (*next->getPpqPosition(), c.expectedPpq + 512.0 / sampleRate * 1.5, 1.0e-12);
    }

    // A report with a tempo of its own brings it in.
    Lv2TransportFollower follower;
    follower.follow (report (true, 0.0, 0, 90.0), 512, sampleRate);
    EXPECT_EQ (follower.follow (report (true, 4.0, 96000, 140.0), 512, sampleRate)->getBpm().orFallback (0.0), 140.0);
    // The tempo kept is the latest one reported, 140, and not the 90 from the first report.
    EXPECT_EQ (follower.follow (report (true, 8.0, 192000, std::nullopt), 512, sampleRate)->getBpm().orFallback (0.0), 140.0);
}

TEST (Lv2Transport, ResetForgetsTheLastReport)
{
    Lv2TransportFollower follower;
    follower.follow (report (true, 0.0, 0, 90.0), 512, sampleRate);
    follower.reset();
    EXPECT_FALSE (follower.follow (nothing, 512, sampleRate).hasValue());

    // Nor does its tempo outlive it.
    const auto reported = follower.follow (report (true, std::nullopt, 96000, std::nullopt), 512, sampleRate);
    EXPECT_FALSE (reported->getBpm().hasValue());
    // Had the 90 bpm survived the reset, this would be 3.0. The value 4.0 comes from the 120 bpm
    // default, which is used for the sum but not written into the tempo field.
    EXPECT_EQ (*reported->getPpqPosition(), 4.0);
}

// Blocks whose transport says nothing usable: no play head, no position, or a position without a
// song position. A VST3 host cannot deliver these (its wrapper always gives a position), so they
// are played here in-process, where the processor sees them as they are.

#include "support/TestHost.h"

#include <gtest/gtest.h>

#include <functional>

using namespace quorva;
using namespace quorva::test;

namespace
{
constexpr double samplesPerQuarter = 24000.0;   // 120 bpm at 48 kHz

struct MissingInput
{
    const char* name;
    std::function<void (TestHost&)> breakTransport;
};

const MissingInput missingInputs[] {
    { "no play head",          [] (TestHost& host) { host.processor.setPlayHead (nullptr); } },
    { "no position",           [] (TestHost& host) { host.playHead.hasPosition = false; } },
    { "no song position",      [] (TestHost& host) { host.playHead.ppq.reset(); } },
};

/** Gives the processor its full transport back, playing from `sample`. */
void restoreTransport (TestHost& host, juce::int64 sample)
{
    host.playHead = ScriptedPlayHead();
    host.processor.setPlayHead (&host.playHead);
    host.playHead.ppq = (double) sample / samplesPerQuarter;
}

std::vector<Event> offsetBy (std::vector<Event> events, juce::int64 start)
{
    for (auto& e : events)
        e.sample += start;

    return events;
}
} // namespace

TEST (TransportInput, AGapWithoutPositionTriggersNothingAndLeavesTheWalkAsItWas)
{
    for (const auto& missing : missingInputs)
    {
        SCOPED_TRACE (missing.name);
        TestHost host;
        auto& p = host.processor;

        for (int stage = 0; stage < 8; ++stage)
            p.setStageValue (stage, 0, 60 + stage);

        // Stage 3 sounds from 12000 with its gate due at 16500, inside the gap.
        host.play (13000);
        ASSERT_EQ (p.getPlaybackState().soundingNote.load(), 62);

        missing.breakTransport (host);
        const auto gap = offsetBy (host.processBlock (4096), 13000);

        // The note ends on time; no trigger, and none of a stop's centred bend or reset.
        ASSERT_EQ (gap.size(), 1u);
        EXPECT_TRUE (gap[0].isNoteOff());
        EXPECT_EQ (gap[0].note(), 62);
        EXPECT_EQ (gap[0].sample, 16500);
        EXPECT_EQ (p.getPlaybackState().playingStage.load(), 2);

        // Back on the song position the walk goes on with stage 4 at the next boundary, 18000.
        restoreTransport (host, 17096);
        const auto after = offsetBy (host.play (6000), 17096);
        ASSERT_FALSE (after.empty());
        const auto ons = eventsOfKind (after, &Event::isNoteOn);
        ASSERT_FALSE (ons.empty());
        EXPECT_EQ (ons[0].sample, 18000);
        EXPECT_EQ (ons[0].note(), 63);
        EXPECT_GE (after[0].sample, 18000);
    }
}

TEST (TransportInput, AGlideGoesOnThroughAGapWithoutPosition)
{
    for (const auto& missing : missingInputs)
    {
        SCOPED_TRACE (missing.name);
        TestHost host;
        auto& p = host.processor;
        p.setGlobalValue (1, 0);        // "1/8"
        p.setGlobalValue (2, 2);        // two stages
        p.setStageValue (1, 0, 64);
        p.setStageToggle (1, 3, true);  // slide into stage 2 at 12000

        host.play (13312);
        missing.breakTransport (host);
        const auto gap = host.processBlock (512);

        // The glide's own bends of the block, still on their way to the centre.
        ASSERT_FALSE (gap.empty());

        for (size_t i = 0; i < gap.size(); ++i)
        {
            EXPECT_TRUE (gap[i].isPitchBend());
            EXPECT_LT (gap[i].bend(), 8192);

            if (i > 0)
                EXPECT_GE (gap[i].bend(), gap[i - 1].bend());
        }

        EXPECT_EQ (p.getPlaybackState().soundingNote.load(), 64);
    }
}

// A pattern the chain or a queued load brings in on a boundary after the first one of a block.

#include "support/TestHost.h"

#include <gtest/gtest.h>

namespace quorva
{
namespace
{
using namespace test;

/** Makes the current pattern `length` stages playing base, base + 1, ... at a rate. */
void setPattern (StageSequencerAudioProcessor& p, int base, int length, int rate)
{
    p.setGlobalValue (GlobalValueType::rate, rate);
    p.setGlobalValue (GlobalValueType::mainLength, length);

    for (int s = 0; s < length; ++s)
        p.setStageValue (s, StageValueType::pitch, base + s);
}

std::vector<std::pair<juce::int64, int>> noteOnsOf (const std::vector<Event>& events)
{
    std::vector<std::pair<juce::int64, int>> result;

    for (const auto& e : eventsOfKind (events, &Event::isNoteOn))
        result.emplace_back (e.sample, e.note());

    return result;
}
} // namespace

TEST (CycleStartLoad, ALoadOnALaterBoundaryOfTheBlockPlaysTheNewPatternFromThatBoundary)
{
    // Blocks of 16384 samples at 48 kHz and 120 bpm hold two or three pulses of "1/16" (6000
    // samples). The new pattern plays "1/8D" (18000 samples), counted from the boundary it was
    // loaded on: from the song start its pulses would fall on multiples of 18000 instead.
    constexpr int sixteenth = 1, dottedEighth = 9;
    using NoteOns = std::vector<std::pair<juce::int64, int>>;

    struct Case
    {
        const char* name;
        bool chain;
        NoteOns expected;
    };

    const Case cases[] {
        // The chain loads the first step's pattern at 0 and the second's at 12000, both in the
        // first block.
        { "chain", true, { { 0, 60 }, { 6000, 61 }, { 12000, 72 }, { 30000, 73 }, { 48000, 74 } } },
        // Queued after the first block: 18000 (pulse 3) is no cycle start, 24000 is.
        { "queued load", false, { { 0, 60 }, { 6000, 61 }, { 12000, 60 }, { 18000, 61 }, { 24000, 72 }, { 42000, 73 }, { 60000, 74 } } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        TestHost host (48000.0, 16384);
        auto& p = host.processor;

        setPattern (p, 60, 2, sixteenth);
        p.storeMemory (0);
        setPattern (p, 72, 3, dottedEighth);
        p.storeMemory (1);
        setPattern (p, 60, 2, sixteenth);

        if (c.chain)
        {
            p.setChainStepMemory (0, 1);
            p.setChainStepMemory (1, 2);
            p.setGlobalValue (GlobalValueType::memoryChainEnabled, 1.0);
        }

        auto events = host.play (16384);

        if (! c.chain)
            p.queueMemoryLoad (1);

        const auto rest = host.play (3 * 16384);

        for (const auto& e : rest)
            events.push_back ({ e.sample + 16384, e.message });

        EXPECT_EQ (noteOnsOf (events), c.expected);
    }
}
} // namespace quorva

#include "processor/MidiBlockWriter.h"

#include <gtest/gtest.h>

using namespace quorva;

namespace
{
/** The writer and addEvent given the same messages, in order and out of order, with messages
    added to the buffer directly in between: both buffers must hold the same bytes. */
struct WriterAgainstAddEvent
{
    juce::MidiBuffer written, expected;
    MidiBlockWriter writer;

    explicit WriterAgainstAddEvent (const juce::MidiBuffer& passingThrough)
        : written (passingThrough), expected (passingThrough)
    {
        writer.begin (written);
    }

    void engineSends (int sample, juce::uint8 data1)
    {
        writer.add (0x90, data1, 100, sample);
        expected.addEvent (juce::MidiMessage::noteOn (1, data1, (juce::uint8) 100), sample);
    }

    void passesThrough (int sample, juce::uint8 data1)
    {
        const juce::uint8 bytes[3] { 0xb0, data1, 1 };
        written.addEvent (bytes, 3, sample);
        expected.addEvent (bytes, 3, sample);
    }

    bool same() const
    {
        return written.data.size() == expected.data.size()
            && std::memcmp (written.data.begin(), expected.data.begin(), (size_t) written.data.size()) == 0;
    }
};
} // namespace

TEST (MidiBlockWriter, PutsEveryMessageWhereAddEventWould)
{
    juce::MidiBuffer empty, incoming;
    incoming.addEvent (juce::MidiMessage::controllerEvent (2, 7, 90), 10);
    incoming.addEvent (juce::MidiMessage::controllerEvent (2, 7, 91), 300);

    juce::Random random (7);

    for (const auto* start : { &empty, &incoming })
    {
        WriterAgainstAddEvent check (*start);

        for (int i = 0; i < 2000; ++i)
        {
            // Mostly in time order, as the engine sends, with late bends and ties at one sample.
            const int sample = random.nextInt (10) < 8 ? i / 3 : random.nextInt (700);

            if (random.nextInt (50) == 0)
                check.passesThrough (sample, (juce::uint8) (i % 128));
            else
                check.engineSends (sample, (juce::uint8) (i % 128));
        }

        EXPECT_TRUE (check.same());
        EXPECT_EQ (check.written.getNumEvents(), check.expected.getNumEvents());
    }
}

TEST (MidiBlockWriter, StartsAfreshWithEachBlocksBuffer)
{
    juce::MidiBuffer incoming;
    incoming.addEvent (juce::MidiMessage::controllerEvent (1, 7, 90), 500);
    WriterAgainstAddEvent check (incoming);
    check.engineSends (600, 60);

    // The next block's buffer, cleared and refilled by the host, to the same size as before.
    check.written.clear();
    check.expected.clear();
    check.written.addEvent (juce::MidiMessage::controllerEvent (1, 7, 90), 900);
    check.written.addEvent (juce::MidiMessage::controllerEvent (1, 7, 90), 950);
    check.expected = check.written;
    check.writer.begin (check.written);
    check.engineSends (100, 61);
    check.engineSends (960, 62);

    EXPECT_TRUE (check.same());
}

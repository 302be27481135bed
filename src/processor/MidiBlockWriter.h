#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <limits>

namespace quorva
{
/** Adds the engine's messages to a block's buffer in the places MidiBuffer::addEvent gives them,
    without addEvent's search from the buffer's start for each one: a message at or after the
    buffer's last goes straight to its end. The engine sends nearly all of a block's messages in
    time order, so a block of thousands of them costs their number, not its square. A message
    added to the buffer directly in between is noticed by the buffer's size, at the cost of one
    walk through it. Audio thread. */
class MidiBlockWriter
{
public:
    /** The block's buffer, as it stands with what passes through. */
    void begin (juce::MidiBuffer& buffer) noexcept;

    /** A three-byte message at a sample of the block. The bytes come as values, not as an array:
        an array just built byte by byte and read back as a whole stalls the processor. */
    void add (juce::uint8 status, juce::uint8 data1, juce::uint8 data2, int sample) noexcept
    {
        if (buffer->data.size() == knownSize && sample >= lastSample)
            append (status, data1, data2, sample);
        else
            insert (status, data1, data2, sample);
    }

private:
    // MidiBuffer's own layout of an event: its sample, its size, then its bytes.
    static constexpr int headerBytes = (int) (sizeof (juce::int32) + sizeof (juce::uint16));

    void append (juce::uint8 status, juce::uint8 data1, juce::uint8 data2, int sample) noexcept
    {
        // Grows the buffer only when it lacks room, as addEvent would.
        auto& data = buffer->data;
        const int offset = data.size();
        data.insertMultiple (offset, 0, headerBytes + 3);
        auto* event = data.begin() + offset;
        juce::writeUnaligned<juce::int32> (event, sample);
        juce::writeUnaligned<juce::uint16> (event + sizeof (juce::int32), (juce::uint16) 3);
        event[headerBytes] = status;
        event[headerBytes + 1] = data1;
        event[headerBytes + 2] = data2;
        lastSample = sample;
        knownSize = data.size();
    }

    void findLastEvent() noexcept;
    void insert (juce::uint8 status, juce::uint8 data1, juce::uint8 data2, int sample) noexcept;

    // With no event in the buffer, every sample comes at its end.
    static constexpr int noEvent = std::numeric_limits<int>::min();

    juce::MidiBuffer* buffer = nullptr;
    int knownSize = 0;          // the buffer's size in bytes when its last event was found
    int lastSample = noEvent;   // that event's sample
};
} // namespace quorva

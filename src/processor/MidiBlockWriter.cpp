/*
 * Takes the messages that add cannot append at once: it looks for the last event again if the
 * buffer's size has changed, and leaves a message earlier than that event to addEvent.
 */
#include "MidiBlockWriter.h"

namespace quorva
{
void MidiBlockWriter::begin (juce::MidiBuffer& blockBuffer) noexcept
{
    buffer = &blockBuffer;
    findLastEvent();
}

void MidiBlockWriter::findLastEvent() noexcept
{
    lastSample = noEvent;

    for (const auto event : *buffer)
        lastSample = event.samplePosition;

    knownSize = buffer->data.size();
}

void MidiBlockWriter::insert (juce::uint8 status, juce::uint8 data1, juce::uint8 data2, int sample) noexcept
{
    if (buffer->data.size() != knownSize)
        findLastEvent();

    if (sample < lastSample)
    {
        const juce::uint8 bytes[3] { status, data1, data2 };
        buffer->addEvent (bytes, 3, sample);
        // lastSample stays valid, as the new message went in before that event.
        knownSize = buffer->data.size();
    }
    else
    {
        append (status, data1, data2, sample);
    }
}
} // namespace quorva

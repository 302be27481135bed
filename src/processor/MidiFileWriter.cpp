/*
 * Converts sample positions to ticks at one steady tempo and builds a single-track MIDI file from
 * them, as an object or as bytes. The sample-based functions convert their events and end
 * position, then hand over to the tick-based ones, so the track is laid out in one place.
 */
#include "MidiFileWriter.h"

#include <cmath>

namespace quorva
{
namespace
{
    constexpr double microsecondsPerMinute = 60.0e6;

    /** 4/4 with the standard 24 MIDI clocks per click and 8 thirty-second notes per quarter note. */
    juce::MidiMessage commonTimeSignature()
    {
        // The denominator is stored as a power of two, so the 2 after the 4 means quarter notes.
        const juce::uint8 bytes[] { 0xff, 0x58, 0x04, 4, 2, 24, 8 };
        return { bytes, (int) sizeof (bytes), 0.0 };
    }

    juce::MidiMessage atTick (juce::MidiMessage message, juce::int64 tick)
    {
        // The file reads time stamps as ticks, so the block offset the message carries must be
        // replaced.
        message.setTimeStamp ((double) tick);
        return message;
    }
} // namespace

juce::int64 sampleToTick (juce::int64 sample, double bpm, double sampleRate)
{
    // One second at 48 kHz and 120 bpm gives 48000 * 120 * 960 / (60 * 48000) = 1920 ticks. Each
    // tick comes from an absolute position, so rounding errors do not add up.
    return (juce::int64) std::llround ((double) sample * bpm * ticksPerQuarterNote / (60.0 * sampleRate));
}

juce::MidiFile createMidiFileAtTicks (const std::vector<TickedMessage>& messages, double bpm, juce::int64 endTick)
{
    juce::MidiMessageSequence track;
    track.addEvent (commonTimeSignature());
    track.addEvent (juce::MidiMessage::tempoMetaEvent ((int) std::lround (microsecondsPerMinute / bpm)));

    for (const auto& ticked : messages)
    {
        track.addEvent (atTick (ticked.message, ticked.tick));
        endTick = juce::jmax (endTick, ticked.tick);
    }

    track.addEvent (atTick (juce::MidiMessage::endOfTrack(), endTick));

    juce::MidiFile file;
    file.setTicksPerQuarterNote (ticksPerQuarterNote);
    file.addTrack (track);
    return file;
}

juce::MemoryBlock midiFileBytesAtTicks (const std::vector<TickedMessage>& messages, double bpm, juce::int64 endTick)
{
    // Written as a negation so that a NaN tempo, which fails every such comparison, is turned away
    // too.
    if (! (bpm >= slowestMidiFileTempo))
        return {};

    juce::MemoryOutputStream stream;
    createMidiFileAtTicks (messages, bpm, endTick).writeTo (stream);
    return stream.getMemoryBlock();
}

namespace
{
    std::vector<TickedMessage> atTicks (const std::vector<MidiEvent>& events, double bpm, double sampleRate)
    {
        std::vector<TickedMessage> messages;
        messages.reserve (events.size());

        for (const auto& event : events)
            messages.push_back ({ sampleToTick (event.sample, bpm, sampleRate), event.message });

        return messages;
    }
} // namespace

juce::MidiFile createMidiFile (const std::vector<MidiEvent>& events, double bpm, double sampleRate, juce::int64 endSample)
{
    return createMidiFileAtTicks (atTicks (events, bpm, sampleRate), bpm, sampleToTick (endSample, bpm, sampleRate));
}

juce::MemoryBlock midiFileBytes (const std::vector<MidiEvent>& events, double bpm, double sampleRate, juce::int64 endSample)
{
    return midiFileBytesAtTicks (atTicks (events, bpm, sampleRate), bpm, sampleToTick (endSample, bpm, sampleRate));
}
} // namespace quorva

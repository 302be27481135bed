#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <vector>

namespace quorva
{
/** One MIDI message with its sample position. The message keeps the time stamp the plug-in's
    buffer gave it, its offset inside its block; `sample` is the position that counts. */
struct MidiEvent
{
    juce::int64 sample = 0;   // inside the block, or absolute when collected over several blocks
    juce::MidiMessage message;
};

constexpr int ticksPerQuarterNote = 960;

/** The MIDI file tick of an absolute sample position at a steady tempo. */
juce::int64 sampleToTick (juce::int64 sample, double bpm, double sampleRate);

/** The slowest tempo a file's tempo event can hold: its microseconds per quarter note fit in
    three bytes. */
constexpr double slowestMidiFileTempo = 60.0e6 / 0xffffff;

/** One MIDI message at a MIDI file tick (960 per quarter note). */
struct TickedMessage
{
    juce::int64 tick = 0;
    juce::MidiMessage message;
};

/** One track holding a 4/4 time signature, the tempo, the messages at their ticks and the end of
    the track at `endTick`, or at the last message if that comes later. */
juce::MidiFile createMidiFileAtTicks (const std::vector<TickedMessage>& messages, double bpm, juce::int64 endTick);

/** The Standard MIDI File of createMidiFileAtTicks as bytes; empty for a tempo slower than the
    file can hold. */
juce::MemoryBlock midiFileBytesAtTicks (const std::vector<TickedMessage>& messages, double bpm, juce::int64 endTick);

/** One track holding a 4/4 time signature, the tempo, the events at the ticks of their absolute
    sample positions (their messages' own time stamps are not used) and the end of the track at
    `endSample`, or at the last event if that comes later. */
juce::MidiFile createMidiFile (const std::vector<MidiEvent>& events, double bpm, double sampleRate, juce::int64 endSample);

/** The Standard MIDI File of createMidiFile as bytes; empty for a tempo slower than the file can
    hold. */
juce::MemoryBlock midiFileBytes (const std::vector<MidiEvent>& events, double bpm, double sampleRate, juce::int64 endSample);
} // namespace quorva

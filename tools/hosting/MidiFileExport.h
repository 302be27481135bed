#pragma once

#include "HostHarness.h"

namespace quorva::hosting
{
constexpr int ticksPerQuarterNote = 960;

/** The MIDI file tick of an absolute sample position at a steady tempo. */
juce::int64 sampleToTick (juce::int64 sample, double bpm, double sampleRate);

/** The slowest tempo a file's tempo event can hold: its microseconds per quarter note fit in
    three bytes. */
constexpr double slowestMidiFileTempo = 60.0e6 / 0xffffff;

/** One track holding a 4/4 time signature, the tempo, the events at the ticks of their absolute
    sample positions (their messages' own time stamps are not used) and the end of the track at
    `endSample`, or at the last event if that comes later. */
juce::MidiFile createMidiFile (const std::vector<MidiEvent>& events, double bpm, double sampleRate, juce::int64 endSample);

/** Writes the events as a Standard MIDI File through a temporary file; false when it cannot,
    also for a tempo slower than the file can hold. */
bool writeMidiFile (const std::vector<MidiEvent>& events, double bpm, double sampleRate, juce::int64 endSample,
                    const juce::File& file);
} // namespace quorva::hosting

#pragma once

#include "HostHarness.h"

namespace quorva::hosting
{
constexpr int ticksPerQuarterNote = 960;

/** The MIDI file tick of an absolute sample position at a steady tempo. */
juce::int64 sampleToTick (juce::int64 sample, double bpm, double sampleRate);

/** One track holding a 4/4 time signature, the tempo and the events at their ticks. */
juce::MidiFile createMidiFile (const std::vector<MidiEvent>& events, double bpm, double sampleRate);

/** Writes the events as a Standard MIDI File through a temporary file; false when it cannot. */
bool writeMidiFile (const std::vector<MidiEvent>& events, double bpm, double sampleRate, const juce::File& file);
} // namespace quorva::hosting

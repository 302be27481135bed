/*
 * Turns MIDI events at absolute sample positions into a one-track file at a steady tempo and puts
 * it on disk. sampleToTick places the events for createMidiFile; writeMidiFile fills a temporary
 * file and swaps it for the target once the stream is flushed and closed, so a failed write leaves
 * an earlier target as it was.
 */
#include "MidiFileExport.h"

#include <cmath>

namespace quorva::hosting
{
juce::int64 sampleToTick (juce::int64 sample, double bpm, double sampleRate)
{
    // At 120 bpm and 48000 Hz, sample 24000 gives 24000 * 120 * 960 / 2880000 = 960 ticks, one
    // quarter note.
    return (juce::int64) std::llround ((double) sample * bpm * ticksPerQuarterNote / (60.0 * sampleRate));
}

juce::MidiFile createMidiFile (const std::vector<MidiEvent>& events, double bpm, double sampleRate)
{
    juce::MidiMessageSequence track;
    track.addEvent (juce::MidiMessage::timeSignatureMetaEvent (4, 4), 0.0);
    track.addEvent (juce::MidiMessage::tempoMetaEvent ((int) std::lround (60.0e6 / bpm)), 0.0);

    for (const auto& event : events)
        track.addEvent (event.message, (double) sampleToTick (event.sample, bpm, sampleRate));

    juce::MidiFile file;
    file.setTicksPerQuarterNote (ticksPerQuarterNote);
    file.addTrack (track);
    return file;
}

bool writeMidiFile (const std::vector<MidiEvent>& events, double bpm, double sampleRate, const juce::File& file)
{
    juce::TemporaryFile temporary (file);

    {
        juce::FileOutputStream stream (temporary.getFile());

        if (! stream.openedOk() || ! createMidiFile (events, bpm, sampleRate).writeTo (stream))
            return false;

        stream.flush();

        if (stream.getStatus().failed())
            return false;
    }

    return temporary.overwriteTargetFileWithTemporary();
}
} // namespace quorva::hosting

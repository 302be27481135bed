#pragma once

#include "processor/StageSequencerAudioProcessor.h"

#include <optional>
#include <vector>

namespace quorva::test
{
/** A play head whose every answer the test sets. */
struct ScriptedPlayHead : juce::AudioPlayHead
{
    bool hasPosition = true;
    bool playing = true;
    std::optional<double> ppq = 0.0;
    std::optional<double> bpm = 120.0;

    juce::Optional<PositionInfo> getPosition() const override;
};

/** One MIDI message the processor emitted, with its sample position. */
struct Event
{
    juce::int64 sample = 0;   // inside the block, or absolute when collected over several blocks
    juce::MidiMessage message;

    bool isNoteOn() const       { return message.isNoteOn(); }
    bool isNoteOff() const      { return message.isNoteOff (false); }
    bool isPitchBend() const    { return message.isPitchWheel(); }
    int note() const            { return message.getNoteNumber(); }
    int bend() const            { return message.getPitchWheelValue(); }
};

std::vector<Event> eventsOfKind (const std::vector<Event>& events, bool (Event::*kind)() const);

/** Runs a processor in-process against a scripted transport. */
class TestHost
{
public:
    explicit TestHost (double sampleRate = 48000.0, int blockSize = 512, juce::int64 seed = 1);

    StageSequencerAudioProcessor processor;
    ScriptedPlayHead playHead;
    double sampleRate;
    int blockSize;

    /** One block at the play head's current state; events carry offsets inside the block. */
    std::vector<Event> processBlock (int numSamples, const juce::MidiBuffer& incoming = {});

    /** Plays blocks from the play head's position onwards, moving the song position with the
        tempo; events carry sample positions counted from the first block's start. */
    std::vector<Event> play (juce::int64 totalSamples);

    /** Sets the song position so that `sample` samples from song position 0 is the block start. */
    void locateToSample (juce::int64 sample);

    double samplesPerQuarter() const    { return sampleRate * 60.0 / playHead.bpm.value_or (120.0); }

private:
    juce::AudioBuffer<float> audio;
};
} // namespace quorva::test

#pragma once

#include "ClockMath.h"
#include "StageSequencerAudioProcessor.h"

namespace quorva
{
/** What the engine works out about one block before it handles a trigger. */
struct StageSequencerAudioProcessor::Block
{
    int numSamples = 0;
    double bpm = 120.0;
    double pulseLength = 0.25;
    PulsePosition pulse;
    CycleLayout layout;
    int direction = 0;
    int stage = 0;
    int pulseInStage = 0;
    int ratchetCount = 1;
    int ratchetIndex = 0;
    bool newPulse = false;
    int transposeOffset = 0;
};

namespace midi
{
    inline void add (juce::MidiBuffer& buffer, juce::uint8 status, int data1, int data2, int sample) noexcept
    {
        const juce::uint8 bytes[3] { status, (juce::uint8) data1, (juce::uint8) data2 };
        buffer.addEvent (bytes, 3, sample);
    }

    inline void noteOn (juce::MidiBuffer& b, int note, int velocity, int sample) noexcept  { add (b, 0x90, note, velocity, sample); }
    inline void noteOff (juce::MidiBuffer& b, int note, int sample) noexcept               { add (b, 0x80, note, 0, sample); }
    inline void pitchBend (juce::MidiBuffer& b, int value, int sample) noexcept            { add (b, 0xe0, value & 0x7f, (value >> 7) & 0x7f, sample); }
} // namespace midi
} // namespace quorva

#pragma once

#include "ClockMath.h"
#include "MidiBlockWriter.h"
#include "PlayedRecording.h"
#include "StageSequencerAudioProcessor.h"

#include <limits>

namespace quorva
{
/** The bends a running glide lays out over one block, sent once the block knows where a new
    note cuts them off. */
struct GlideBends
{
    int count = 0;
    int sample[9] {};
    int value[9] {};
};

/** What the engine keeps about one block while it walks through the block's trigger points. */
struct StageSequencerAudioProcessor::Block
{
    int numSamples = 0;
    double bpm = 120.0;
    PulseGrid grid;
    CycleLayout layout;
    int direction = 0;
    int dueNoteOff = -1;                                   // sample of the sounding note's note-off
    bool dropsTriggers = false;                            // no key holds the pattern: nothing starts
    GlideBends glide;
    int glideCut = std::numeric_limits<int>::max();        // first sample at which a new pitch sounds
};

/** One point of the block where a pulse boundary or a ratchet repeat may trigger. */
struct StageSequencerAudioProcessor::Trigger
{
    int sample = 0;
    double position = 0.0;      // song position of the point
    int pulseCounter = 0;
    bool boundary = false;      // else a ratchet repeat
    int stage = 0;
    int pulseInStage = 0;
    int ratchetCount = 1;
    int ratchetIndex = 0;
    bool newPulse = false;
    int transposeOffset = 0;
    int keyOffset = 0;          // from the keyboard, added to the transpose step's
};

/** Where the engine writes one stretch of a block: the block's buffer, with the stretch's own
    sample 0 at `offset`. The engine counts samples from its stretch's start. What the engine
    sends is also kept by the recorder, when there is one. */
struct MidiOut
{
    MidiBlockWriter& writer;
    int offset = 0;
    PlayedRecorder* recorder = nullptr;

    /** The same buffer from `sample` of this stretch on. */
    MidiOut from (int sample) const noexcept    { return { writer, offset + sample, recorder }; }
};

/** The messages the engine sends; `channel` counts from 1 to 16. */
namespace midi
{
    inline void add (const MidiOut& out, juce::uint8 status, int channel, int data1, int data2, int sample) noexcept
    {
        // Read before the buffer is written, which the compiler must assume could change them.
        const auto statusByte = (juce::uint8) (status | ((channel - 1) & 0x0f));
        const int at = out.offset + sample;
        auto* const recorder = out.recorder;
        out.writer.add (statusByte, (juce::uint8) data1, (juce::uint8) data2, at);

        if (recorder != nullptr)
            recorder->record (statusByte, (juce::uint8) data1, (juce::uint8) data2, at);
    }

    inline void noteOn (const MidiOut& o, int channel, int note, int velocity, int sample) noexcept  { add (o, 0x90, channel, note, velocity, sample); }
    inline void noteOff (const MidiOut& o, int channel, int note, int sample) noexcept               { add (o, 0x80, channel, note, 0, sample); }
    inline void pitchBend (const MidiOut& o, int channel, int value, int sample) noexcept            { add (o, 0xe0, channel, value & 0x7f, (value >> 7) & 0x7f, sample); }
    inline void controlChange (const MidiOut& o, int channel, int controller, int value, int sample) noexcept { add (o, 0xb0, channel, controller, value, sample); }
} // namespace midi
} // namespace quorva

#pragma once

#include "MidiFileWriter.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>

namespace quorva
{
/** How a clip is played: from bar 1 for a number of 4/4 bars at a steady tempo, in blocks of
    one size. The defaults are those of quorva-render and of the editor's MIDI export, so that
    both write the same file for the same state, tempo and bar count. */
struct ClipRenderSettings
{
    static constexpr double defaultTempo = 120.0;
    static constexpr int quartersPerBar = 4;

    double bpm = defaultTempo;
    double sampleRate = 48000.0;
    int blockSize = 512;
    int bars = 4;

    /** The sample where the last bar ends. */
    juce::int64 endSample() const noexcept;
};

/** Plays the processor offline as a host plays it: one block with the transport stopped at
    bar 1 (a processor takes in parameter writes at the start of a block), the bars from bar 1
    on, and one block stopped at the end, in which the processor ends what still sounds. The
    processor must be prepared for the settings' sample rate and block size; it is given a play
    head of the render's own, and none afterwards. `incoming` (in time order, at samples from
    bar 1) reaches the processor's MIDI input in the blocks that hold them. The hooks run just
    before the first playing block and just before the final stopped one (parameter writes made
    there act at that block's start); `afterBlock` after every playing block. Returns what the
    playing and the final stop sent, at absolute sample positions. */
struct ClipRenderHooks
{
    std::function<void()> beforePlay, beforeStop, afterBlock;
};

std::vector<MidiEvent> renderClip (juce::AudioProcessor& processor, const ClipRenderSettings& settings,
                                   const std::vector<MidiEvent>& incoming = {}, const ClipRenderHooks& hooks = {});
} // namespace quorva

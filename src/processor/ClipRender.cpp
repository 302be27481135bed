/*
 * Renders a clip by driving the processor with a play head that this code moves itself. Each
 * playing block sets the position first, then plays, then collects the MIDI output, as the
 * processor may read the position while it runs and collect adds the same position to the event
 * offsets.
 */
#include "ClipRender.h"

#include <cmath>

namespace quorva
{
namespace
{
    /** A transport that plays on at one tempo, moved by the render block by block. */
    struct SteadyPlayHead : juce::AudioPlayHead
    {
        juce::Optional<PositionInfo> getPosition() const override
        {
            PositionInfo info;
            info.setIsPlaying (playing);
            info.setTimeInSamples (sample);
            info.setBpm (bpm);
            info.setPpqPosition (ppq);
            return info;
        }

        bool playing = false;
        juce::int64 sample = 0;
        double bpm = ClipRenderSettings::defaultTempo;
        double ppq = 0.0;
    };
} // namespace

juce::int64 ClipRenderSettings::endSample() const noexcept
{
    // At 120 bpm and 48000 Hz a quarter is 24000 samples, so four bars of four end at 384000.
    return (juce::int64) std::llround (sampleRate * 60.0 / bpm * quartersPerBar * bars);
}

std::vector<MidiEvent> renderClip (juce::AudioProcessor& processor, const ClipRenderSettings& settings,
                                   const std::vector<MidiEvent>& incoming, const ClipRenderHooks& hooks)
{
    SteadyPlayHead playHead;
    playHead.bpm = settings.bpm;
    processor.setPlayHead (&playHead);
    // The play head is a local, so the processor must let go of it on every way out, before it is
    // destroyed.
    const juce::ScopeGuard noPlayHead { [&processor] { processor.setPlayHead (nullptr); } };

    const auto channels = juce::jmax (1, processor.getTotalNumInputChannels(), processor.getTotalNumOutputChannels());
    juce::AudioBuffer<float> audio (channels, settings.blockSize);
    juce::MidiBuffer midi;
    std::vector<MidiEvent> events;

    const auto playBlock = [&] (int numSamples, const juce::MidiBuffer& input)
    {
        juce::AudioBuffer<float> block (audio.getArrayOfWritePointers(), channels, numSamples);
        block.clear();
        // A copy, since the processor writes its output into the same buffer.
        midi = input;
        processor.processBlock (block, midi);
    };

    const auto collect = [&]
    {
        for (const auto metadata : midi)
            events.push_back ({ playHead.sample + metadata.samplePosition, metadata.getMessage() });
    };

    // Its output is not collected, so events sent here are left out of the result.
    playBlock (settings.blockSize, {});

    if (hooks.beforePlay)
        hooks.beforePlay();

    playHead.playing = true;
    const auto endSample = settings.endSample();
    const auto quartersPerSample = settings.bpm / (60.0 * settings.sampleRate);

    size_t nextIncoming = 0;

    for (juce::int64 done = 0; done < endSample;)
    {
        playHead.sample = done;
        playHead.ppq = (double) done * quartersPerSample;
        // At 130 bpm, with the other settings at their defaults, the end is 354462, so 692 full
        // blocks leave a last one of 158.
        const auto length = (int) juce::jmin ((juce::int64) settings.blockSize, endSample - done);
        juce::MidiBuffer blockInput;

        // The index only moves forward, which is why the events must be in time order; those
        // before sample 0 are skipped and those from endSample on are not sent.
        for (; nextIncoming < incoming.size() && incoming[nextIncoming].sample < done + length; ++nextIncoming)
            if (incoming[nextIncoming].sample >= done)
                blockInput.addEvent (incoming[nextIncoming].message, (int) (incoming[nextIncoming].sample - done));

        playBlock (length, blockInput);
        collect();
        done += length;

        if (hooks.afterBlock)
            hooks.afterBlock();
    }

    if (hooks.beforeStop)
        hooks.beforeStop();

    playHead.playing = false;
    // Events of the stop get positions from endSample on, past the last bar.
    playHead.sample = endSample;
    playHead.ppq = (double) endSample * quartersPerSample;
    playBlock (settings.blockSize, {});
    collect();
    return events;
}
} // namespace quorva

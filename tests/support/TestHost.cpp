/*
 * Drives a processor block by block under a transport the test scripts. Construction seeds and
 * prepares the processor; play() then cuts a length into blocks, sets the song position before
 * each and passes them to processBlock(), which returns the MIDI the processor left in its buffer.
 */
#include "TestHost.h"

namespace quorva::test
{
juce::Optional<juce::AudioPlayHead::PositionInfo> ScriptedPlayHead::getPosition() const
{
    // No position at all is a different answer from a position whose tempo or song position is
    // left unset below.
    if (! hasPosition)
        return {};

    PositionInfo info;
    info.setIsPlaying (playing);

    if (ppq.has_value())
        info.setPpqPosition (*ppq);

    if (bpm.has_value())
        info.setBpm (*bpm);

    return info;
}

std::vector<Event> eventsOfKind (const std::vector<Event>& events, bool (Event::*kind)() const)
{
    std::vector<Event> result;

    for (const auto& e : events)
        if ((e.*kind)())
            result.push_back (e);

    return result;
}

TestHost::TestHost (double rate, int block, juce::int64 seed)
    : sampleRate (rate), blockSize (block), audio (2, block)
{
    processor.seedRandom (seed);
    processor.setPlayHead (&playHead);
    processor.setRateAndBufferSizeDetails (rate, block);
    processor.prepareToPlay (rate, block);
}

std::vector<Event> TestHost::processBlock (int numSamples, const juce::MidiBuffer& incoming)
{
    if (audio.getNumSamples() < numSamples)
        audio.setSize (2, numSamples);

    // The view borrows the channels of `audio` but is exactly numSamples long, even when `audio`
    // is larger.
    juce::AudioBuffer<float> view (audio.getArrayOfWritePointers(), 2, numSamples);
    juce::MidiBuffer midi (incoming);
    processor.processBlock (view, midi);

    std::vector<Event> events;

    for (const auto metadata : midi)
        events.push_back ({ metadata.samplePosition, metadata.getMessage() });

    return events;
}

std::vector<Event> TestHost::play (juce::int64 totalSamples)
{
    std::vector<Event> events;
    const auto start = playHead.ppq;

    for (juce::int64 done = 0; done < totalSamples;)
    {
        // Computed from the start each time, so rounding errors do not add up over many blocks.
        if (start.has_value())
            playHead.ppq = *start + (double) done / samplesPerQuarter();

        const int n = (int) std::min<juce::int64> (blockSize, totalSamples - done);

        for (auto& e : processBlock (n))
            events.push_back ({ e.sample + done, e.message });

        done += n;
    }

    // Leaves the song position at the end of the played length, so the next play() carries on from
    // there.
    if (start.has_value())
        playHead.ppq = *start + (double) totalSamples / samplesPerQuarter();

    return events;
}

void TestHost::locateToSample (juce::int64 sample)
{
    playHead.ppq = (double) sample / samplesPerQuarter();
}
} // namespace quorva::test

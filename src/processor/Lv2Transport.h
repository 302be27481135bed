#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace quorva
{
/** Gives every block of an LV2 host a transport position.

    An LV2 host may send its time position only when the transport does something else than
    play on (start, stop, a jump, a new tempo), and the framework's LV2 wrapper hands the processor
    that position for the block in which it arrived alone. Between two reports the transport
    plays on as last reported: the song position and sample time advance by the blocks played
    since, at the reported tempo, measured from the report so that no error adds up. A report
    without a usable tempo keeps the last one reported, as hosts may leave out a tempo that did
    not change. Before the first report there is no position at all, as with a host that sends
    none. Audio thread only. */
class Lv2TransportFollower
{
public:
    using PositionInfo = juce::AudioPlayHead::PositionInfo;

    /** The position for a block of `numSamples` samples, given what the host reported for it. */
    juce::Optional<PositionInfo> follow (const juce::Optional<PositionInfo>& reported, int numSamples, double sampleRate) noexcept;

    /** Forgets the last report and its tempo, as when the host prepares the plug-in anew. */
    void reset() noexcept;

private:
    PositionInfo withLastTempo (PositionInfo info) noexcept;

    juce::Optional<PositionInfo> report;
    juce::Optional<double> reportedTempo;   // the last usable tempo a report gave
    juce::int64 samplesSinceReport = 0;   // played from the report to the block asked for
    int lastBlockSamples = 0;
};
} // namespace quorva

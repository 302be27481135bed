/*
 * Stores the latest report, completed with a tempo and a song position, and extrapolates from it
 * for the blocks that come without one. The tempo is filled in first, because deriving a song
 * position from the sample time needs it. follow has to run once per block and in order, since a
 * block's length only counts towards the position of the block after it.
 */
#include "Lv2Transport.h"
#include "ClockMath.h"

#include <algorithm>
#include <cmath>

namespace quorva
{
namespace
{
    /** The tempo the engine plays a position at (its pulse grid takes no tempo below 1 bpm). */
    double tempoOf (const juce::AudioPlayHead::PositionInfo& info) noexcept
    {
        return std::max (usableTempo (info.getBpm().orFallback (0.0)), 1.0);
    }

    /** The report with a song position, from its sample position where it gives none. */
    juce::AudioPlayHead::PositionInfo withSongPosition (juce::AudioPlayHead::PositionInfo info, double sampleRate) noexcept
    {
        const auto samples = info.getTimeInSamples();

        // At 48 kHz and 120 bpm, sample 48000 gives 1 s * 120 / 60 = 2 quarter notes.
        if (! info.getPpqPosition().hasValue() && samples.hasValue() && std::isfinite (sampleRate) && sampleRate > 0.0)
            info.setPpqPosition ((double) *samples / sampleRate * tempoOf (info) / 60.0);

        return info;
    }

    juce::AudioPlayHead::PositionInfo playedOn (juce::AudioPlayHead::PositionInfo info, juce::int64 numSamples, double sampleRate) noexcept
    {
        if (const auto samples = info.getTimeInSamples())
            info.setTimeInSamples (*samples + numSamples);

        // Without a usable sample rate only the sample time moves on; seconds and song position
        // stay as reported.
        if (! (std::isfinite (sampleRate) && sampleRate > 0.0))
            return info;

        const auto seconds = (double) numSamples / sampleRate;

        if (const auto time = info.getTimeInSeconds())
            info.setTimeInSeconds (*time + seconds);

        if (const auto ppq = info.getPpqPosition())
            info.setPpqPosition (*ppq + seconds * tempoOf (info) / 60.0);

        return info;
    }
} // namespace

juce::Optional<Lv2TransportFollower::PositionInfo> Lv2TransportFollower::follow (const juce::Optional<PositionInfo>& reported,
                                                                                 int numSamples, double sampleRate) noexcept
{
    const auto previousBlock = lastBlockSamples;
    lastBlockSamples = numSamples;

    if (reported.hasValue())
    {
        report = withSongPosition (withLastTempo (*reported), sampleRate);
        samplesSinceReport = 0;
        return report;
    }

    if (! report.hasValue() || ! report->getIsPlaying())
        return report;

    // The position is that of this block's start, so the previous block's length is added: after a
    // report, blocks of 512 start 512, then 1024 samples on.
    samplesSinceReport += previousBlock;
    return playedOn (*report, samplesSinceReport, sampleRate);
}

Lv2TransportFollower::PositionInfo Lv2TransportFollower::withLastTempo (PositionInfo info) noexcept
{
    const auto bpm = info.getBpm();

    // With no tempo remembered yet, the report stays as it is and tempoOf falls back to 120.
    if (bpm.hasValue() && isUsableTempo (*bpm))
        reportedTempo = *bpm;
    else if (reportedTempo.hasValue())
        info.setBpm (*reportedTempo);

    return info;
}

void Lv2TransportFollower::reset() noexcept
{
    report = juce::nullopt;
    reportedTempo = juce::nullopt;
    samplesSinceReport = 0;
    lastBlockSamples = 0;
}
} // namespace quorva

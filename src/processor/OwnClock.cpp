/*
 * Derives the song position from an anchor plus a sample count, so a tempo change only has to move
 * the anchor.
 */
#include "OwnClock.h"

namespace quorva
{
void OwnClock::start() noexcept
{
    running = true;
    anchor = 0.0;
    samplesSinceAnchor = 0;
}

void OwnClock::setSamplesPerQuarter (double newSamplesPerQuarter) noexcept
{
    if (newSamplesPerQuarter == samplesPerQuarter)
        return;

    // Must be read before the count and tempo change, because position() uses both.
    anchor = position();
    samplesSinceAnchor = 0;
    samplesPerQuarter = newSamplesPerQuarter;
}

double OwnClock::position() const noexcept
{
    return samplesPerQuarter > 0.0 ? anchor + (double) samplesSinceAnchor / samplesPerQuarter : anchor;
}

void OwnClock::advance (int numSamples) noexcept
{
    if (running && numSamples > 0)
        samplesSinceAnchor += numSamples;
}
} // namespace quorva

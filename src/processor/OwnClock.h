#pragma once

#include <cstdint>

namespace quorva
{
/** The plug-in's own transport: a song position that starts at 0 and advances with the samples
    played at a tempo. The position is measured from the last tempo change as a whole number of
    samples, so that it is the same at every sample however the blocks cut the time, and no
    error adds up over a long run. Audio thread only. */
class OwnClock
{
public:
    bool isRunning() const noexcept                 { return running; }

    /** Starts (or starts over) at song position 0. */
    void start() noexcept;
    void stop() noexcept                            { running = false; }

    /** Sets how many samples a quarter note lasts from here on; the position so far is kept. */
    void setSamplesPerQuarter (double samplesPerQuarter) noexcept;

    /** The song position in quarter notes at the current sample. */
    double position() const noexcept;

    /** Moves on by `numSamples` while running. */
    void advance (int numSamples) noexcept;

private:
    bool running = false;
    double anchor = 0.0;                // song position at the last tempo change
    int64_t samplesSinceAnchor = 0;
    double samplesPerQuarter = 0.0;
};
} // namespace quorva

#include "ClockMath.h"
#include "../state/GlobalFields.h"

#include <algorithm>
#include <cmath>

namespace quorva
{
double rateToQuarterNotes (int rate) noexcept
{
    static constexpr double lengths[12] { 0.5, 0.25, 0.125, 1.0, 2.0 / 3.0, 1.0 / 3.0, 1.0 / 6.0, 1.0 / 12.0,
                                          1.5, 0.75, 0.375, 0.1875 };
    static_assert (std::size (lengths) == rateField.hi + 1);
    return lengths[rateField.clamped (rate)];
}

bool isUsableTempo (double bpm) noexcept
{
    return std::isfinite (bpm) && bpm > 0.0;
}

double usableTempo (double bpm) noexcept
{
    return isUsableTempo (bpm) ? bpm : 120.0;
}

double samplesPerQuarterAt (double sampleRate, double bpm) noexcept
{
    return sampleRate * 60.0 / std::max (bpm, 1.0);
}

int floorMod (int value, int modulus) noexcept
{
    const int r = value % modulus;
    return r < 0 ? r + modulus : r;
}

namespace
{
    // The host computes each block's song position from its own sample count, so the same
    // point in the song reaches the engine with a different rounding error in every block
    // layout. A point exactly between two samples must still land on the same sample: ties are
    // decided with a margin far above that error and far below anything audible.
    constexpr double sampleTieMargin = 1.0e-5;

    bool hasSamples (const PulseGrid& grid) noexcept
    {
        return grid.samplesPerQuarter > 0.0 && std::isfinite (grid.samplesPerQuarter) && grid.pulseLength > 0.0;
    }

    bool countable (double pulse) noexcept
    {
        return std::abs (pulse) <= maxPulseCount;   // false for NaN
    }
} // namespace

double swingDelayOf (int swingPercent, double pulseLength) noexcept
{
    return (swingField.clamped (swingPercent) - 50) / 50.0 * pulseLength;
}

int swingPhaseOf (double origin, double pulseLength) noexcept
{
    const double gridPulse = std::floor (origin / pulseLength + 1.0e-9);
    return std::isfinite (gridPulse) && std::fmod (std::abs (gridPulse), 2.0) == 1.0 ? 1 : 0;
}

double PulseGrid::sampleOf (double songPosition) const noexcept
{
    return std::floor ((songPosition - blockStart) * samplesPerQuarter + 0.5 + sampleTieMargin);
}

bool PulseGrid::isSwung (double pulse) const noexcept
{
    return std::fmod (std::abs (pulse + swingPhase), 2.0) == 1.0;
}

double PulseGrid::soundingPositionOf (double pulses) const noexcept
{
    // Adding a delay of exactly 0 keeps a straight grid's positions bit for bit.
    const double whole = std::floor (pulses);
    const double fraction = pulses - whole;
    return positionOf (pulses) + swingDelay * (isSwung (whole) ? 1.0 - fraction : fraction);
}

double PulseGrid::lengthOf (double pulse) const noexcept
{
    return pulseLength + (isSwung (pulse) ? -swingDelay : swingDelay);
}

GridPoint nextPulseBoundary (const PulseGrid& grid, int fromSample) noexcept
{
    if (! hasSamples (grid) || fromSample >= grid.numSamples)
        return {};

    // Estimated from the time half a sample before `fromSample`; the sample rule decides
    // between neighbours where that estimate and rounding disagree.
    const double searchStart = grid.blockStart + (fromSample - 0.5) / grid.samplesPerQuarter;
    double pulse = std::ceil ((searchStart - grid.origin) / grid.pulseLength);

    if (! countable (pulse))
        return {};

    // Swing only delays boundaries, by less than a pulse: the first one at or after the search
    // start is still this estimate or the one before it.
    if (grid.sampleOf (grid.soundingPositionOf (pulse - 1.0)) >= fromSample)
        pulse -= 1.0;
    else if (grid.sampleOf (grid.soundingPositionOf (pulse)) < fromSample)
        pulse += 1.0;

    const double sample = grid.sampleOf (grid.soundingPositionOf (pulse));

    if (! countable (pulse) || sample < fromSample || sample >= grid.numSamples)
        return {};

    return { true, (int) sample, (int) pulse };
}

GridPoint nextRatchetRepeat (const PulseGrid& grid, int pulse, int firstRepeat, int ratchetCount, int fromSample) noexcept
{
    if (! hasSamples (grid))
        return {};

    for (int repeat = std::max (firstRepeat, 1); repeat < ratchetCount; ++repeat)
    {
        const double sample = grid.sampleOf (grid.soundingPositionOf (pulse + (double) repeat / ratchetCount));

        if (sample >= grid.numSamples)
            break;

        if (sample >= fromSample)
            return { true, (int) sample, repeat };
    }

    return {};
}

bool pulseAtBlockStart (const PulseGrid& grid, int& pulse) noexcept
{
    double counted = std::floor ((grid.blockStart - grid.origin) / grid.pulseLength + 1e-9);

    if (! countable (counted))
        return false;

    if (grid.swingDelay > 0.0 && grid.isSwung (counted) && grid.blockStart < grid.soundingPositionOf (counted))
        counted -= 1.0;

    pulse = (int) counted;
    return true;
}

CycleLayout layOutCycle (int mainLength, const int32_t (&pulses)[8], const bool (&skip)[8]) noexcept
{
    CycleLayout layout;
    layout.stageCount = mainLengthField.clamped (mainLength);

    for (int i = 0; i < layout.stageCount; ++i)
    {
        layout.stagePulses[i] = skip[i] ? 0 : std::clamp ((int) pulses[i], 1, 8);
        layout.pulsesPerCycle += layout.stagePulses[i];
    }

    return layout;
}

int deterministicWalkPosition (int direction, int pulseCounter, int pulsesPerCycle) noexcept
{
    const int p = pulsesPerCycle;

    switch (direction)
    {
        case directionBackward:
            return p - 1 - floorMod (pulseCounter, p);

        case directionPingPong:
        {
            if (p == 1)
                return 0;

            const int r = floorMod (pulseCounter, 2 * p - 2);
            return r < p ? r : 2 * p - 2 - r;
        }

        default:
            return floorMod (pulseCounter, p);
    }
}

StagePosition stageAtWalkPosition (const CycleLayout& layout, int walkPosition) noexcept
{
    int sumBefore = 0;

    for (int i = 0; i < layout.stageCount; ++i)
    {
        if (layout.stagePulses[i] == 0)
            continue;

        if (sumBefore + layout.stagePulses[i] > walkPosition)
            return { i, walkPosition - sumBefore };

        sumBefore += layout.stagePulses[i];
    }

    return {};
}

int nextStageForTie (int direction, int stage, int pulseCounter, const CycleLayout& layout) noexcept
{
    const int n = layout.stageCount;

    switch (direction)
    {
        case directionForward:
        case directionBackward:
        {
            const int step = direction == directionForward ? 1 : -1;

            for (int k = 1; k <= n; ++k)
            {
                const int candidate = floorMod (stage + step * k, n);

                if (layout.stagePulses[candidate] > 0)
                    return candidate;
            }

            return -1;
        }

        case directionPingPong:
            return stageAtWalkPosition (layout, deterministicWalkPosition (directionPingPong, pulseCounter + 1,
                                                                           layout.pulsesPerCycle)).stage;

        default:
            return -1;
    }
}
} // namespace quorva

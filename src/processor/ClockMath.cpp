#include "ClockMath.h"

#include <algorithm>
#include <cmath>

namespace quorva
{
double rateToQuarterNotes (int rate) noexcept
{
    static constexpr double lengths[12] { 0.5, 0.25, 0.125, 1.0, 2.0 / 3.0, 1.0 / 3.0, 1.0 / 6.0, 1.0 / 12.0,
                                          1.5, 0.75, 0.375, 0.1875 };
    return lengths[std::clamp (rate, 0, 11)];
}

int roundHalfAway (double value) noexcept
{
    // Kept off the maths library: this runs for every parameter in every block. The difference
    // from the truncated value is exact for anything inside the int range.
    const int whole = (int) value;
    const double rest = value - whole;
    return rest >= 0.5 ? whole + 1 : (rest <= -0.5 ? whole - 1 : whole);
}

int floorMod (int value, int modulus) noexcept
{
    const int r = value % modulus;
    return r < 0 ? r + modulus : r;
}

PulsePosition findPulseBoundary (double ppq, double clockOrigin, double pulseLength,
                                 double samplesPerQuarter, int numSamples) noexcept
{
    PulsePosition result;
    result.position = ppq;

    if (samplesPerQuarter > 0.0)
    {
        // A boundary belongs to the block that holds its nearest sample. One that lies less than
        // half a sample before the block start rounded to the previous block's end, which could
        // not take it, so the search starts half a sample early and places it at sample 0.
        const double searchStart = ppq - 0.5 / samplesPerQuarter;
        const double x = (searchStart - clockOrigin) / pulseLength;
        const double boundaryPulse = std::ceil (x - 1e-9);
        const double boundary = boundaryPulse * pulseLength + clockOrigin;
        const double offset = std::max (0.0, std::round ((boundary - ppq) * samplesPerQuarter));

        if (offset < (double) numSamples)
        {
            // The pulse starts exactly at a found boundary: take its whole count rather than
            // re-deriving it from the position, which rounding can leave a hair below.
            result.boundaryInBlock = true;
            result.eventOffset = (int) offset;
            result.position = boundary;
            result.pulseCounter = (int) boundaryPulse;
            result.pulseFraction = 0.0;
            return result;
        }
    }

    const double y = (result.position - clockOrigin) / pulseLength;
    result.pulseCounter = (int) std::floor (y + 1e-9);
    result.pulseFraction = y - result.pulseCounter;

    if (result.pulseFraction < 0.0)
        result.pulseFraction += 1.0;

    return result;
}

CycleLayout layOutCycle (int mainLength, const int32_t (&pulses)[8], const bool (&skip)[8]) noexcept
{
    CycleLayout layout;
    layout.stageCount = std::clamp (mainLength, 1, 8);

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

int ratchetIndexFor (int ratchet, double pulseFraction) noexcept
{
    const int count = std::clamp (ratchet, 1, 4);
    return std::clamp ((int) std::floor (count * pulseFraction), 0, count - 1);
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

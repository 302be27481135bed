/*
 * Works out note lengths, bends, velocities and pitches from plain numbers, with no state kept
 * between calls. The final clamps hold results within MIDI's ranges: notes and velocities up to
 * 127, bends up to 16383.
 */
#include "NoteMath.h"
#include "KeyInput.h"

#include "ClockMath.h"
#include "../state/GlobalFields.h"

#include <algorithm>
#include <cmath>

namespace quorva
{
int gateLengthSamples (float gate, double bpm, double pulseLength, int ratchetCount, double sampleRate) noexcept
{
    const double fraction = std::clamp (gate, 0.05f, 1.0f);
    // At 120 BPM and 48 kHz, a gate of 0.5 on a pulse of 0.25 quarters with 2 ratchets gives 1500
    // samples. The cap below keeps very slow tempos within int.
    const double samples = fraction * (60.0 / bpm) * pulseLength / std::clamp (ratchetCount, 1, 4) * sampleRate;
    return std::max (1, roundHalfAway (std::min (samples, 1.0e9)));
}

int slideStartBend (int lastNote, int newNote) noexcept
{
    // From 60 to 64 the distance is -4, so the bend starts at 5462. Wider leaps start only 12
    // semitones away.
    const int distance = std::clamp (lastNote - newNote, -12, 12);
    return std::clamp (roundHalfAway (distance / 12.0 * 8191.0 + 8192.0), 0, 16383);
}

int glideLengthSamples (double sampleRate) noexcept
{
    return std::max (1, roundHalfAway (sampleRate * 0.12));
}

double glideCurve (int curveMode, double p) noexcept
{
    switch (slewCurveModeField.clamped (curveMode))
    {
        // Dividing by the value at p = 1 makes the curve end exactly at 1; mode 1 starts slowly,
        // mode 2 quickly.
        case 1:  return (std::exp (5.0 * p) - 1.0) / (std::exp (5.0) - 1.0);
        case 2:  return (1.0 - std::exp (-5.0 * p)) / (1.0 - std::exp (-5.0));
        case 3:  return p * p * (3.0 - 2.0 * p);
        default: return p;
    }
}

int glideBendValue (int startBend, int elapsed, int length, int curveMode) noexcept
{
    // `length` must be above 0; planGlide returns early otherwise.
    const double progress = (double) std::min (elapsed, length) / (double) length;
    const double shaped = glideCurve (curveMode, progress);
    return std::clamp (roundHalfAway ((pitchBendCentre - startBend) * shaped + startBend), 0, 16383);
}

bool conditionAllows (int conditionCode, int pulseCounter, int pulsesPerCycle) noexcept
{
    struct Rule { int a, b; };
    // Sounds in cycle `a` of every `b`: code 4 is { 2, 4 }, so with 16 pulses per cycle, pulse 20
    // lies in cycle 1 and passes.
    static constexpr Rule rules[9] { { 0, 0 }, { 1, 2 }, { 2, 2 }, { 1, 4 }, { 2, 4 }, { 3, 4 }, { 4, 4 }, { 2, 3 }, { 3, 3 } };

    const int code = std::clamp (conditionCode, 0, 8);

    if (code == 0)
        return true;

    const int perCycle = std::max (pulsesPerCycle, 1);
    const int cycle = (pulseCounter - floorMod (pulseCounter, perCycle)) / perCycle;
    return floorMod (cycle, rules[code].b) == rules[code].a - 1;
}

int accumulatorOffset (int counter, int accCycles, int accAmount) noexcept
{
    return floorMod (counter, std::clamp (accCycles, 1, 8)) * std::clamp (accAmount, -8, 8);
}

int accentedVelocity (int velocity, bool accent, int accentAmount) noexcept
{
    return std::clamp (velocity + (accent ? accentAmountField.clamped (accentAmount) : 0), 1, 127);
}

int humanizedVelocity (int velocity, int offset) noexcept
{
    return std::clamp (velocity + offset, 1, 127);
}

int pipelineNote (const NoteInputs& in) noexcept
{
    const int root = in.scale.quantize ? scaleRootField.clamped (in.scale.root) : 0;
    const int base = std::clamp (in.pitch + root, 0, 127);
    const int off = in.accumulatorOffset;

    // In mode 1 the offset goes to stepInScale instead of being added as semitones.
    const int accumulated = (in.accumulatorMode == 1 && in.scale.quantize && off != 0)
                                ? stepInScale (in.scale, base, off)
                                : std::clamp (base + off, 0, 127);

    const int keyOffset = std::clamp (in.keyOffset, -maxKeyOffset, maxKeyOffset);
    const int transposed = std::clamp (accumulated + transposeStepField.clamped (in.transpose) + keyOffset, 0, 127);
    return quantizeToScale (in.scale, transposed);
}
} // namespace quorva

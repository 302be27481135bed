/*
 * Maps MIDI notes onto a scale held as a 12-bit mask of semitones above the root. A note is
 * reduced to its pitch class and tested against the mask; quantizing searches outward from the
 * note with that test, and stepping by degrees builds on quantizing. Nothing is kept between
 * calls, so results depend on the arguments alone.
 */
#include "Scale.h"
#include "../state/GlobalFields.h"

#include <algorithm>
#include <cstdlib>

namespace quorva
{
namespace
{
    // Bit n set: n semitones above the root belong to the scale.
    constexpr unsigned short scaleMasks[numScales] {
        0b111111111111,                                                   // Chromatic
        (1 << 0) | (1 << 2) | (1 << 4) | (1 << 5) | (1 << 7) | (1 << 9) | (1 << 11), // Major
        (1 << 0) | (1 << 2) | (1 << 3) | (1 << 5) | (1 << 7) | (1 << 8) | (1 << 10), // Natural Minor
        (1 << 0) | (1 << 2) | (1 << 3) | (1 << 5) | (1 << 7) | (1 << 8) | (1 << 11), // Harmonic Minor
        (1 << 0) | (1 << 2) | (1 << 3) | (1 << 5) | (1 << 7) | (1 << 9) | (1 << 11), // Melodic Minor
        (1 << 0) | (1 << 2) | (1 << 3) | (1 << 5) | (1 << 7) | (1 << 9) | (1 << 10), // Dorian
        (1 << 0) | (1 << 1) | (1 << 3) | (1 << 5) | (1 << 7) | (1 << 8) | (1 << 10), // Phrygian
        (1 << 0) | (1 << 2) | (1 << 4) | (1 << 6) | (1 << 7) | (1 << 9) | (1 << 11), // Lydian
        (1 << 0) | (1 << 2) | (1 << 4) | (1 << 5) | (1 << 7) | (1 << 9) | (1 << 10), // Mixolydian
        (1 << 0) | (1 << 1) | (1 << 3) | (1 << 5) | (1 << 6) | (1 << 8) | (1 << 10), // Locrian
        (1 << 0) | (1 << 2) | (1 << 4) | (1 << 7) | (1 << 9),                        // Major Pentatonic
        (1 << 0) | (1 << 3) | (1 << 5) | (1 << 7) | (1 << 10),                       // Minor Pentatonic
        (1 << 0) | (1 << 3) | (1 << 5) | (1 << 6) | (1 << 7) | (1 << 10),            // Blues
    };
} // namespace

int pitchClass (int note, int root) noexcept
{
    // The remainder of a negative number is negative in C++, so 12 is added: note 0 with root 11
    // gives -11, then 1.
    return ((note - root) % 12 + 12) % 12;
}

bool isScaleNote (int note, int root, int scaleType) noexcept
{
    // Ties the clamp's upper bound to the table size, so the index below stays inside the table.
    static_assert (numScales == scaleTypeField.hi + 1);
    const auto mask = scaleMasks[scaleTypeField.clamped (scaleType)];
    return (mask >> pitchClass (note, scaleRootField.clamped (root))) & 1;
}

int quantizeToScale (const ScaleSettings& scale, int note) noexcept
{
    note = std::clamp (note, 0, 127);

    if (! scale.quantize)
        return note;

    // At each distance the lower note is tried first: in C major 61 becomes 60, not 62. Every mask
    // holds the root, so 12 semitones suffice.
    for (int d = 0; d <= 12; ++d)
    {
        if (note - d >= 0 && isScaleNote (note - d, scale.root, scale.type))
            return note - d;

        if (d > 0 && note + d <= 127 && isScaleNote (note + d, scale.root, scale.type))
            return note + d;
    }

    return note;
}

int stepInScale (const ScaleSettings& scale, int note, int degrees) noexcept
{
    const int clamped = std::clamp (note, 0, 127);

    // Zero degrees returns even an off-scale note unquantized.
    if (! scale.quantize || degrees == 0)
        return std::clamp (clamped + degrees, 0, 127);

    const int direction = degrees > 0 ? 1 : -1;
    int current = quantizeToScale (scale, clamped);

    for (int step = 0; step < std::abs (degrees); ++step)
    {
        int found = -1;

        for (int x = current + direction; x >= 0 && x <= 127; x += direction)
        {
            if (quantizeToScale (scale, x) == x)
            {
                found = x;
                break;
            }
        }

        // No scale note is left before the end of the MIDI range: the remaining degrees are
        // dropped and the last note reached stands.
        if (found < 0)
            break;

        current = found;
    }

    return std::clamp (current, 0, 127);
}
} // namespace quorva

/*
 * Maps a song position to a transpose step by counting whole steps of the rate's length and
 * wrapping that count at the transpose length.
 */
#include "Transpose.h"
#include "../state/GlobalFields.h"

#include <algorithm>
#include <cmath>

namespace quorva
{
double quarterNotesPerTransposeStep (int transposeRate) noexcept
{
    constexpr double lengths[4] { 1.0, 2.0, 4.0, 8.0 };
    static_assert (std::size (lengths) == transposeRateField.hi + 1);
    return lengths[transposeRateField.clamped (transposeRate)];
}

int transposeStepIndex (double songPosition, int transposeRate, int transposeLength) noexcept
{
    const double length = transposeLengthField.clamped (transposeLength);
    const double step = std::floor (songPosition / quarterNotesPerTransposeStep (transposeRate));
    // Flooring wraps negative counts too: step -1 with length 8 gives -1 + 8 = 7.
    const double index = step - length * std::floor (step / length);
    return std::clamp ((int) index, 0, (int) length - 1);
}
} // namespace quorva

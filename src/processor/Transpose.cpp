#include "Transpose.h"

#include <algorithm>
#include <cmath>

namespace quorva
{
double quarterNotesPerTransposeStep (int transposeRate) noexcept
{
    constexpr double lengths[4] { 1.0, 2.0, 4.0, 8.0 };
    return lengths[std::clamp (transposeRate, 0, 3)];
}

int transposeStepIndex (double songPosition, int transposeRate, int transposeLength) noexcept
{
    const double length = std::clamp (transposeLength, 1, 8);
    const double step = std::floor (songPosition / quarterNotesPerTransposeStep (transposeRate));
    const double index = step - length * std::floor (step / length);
    return std::clamp ((int) index, 0, (int) length - 1);
}
} // namespace quorva

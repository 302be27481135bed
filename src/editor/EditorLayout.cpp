/*
 * Converts between the fixed design space and window pixels, with one scale for both axes.
 */
#include "EditorLayout.h"

#include <cmath>

namespace quorva::layout
{
namespace
{
    /** Editor geometry rounds halves to even (the default floating-point rounding mode). */
    int roundHalfEven (float value) noexcept    { return (int) std::nearbyint (value); }
}

int heightForWidth (int width) noexcept
{
    // Multiplies before dividing: a width of 1001 gives 600.6, so 601.
    return roundHalfEven ((float) width * (float) designHeight / (float) designWidth);
}

float scaleForSize (int width, int height) noexcept
{
    // The smaller ratio wins so the whole design fits: 1500 by 450 gives 0.5, not 1.
    return juce::jmin ((float) height / (float) designHeight, (float) width / (float) designWidth);
}

juce::Rectangle<int> toWindow (juce::Rectangle<float> design, float scale) noexcept
{
    return (design * scale).getSmallestIntegerContainer();
}

Box makerLogoBounds (float scale) noexcept
{
    // Position and size are rounded separately.
    return { roundHalfEven (18 * scale), roundHalfEven (8 * scale), roundHalfEven (132 * scale), roundHalfEven (25 * scale) };
}

Box productLogoBounds (float scale) noexcept
{
    return { roundHalfEven (600 * scale), roundHalfEven (scale), roundHalfEven (300 * scale), roundHalfEven (46 * scale) };
}
} // namespace quorva::layout

#pragma once

#include <juce_graphics/juce_graphics.h>

namespace quorva
{
/** Draws what Graphics::drawRoundedRectangle draws, the outline of `thickness` centred on the
    rounded rectangle's edge, as the ring between the rectangle grown and shrunk by half the
    thickness: a fill of that ring costs far less than stroking the outline. */
inline void drawRoundedOutline (juce::Graphics& g, juce::Rectangle<float> area, float cornerRadius, float thickness)
{
    const float half = thickness * 0.5f;
    juce::Path ring;
    ring.addRoundedRectangle (area.expanded (half), cornerRadius + half);
    ring.addRoundedRectangle (area.reduced (half), juce::jmax (0.0f, cornerRadius - half));
    ring.setUsingNonZeroWinding (false);
    g.fillPath (ring);
}
} // namespace quorva

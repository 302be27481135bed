#pragma once

#include <juce_graphics/juce_graphics.h>

#include <vector>

namespace quorva
{
/** A translucent rounded panel laid over the editor's background picture. Panels do not overlap. */
struct BackdropPanel
{
    juce::Rectangle<float> area;    // design units
    float cornerRadius = 0.0f;
    juce::Colour fill;
};

/** Paints the bottom of the editor's static layer, an opaque RGB software image: the background picture
    under a slight darkening, scaled through `toLayer` (a uniform scale from design units to layer
    pixels), with the panels' fills over it; a plain dark fill wherever the picture does not reach
    (the spare strip of a window that is not 5:3, or everything when the picture is missing).

    The picture comes out pixel for pixel as the toolkit draws it at low resampling quality, but it
    is copied rather than rasterised, and each panel's inner part is tinted during the copy exactly
    as a fill would blend it; only the panels' rims go through the rasteriser. */
void paintBackdrop (juce::Image& layer, const juce::AffineTransform& toLayer, const std::vector<BackdropPanel>& panels);
} // namespace quorva

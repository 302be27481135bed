#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>

namespace quorva
{
/** A translucent rounded panel laid over the editor's background picture. Panels do not overlap. */
struct BackdropPanel
{
    juce::Rectangle<float> area;    // design units
    float cornerRadius = 0.0f;
    juce::Colour fill;
};

/** The most panels one backdrop holds: the copy marks the panels a row of pixels crosses in one 64-bit mask. */
constexpr size_t maxBackdropPanels = 64;

/** The panels of one backdrop, read in place. Made only from a fixed-size array, so that a list
    longer than `maxBackdropPanels` fails to compile. */
class BackdropPanels
{
public:
    template <size_t count>
    BackdropPanels (const std::array<BackdropPanel, count>& panels) noexcept
        : first (panels.data()), numPanels (count)
    {
        static_assert (count <= maxBackdropPanels, "more panels than the backdrop's row mask has bits");
    }

    size_t size() const noexcept                                    { return numPanels; }
    const BackdropPanel& operator[] (size_t index) const noexcept   { return first[index]; }
    const BackdropPanel* begin() const noexcept                     { return first; }
    const BackdropPanel* end() const noexcept                       { return first + numPanels; }

private:
    const BackdropPanel* first;
    size_t numPanels;
};

/** Paints the bottom of the editor's static layer, an opaque RGB software image: the background picture
    under a slight darkening, scaled through `toLayer` (a uniform scale from design units to layer
    pixels), with the panels' fills over it; a plain dark fill wherever the picture does not reach
    (the spare strip of a window that is not 5:3, or everything when the picture is missing).

    The picture comes out pixel for pixel as the toolkit draws it at low resampling quality, but it
    is copied rather than rasterised, and each panel's inner part is tinted during the copy exactly
    as a fill would blend it; only the panels' rims go through the rasteriser. */
void paintBackdrop (juce::Image& layer, const juce::AffineTransform& toLayer, BackdropPanels panels);
} // namespace quorva

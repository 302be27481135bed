#include "QuorvaKnobLookAndFeel.h"

namespace quorva
{
namespace
{
    constexpr float pi = juce::MathConstants<float>::pi;

    /** Continues the path with the arc of `radius` about `centre` from `from` to `to` (radians
        clockwise from twelve o'clock, either way round), as cubic curves of at most a quarter turn
        each, which the rasteriser flattens only as finely as the size it draws at needs. */
    void addArc (juce::Path& path, juce::Point<float> centre, float radius, float from, float to)
    {
        const int pieces = juce::jmax (1, (int) std::ceil (std::abs (to - from) / (0.5f * pi)));
        const float sweep = (to - from) / (float) pieces;
        const float handle = 4.0f / 3.0f * std::tan (0.25f * sweep) * radius;
        const auto direction = [] (float angle) { return juce::Point<float> (std::cos (angle), std::sin (angle)); };

        path.lineTo (centre.getPointOnCircumference (radius, from));

        for (int i = 0; i < pieces; ++i)
        {
            const float a = from + sweep * (float) i, b = a + sweep;
            const auto start = centre.getPointOnCircumference (radius, a), end = centre.getPointOnCircumference (radius, b);
            path.cubicTo (start + direction (a) * handle, end - direction (b) * handle, end);
        }
    }

    /** The shape a stroke of `thickness` with round ends would give the arc of `radius` about
        `centre` from `from` to `to`, built directly as a band with two round ends: filling it
        costs far less than stroking the arc. */
    juce::Path arcBand (juce::Point<float> centre, float radius, float thickness, float from, float to)
    {
        const float half = thickness * 0.5f;
        juce::Path band;
        band.startNewSubPath (centre.getPointOnCircumference (radius + half, from));
        addArc (band, centre, radius + half, from, to);
        addArc (band, centre.getPointOnCircumference (radius, to), half, to, to + pi);
        addArc (band, centre, radius - half, to, from);
        addArc (band, centre.getPointOnCircumference (radius, from), half, from + pi, from + 2.0f * pi);
        band.closeSubPath();
        return band;
    }
}

void QuorvaKnobLookAndFeel::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                                              float rotaryStartAngle, float rotaryEndAngle, juce::Slider& slider)
{
    const float radius = juce::jmax ((float) juce::jmin (width, height) * 0.5f - 2.0f, 4.0f);
    const float centreX = (float) x + (float) width * 0.5f;
    const float centreY = (float) y + (float) height * 0.5f;
    const float angle = rotaryStartAngle + sliderPos * (rotaryEndAngle - rotaryStartAngle);
    const auto body = juce::Rectangle<float> (centreX - radius, centreY - radius, 2.0f * radius, 2.0f * radius);

    g.setColour (juce::Colour (0xf2080c0f));
    g.fillEllipse (body);
    g.setColour (juce::Colour (0xcc4b545b));
    g.drawEllipse (body, 1.1f);

    // A value at the start of the range has an arc of no length, which draws nothing.
    if (slider.getComponentID() != noArcComponentId && angle > rotaryStartAngle)
    {
        const juce::Point<float> centre (centreX, centreY);
        g.setColour (juce::Colour (0x2446cdf5));
        g.fillPath (arcBand (centre, radius - 1.5f, 5.0f, rotaryStartAngle, angle));
        g.setColour (juce::Colour (0xf246cdf5));
        g.fillPath (arcBand (centre, radius - 1.5f, 2.2f, rotaryStartAngle, angle));
    }

    const float capRadius = 0.7f * radius;
    const auto cap = juce::Rectangle<float> (centreX - capRadius, centreY - capRadius, 2.0f * capRadius, 2.0f * capRadius);
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff373e44), centreX, centreY - capRadius,
                                             juce::Colour (0xff0c1013), centreX, centreY + capRadius, false));
    g.fillEllipse (cap);
    g.setColour (juce::Colour (0xbf5c656c));
    g.drawEllipse (cap, 1.0f);

    const float pointerWidth = juce::jmax (0.085f * radius, 1.6f);
    const float pointerLength = 0.78f * capRadius;
    juce::Path pointer;
    pointer.addRoundedRectangle (-pointerWidth * 0.5f, -pointerLength, pointerWidth, 0.72f * pointerLength,
                                 0.45f * pointerWidth, 0.45f * pointerWidth, true, true, true, true);
    g.setColour (juce::Colour (0xe6ffffff));
    g.fillPath (pointer, juce::AffineTransform::rotation (angle).translated (centreX, centreY));
}
} // namespace quorva

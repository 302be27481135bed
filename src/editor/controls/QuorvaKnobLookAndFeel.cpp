#include "QuorvaKnobLookAndFeel.h"

namespace quorva
{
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

    if (slider.getComponentID() != noArcComponentId)
    {
        juce::Path arc;
        arc.addCentredArc (centreX, centreY, radius - 1.5f, radius - 1.5f, 0.0f, rotaryStartAngle, angle, true);
        g.setColour (juce::Colour (0x2446cdf5));
        g.strokePath (arc, juce::PathStrokeType (5.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
        g.setColour (juce::Colour (0xf246cdf5));
        g.strokePath (arc, juce::PathStrokeType (2.2f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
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

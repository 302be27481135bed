/*
 * Draws linear sliders as layers, from the groove through the halo and the value fill to the thumb
 * or the two range pointers. drawLinearSlider leaves some styles to the base class, then turns the
 * slider's pixel positions into points on one axis, so one path serves both directions. Vertical
 * ranges finish in drawRangeEnds. The thumb radius matters to this drawing too, as the slider
 * insets its track by it before passing the area in.
 */
#include "QuorvaSliderLookAndFeel.h"

#include "RoundedOutline.h"

namespace quorva
{
namespace
{
    const juce::Colour grooveFill { 0xf2080c0f };       // the knobs' body and rim
    const juce::Colour grooveRim { 0xcc4b545b };
    const juce::Colour valueHalo { 0x2446cdf5 };        // the knobs' value arc
    const juce::Colour valueFill { 0xf246cdf5 };
    const juce::Colour thumbRim { 0xff0c1013 };
    const juce::Colour endValueText { 0xffd3d3d3 };

    // The halo must stay wider than the fill to be seen: (6 - 3) / 2 leaves 1.5 pixels on either
    // side.
    constexpr float grooveWidth = 8.0f, haloWidth = 6.0f, fillWidth = 3.0f;
    constexpr float thumbDiameter = 14.0f;
    constexpr float pointerWidth = 10.0f, pointerHeight = 12.0f, endValueWidth = 16.0f, endValueHeight = 12.0f;

    /** A bar of `thickness` with round ends between two points on one axis. */
    juce::Rectangle<float> capsule (juce::Point<float> from, juce::Point<float> to, float thickness)
    {
        // The two points span a rectangle of no thickness, in either order, and growing it by half
        // the thickness also pushes the ends out. From (10, 50) to (10, 20) at 8 thick it covers x
        // 6 to 14 and y 16 to 54.
        return juce::Rectangle<float> (from, to).expanded (thickness * 0.5f);
    }

    void fillCapsule (juce::Graphics& g, juce::Rectangle<float> area)
    {
        // Half the shorter side makes each end a half circle; two equal points give a full circle.
        g.fillRoundedRectangle (area, 0.5f * juce::jmin (area.getWidth(), area.getHeight()));
    }

    /** A pointer whose tip touches `tip`, pointing right (or left) at the groove. */
    juce::Path pointerAt (juce::Point<float> tip, bool pointsRight)
    {
        const float back = pointsRight ? tip.x - pointerWidth : tip.x + pointerWidth;
        juce::Path pointer;
        pointer.addTriangle (back, tip.y - pointerHeight * 0.5f, tip.x, tip.y, back, tip.y + pointerHeight * 0.5f);
        return pointer;
    }
}

// The slider keeps this much room at each end of its track. A range takes half a pointer's height
// plus one pixel: 6 + 1 = 7.
int QuorvaSliderLookAndFeel::getSliderThumbRadius (juce::Slider& slider)
{
    // A range's pointers need less room at the ends of the track than a round thumb.
    if (slider.isTwoValue())
        return (int) std::ceil (pointerHeight * 0.5f) + 1;

    return juce::LookAndFeel_V4::getSliderThumbRadius (slider);
}

QuorvaSliderLookAndFeel::QuorvaSliderLookAndFeel()
{
    // These are defaults, which findColour returns while a slider sets no colour of its own.
    setColour (juce::Slider::backgroundColourId, grooveFill);
    setColour (juce::Slider::trackColourId, valueFill);
    setColour (juce::Slider::thumbColourId, juce::Colour (0xff46bee6));
}

void QuorvaSliderLookAndFeel::drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                                                float minSliderPos, float maxSliderPos, juce::Slider::SliderStyle style,
                                                juce::Slider& slider)
{
    const bool twoValues = style == juce::Slider::TwoValueVertical || style == juce::Slider::TwoValueHorizontal;

    // Styles not drawn below return here, so from this point on two values means a vertical range.
    if (slider.isBar() || style == juce::Slider::ThreeValueVertical || style == juce::Slider::ThreeValueHorizontal
        || (twoValues && slider.isHorizontal()))
    {
        juce::LookAndFeel_V4::drawLinearSlider (g, x, y, width, height, sliderPos, minSliderPos, maxSliderPos, style, slider);
        return;
    }

    const bool horizontal = slider.isHorizontal();
    const auto area = juce::Rectangle<int> (x, y, width, height).toFloat();
    const auto along = [&] (float position) { return horizontal ? juce::Point<float> (position, area.getCentreY())
                                                                 : juce::Point<float> (area.getCentreX(), position); };

    // Horizontal sliders run left to right, vertical ones bottom to top.
    const auto start = horizontal ? along (area.getX()) : along (area.getBottom());
    const auto end = horizontal ? along (area.getRight()) : along (area.getY());
    // A single value fills from the start of the track, a range between its ends. With y from 0 to
    // 100 and the value at 30, a vertical fill runs from 100 up to 30.
    const auto valueFrom = twoValues ? along (minSliderPos) : start;
    const auto valueTo = twoValues ? along (maxSliderPos) : along (sliderPos);

    const auto groove = capsule (start, end, grooveWidth);
    g.setColour (slider.findColour (juce::Slider::backgroundColourId));
    fillCapsule (g, groove);
    g.setColour (grooveRim);
    drawRoundedOutline (g, groove, grooveWidth * 0.5f, 1.0f);

    g.setColour (valueHalo);
    fillCapsule (g, capsule (valueFrom, valueTo, haloWidth));
    g.setColour (slider.findColour (juce::Slider::trackColourId));
    fillCapsule (g, capsule (valueFrom, valueTo, fillWidth));

    if (twoValues)
    {
        drawRangeEnds (g, slider, area.getCentreX(), minSliderPos, maxSliderPos);
        return;
    }

    const auto thumb = juce::Rectangle<float> (thumbDiameter, thumbDiameter).withCentre (valueTo);
    g.setColour (slider.findColour (juce::Slider::thumbColourId));
    g.fillEllipse (thumb);
    g.setColour (thumbRim);
    // Insetting by half the stroke keeps the rim inside the 14-pixel disc.
    g.drawEllipse (thumb.reduced (0.6f), 1.2f);
}

/** The low end's pointer on the groove's left with its value further left, the high end's on the
    right with its value further right, so the two never cover each other. */
void QuorvaSliderLookAndFeel::drawRangeEnds (juce::Graphics& g, juce::Slider& slider, float centreX,
                                             float minSliderPos, float maxSliderPos)
{
    // With centreX at 40 the tips touch the groove at 36 and 44, the pointers reach back to 26 and
    // 54, and the values take 10 to 26 and 54 to 70.
    const float grooveLeft = centreX - grooveWidth * 0.5f, grooveRight = centreX + grooveWidth * 0.5f;
    const auto low = pointerAt ({ grooveLeft, minSliderPos }, true);
    const auto high = pointerAt ({ grooveRight, maxSliderPos }, false);

    g.setColour (slider.findColour (juce::Slider::thumbColourId));
    g.fillPath (low);
    g.fillPath (high);
    g.setColour (thumbRim);
    g.strokePath (low, juce::PathStrokeType (1.0f));
    g.strokePath (high, juce::PathStrokeType (1.0f));

    // Three digits are squeezed a little rather than cut short.
    g.setColour (endValueText);
    // The cache takes the font from g, so it must be set before the text is drawn.
    g.setFont (endValueFont);
    const auto valueBox = [] (float left, float centreY)
    {
        return juce::Rectangle<float> (left, centreY - endValueHeight * 0.5f, endValueWidth, endValueHeight).toNearestInt();
    };
    valueText.drawFittedText (g, slider.getTextFromValue (slider.getMinValue()),
                              valueBox (grooveLeft - pointerWidth - endValueWidth, minSliderPos),
                              juce::Justification::centredRight, 1, 0.8f);
    valueText.drawFittedText (g, slider.getTextFromValue (slider.getMaxValue()),
                              valueBox (grooveRight + pointerWidth, maxSliderPos),
                              juce::Justification::centredLeft, 1, 0.8f);
}
} // namespace quorva

#include "editor/controls/QuorvaKnobLookAndFeel.h"

#include <gtest/gtest.h>

namespace quorva
{
namespace
{
constexpr float startAngle = juce::MathConstants<float>::pi * 1.2f;
constexpr float endAngle = juce::MathConstants<float>::pi * 2.8f;

class KnobDrawing : public ::testing::Test
{
protected:
    QuorvaKnobLookAndFeel look;
    juce::Slider knob { juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::NoTextBox };

    /** The knob drawn at (x, y, width, height) on a transparent image. */
    juce::Image draw (int imageWidth, int imageHeight, juce::Rectangle<int> area, float sliderPos)
    {
        juce::Image image (juce::Image::ARGB, imageWidth, imageHeight, true);
        juce::Graphics g (image);
        look.drawRotarySlider (g, area.getX(), area.getY(), area.getWidth(), area.getHeight(), sliderPos,
                               startAngle, endAngle, knob);
        return image;
    }

    static bool isCyan (juce::Colour c)    { return c.getBlue() > 0xc0 && c.getRed() < 0x80; }
    static bool isWhite (juce::Colour c)   { return c.getRed() > 0xc0 && c.getGreen() > 0xc0 && c.getBlue() > 0xc0; }
};

// A 70 x 52 knob has radius 24 about (35, 26); twelve o'clock, the middle of the rotary range,
// lies on the arc at (35, 3) and on the pointer at (35, 17).
TEST_F (KnobDrawing, ArcAndPointerFollowTheValue)
{
    const auto empty = draw (70, 52, { 0, 0, 70, 52 }, 0.0f);
    const auto full = draw (70, 52, { 0, 0, 70, 52 }, 1.0f);
    const auto middle = draw (70, 52, { 0, 0, 70, 52 }, 0.5f);

    EXPECT_FALSE (isCyan (empty.getPixelAt (35, 3)));
    EXPECT_TRUE (isCyan (full.getPixelAt (35, 3)));
    EXPECT_TRUE (isWhite (middle.getPixelAt (35, 17)));
    EXPECT_FALSE (isWhite (empty.getPixelAt (35, 17)));
    EXPECT_FALSE (isWhite (full.getPixelAt (35, 17)));
}

TEST_F (KnobDrawing, TransposeKnobsDrawNoArcAtAnyValue)
{
    knob.setComponentID ("transposeKnob");

    for (const float position : { 0.0f, 0.5f, 1.0f })
    {
        const auto image = draw (70, 52, { 0, 0, 70, 52 }, position);
        int cyanPixels = 0;

        for (int y = 0; y < 52; ++y)
            for (int x = 0; x < 70; ++x)
                cyanPixels += isCyan (image.getPixelAt (x, y)) ? 1 : 0;

        EXPECT_EQ (cyanPixels, 0) << "at position " << position;
        EXPECT_GT (image.getPixelAt (35, 4).getAlpha(), 0xe0) << "body missing at position " << position;
    }

    EXPECT_TRUE (isWhite (draw (70, 52, { 0, 0, 70, 52 }, 0.5f).getPixelAt (35, 17)));
}

// A 6 x 6 knob would get radius 1; it is drawn with radius 4 about its centre (10, 10) instead.
TEST_F (KnobDrawing, TinyKnobsKeepTheMinimumRadius)
{
    const auto image = draw (20, 20, { 7, 7, 6, 6 }, 0.5f);

    EXPECT_GT (image.getPixelAt (6, 10).getAlpha(), 0x80);
    EXPECT_GT (image.getPixelAt (10, 6).getAlpha(), 0x80);
    EXPECT_EQ (image.getPixelAt (4, 10).getAlpha(), 0);
}
} // namespace
} // namespace quorva

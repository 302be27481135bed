#include "editor/controls/QuorvaSliderLookAndFeel.h"

#include <gtest/gtest.h>

namespace quorva
{
namespace
{
bool isCyan (juce::Colour c)      { return c.getBlue() > 0xc0 && c.getGreen() > 0x90 && c.getRed() < 0x80; }
bool isOpaque (juce::Colour c)    { return c.getAlpha() > 0xe0; }
bool isLight (juce::Colour c)     { return c.getBrightness() > 0.55f && c.getSaturation() < 0.2f; }

/** Sliders as the editor configures them, drawn alone on a transparent picture of their own size. */
class SliderDrawing : public ::testing::Test
{
protected:
    SliderDrawing()
    {
        for (auto* slider : { &horizontal, &vertical, &range })
            slider->setLookAndFeel (&look);

        horizontal.setTextBoxStyle (juce::Slider::TextBoxRight, false, 45, 22);
        horizontal.setRange (1.0, 8.0, 1.0);
        horizontal.setBounds (0, 0, 145, 30);

        vertical.setTextBoxStyle (juce::Slider::TextBoxBelow, false, 55, 16);
        vertical.setRange (0.0, 127.0, 1.0);
        vertical.setBounds (0, 0, 152, 125);

        range.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
        range.setRange (0.0, 127.0, 1.0);
        range.setBounds (0, 0, 62, 88);
    }

    ~SliderDrawing() override
    {
        for (auto* slider : { &horizontal, &vertical, &range })
            slider->setLookAndFeel (nullptr);
    }

    static juce::Image draw (juce::Slider& slider)
    {
        juce::Image image (juce::Image::ARGB, slider.getWidth(), slider.getHeight(), true);
        juce::Graphics g (image);
        slider.paintEntireComponent (g, true);
        return image;
    }

    /** Light pixels (text) in an area of the picture. */
    static int lightPixels (const juce::Image& image, juce::Rectangle<int> area)
    {
        int count = 0;

        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                count += isLight (image.getPixelAt (x, y)) ? 1 : 0;

        return count;
    }

    QuorvaSliderLookAndFeel look;
    juce::Slider horizontal { juce::Slider::LinearHorizontal, juce::Slider::TextBoxRight };
    juce::Slider vertical { juce::Slider::LinearVertical, juce::Slider::TextBoxBelow };
    juce::Slider range { juce::Slider::TwoValueVertical, juce::Slider::NoTextBox };
};

// The track shows on both sides of the thumb: filled cyan up to the value, a dark opaque groove
// beyond it, and the thumb in the slider's own thumb colour.
TEST_F (SliderDrawing, LinearSlidersShowGrooveFillAndThumb)
{
    horizontal.setValue (4.0, juce::dontSendNotification);
    const auto wide = draw (horizontal);
    const int y = horizontal.getHeight() / 2;
    const int thumbX = juce::roundToInt (horizontal.getPositionOfValue (4.0));
    const int trackEnd = juce::roundToInt (horizontal.getPositionOfValue (8.0));

    EXPECT_TRUE (isCyan (wide.getPixelAt ((thumbX + 12) / 2, y)));
    EXPECT_TRUE (isOpaque (wide.getPixelAt ((thumbX + trackEnd) / 2 + 2, y)));
    EXPECT_FALSE (isCyan (wide.getPixelAt ((thumbX + trackEnd) / 2 + 2, y)));
    EXPECT_EQ (wide.getPixelAt (thumbX, y), juce::Colour (0xff46bee6));

    vertical.setValue (60.0, juce::dontSendNotification);
    vertical.setColour (juce::Slider::thumbColourId, juce::Colour (0xffd2faff));
    const auto tall = draw (vertical);
    const int x = vertical.getWidth() / 2;
    const int thumbY = juce::roundToInt (vertical.getPositionOfValue (60.0));

    EXPECT_TRUE (isCyan (tall.getPixelAt (x, thumbY + 20)));
    EXPECT_TRUE (isOpaque (tall.getPixelAt (x, thumbY - 20)));
    EXPECT_FALSE (isCyan (tall.getPixelAt (x, thumbY - 20)));
    EXPECT_EQ (tall.getPixelAt (x, thumbY), juce::Colour (0xffd2faff));
}

struct RangeEnds
{
    double low, high;

    friend std::ostream& operator<< (std::ostream& out, const RangeEnds& r) { return out << r.low << ".." << r.high; }
};

class RangeDrawing : public SliderDrawing, public ::testing::WithParamInterface<RangeEnds> {};

// The range fills between its ends, points at each end from its own side, and writes each end's
// value beside its pointer, inside the slider even at 0 and 127 and when both ends meet.
TEST_P (RangeDrawing, PointsAtBothEndsAndShowsTheirValues)
{
    const auto [low, high] = GetParam();
    range.setMinAndMaxValues (low, high, juce::dontSendNotification);
    const auto image = draw (range);
    const int centre = range.getWidth() / 2;
    const int lowY = juce::roundToInt (range.getPositionOfValue (low));
    const int highY = juce::roundToInt (range.getPositionOfValue (high));

    if (highY + 3 < lowY)
        EXPECT_TRUE (isCyan (image.getPixelAt (centre, (lowY + highY) / 2)));

    EXPECT_EQ (image.getPixelAt (centre - 9, lowY), juce::Colour (0xff46bee6));    // low pointer, left of the groove
    EXPECT_EQ (image.getPixelAt (centre + 9, highY), juce::Colour (0xff46bee6));   // high pointer, right of it

    EXPECT_GT (lightPixels (image, { 0, lowY - 6, centre - 14, 12 }), 4);
    EXPECT_GT (lightPixels (image, { centre + 14, highY - 6, range.getWidth() - centre - 14, 12 }), 4);
}

INSTANTIATE_TEST_SUITE_P (Ends, RangeDrawing,
                          ::testing::Values (RangeEnds { 48, 72 }, RangeEnds { 0, 127 }, RangeEnds { 60, 60 },
                                             RangeEnds { 0, 0 }, RangeEnds { 127, 127 }));
} // namespace
} // namespace quorva

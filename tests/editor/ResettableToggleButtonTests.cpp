/*
 * Checks a toggle button in two ways: what a double-click does to its state, and which pixels it
 * paints. The double-click cases record the state seen inside onClick, so they show both how often
 * it ran and that the default was already in place. The painting cases all go through paintToggle
 * and probe single pixels of its picture, the pad beside the label or the label itself.
 */
#include "MouseEvents.h"
#include "editor/controls/ResettableToggleButton.h"

#include <gtest/gtest.h>

namespace quorva
{
namespace
{
struct ToggleCase
{
    bool defaultState;
    bool before;

    friend std::ostream& operator<< (std::ostream& out, const ToggleCase& c) { return out << c.before << " -> " << c.defaultState; }
};

using ToggleDoubleClick = ::testing::TestWithParam<ToggleCase>;

TEST_P (ToggleDoubleClick, RestoresTheDefaultAndClicksOnlyWhenTheStateChanges)
{
    const auto [defaultState, before] = GetParam();
    ResettableToggleButton toggle ("ACC");
    toggle.setBounds (0, 0, 32, 22);
    toggle.defaultState = defaultState;
    toggle.setToggleState (before, juce::dontSendNotification);

    std::vector<bool> statesSeenByClicks;
    toggle.onClick = [&] { statesSeenByClicks.push_back (toggle.getToggleState()); };

    toggle.mouseDoubleClick (test::doubleClickAtCentre (toggle));

    EXPECT_EQ (toggle.getToggleState(), defaultState);
    // Case { true, false } expects the list { true }, while { true, true } expects no click at
    // all.
    EXPECT_EQ (statesSeenByClicks, before == defaultState ? std::vector<bool>() : std::vector<bool> { defaultState });
}

INSTANTIATE_TEST_SUITE_P (States, ToggleDoubleClick,
                          ::testing::Values (ToggleCase { false, false }, ToggleCase { false, true },
                                             ToggleCase { true, false }, ToggleCase { true, true }));

/** A 32 x 22 toggle painted on a transparent image. */
juce::Image paintToggle (const juce::String& text, bool on, bool highlighted, bool down)
{
    ResettableToggleButton toggle (text);
    toggle.setBounds (0, 0, 32, 22);
    toggle.setToggleState (on, juce::dontSendNotification);

    // The image starts fully transparent, so the alpha read back is what the button itself
    // painted.
    juce::Image image (juce::Image::ARGB, 32, 22, true);
    juce::Graphics g (image);
    // Calling paintButton directly lets a case choose the highlighted and down flags without a
    // mouse.
    toggle.paintButton (g, highlighted, down);
    return image;
}

struct PadCase
{
    bool on, highlighted, down;
    juce::uint32 colour;   // unpremultiplied, as it lands on a transparent image

    friend std::ostream& operator<< (std::ostream& out, const PadCase& c)
    {
        return out << (c.on ? "on" : "off") << (c.highlighted ? " highlighted" : "") << (c.down ? " down" : "");
    }
};

using TogglePainting = ::testing::TestWithParam<PadCase>;

// A point inside the pad and clear of the label: the layers stack up to these colours.
TEST_P (TogglePainting, FillsThePadForEachState)
{
    const auto [on, highlighted, down, colour] = GetParam();
    const auto pixel = paintToggle ("TIE", on, highlighted, down).getPixelAt (3, 11);
    const auto expected = juce::Colour (colour);
    // The image stores premultiplied colours, so reading one back rounds it: at alpha 0x71 (113) a
    // single stored step is worth 255 / 113, about 2.3, in the returned channel. The tolerance of
    // 3 covers that.
    EXPECT_NEAR (pixel.getAlpha(), expected.getAlpha(), 3);
    EXPECT_NEAR (pixel.getRed(), expected.getRed(), 3);
    EXPECT_NEAR (pixel.getGreen(), expected.getGreen(), 3);
    EXPECT_NEAR (pixel.getBlue(), expected.getBlue(), 3);
}

// Stacked alphas combine as 1 - (1 - a)(1 - b)(1 - c): for 20, 36 and 76 out of 255 that leaves
// about 0.556 uncovered, which gives 113, or 0x71.
INSTANTIATE_TEST_SUITE_P (States, TogglePainting,
                          ::testing::Values (PadCase { false, false, false, 0x33000000 },
                                             PadCase { false, true, false, 0x57000000 },
                                             PadCase { true, false, false, 0x7146cdf5 },   // 0x14, 0x24, 0x4c stacked
                                             PadCase { true, false, true, 0x9246cdf5 }));  // 0x14, 0x24, 0x75 stacked

TEST (ToggleLabel, IsDrawnBrightWhenOnAndGreyWhenOff)
{
    const auto brightestLabelPixel = [] (bool on)
    {
        const auto image = paintToggle ("ON", on, false, false);
        int brightest = 0;

        // Only fully opaque pixels count as label: the pad alone stays translucent, at most 0x71
        // in the states drawn here. If none is found the result is 0, which fails both lower
        // bounds.
        for (int y = 6; y < 16; ++y)
            for (int x = 8; x < 24; ++x)
                if (image.getPixelAt (x, y).getAlpha() == 255)
                    brightest = juce::jmax (brightest, (int) image.getPixelAt (x, y).getRed());

        return brightest;
    };

    // Without an installed typeface no text is drawn at all.
    EXPECT_GT (brightestLabelPixel (true), 0xe0);
    EXPECT_GT (brightestLabelPixel (false), 0x90);
    EXPECT_LE (brightestLabelPixel (false), 0xd3);
}
} // namespace
} // namespace quorva

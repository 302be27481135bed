#include "EditorPictures.h"
#include "editor/Backdrop.h"
#include "editor/EmbeddedImages.h"

#include <gtest/gtest.h>

namespace quorva
{
namespace
{
const juce::Colour darkening { 0x2e000000 }, missingBackground { 0xff181a1e };

// Panels with the editor's corner radius and fills, one of them at fractional coordinates.
const std::array<BackdropPanel, 4> panels { {
    { { 18, 50, 527, 126 }, 7.0f, juce::Colour (0x4726292e) },
    { { 18, 396, 176, 490 }, 7.0f, juce::Colour (0x382b2e34) },
    { { 201, 396, 176, 490 }, 7.0f, juce::Colour (0x26141619) },
    { { 600.5f, 300.25f, 80.3f, 40.6f }, 5.0f, juce::Colour (0x3d374e58) },
} };

/** The backdrop the slow way: the picture drawn scaled at low resampling quality, the darkening
    and the panels filled over it. */
juce::Image rasterised (int width, int height, const juce::AffineTransform& toLayer)
{
    juce::Image image (juce::Image::RGB, width, height, false, juce::SoftwareImageType());
    juce::Graphics g (image);
    g.fillAll (missingBackground);
    g.addTransform (toLayer);
    g.setImageResamplingQuality (juce::Graphics::lowResamplingQuality);
    g.drawImage (backgroundPicture(), { 0, 0, 1500, 900 }, juce::RectanglePlacement::stretchToFit);
    g.setColour (darkening);
    g.fillRect (juce::Rectangle<float> (0, 0, 1500, 900));

    for (const auto& panel : panels)
    {
        g.setColour (panel.fill);
        g.fillRoundedRectangle (panel.area, panel.cornerRadius);
    }

    return image;
}

struct BackdropSize
{
    int width, height;
    float scale;

    friend std::ostream& operator<< (std::ostream& out, const BackdropSize& b)
    {
        return out << b.width << " x " << b.height << " at " << b.scale;
    }
};

using BackdropScaling = ::testing::TestWithParam<BackdropSize>;

// The copied and tinted backdrop is the rasterised one pixel for pixel, at every scale, but for the
// picture's last column and row, which the rasteriser covers only partly (its edge antialiased
// against the plain fill) and the copy covers whole.
TEST_P (BackdropScaling, EqualsThePictureDrawnAndFilledByTheRasteriser)
{
    const auto [width, height, scale] = GetParam();
    const auto toLayer = juce::AffineTransform::scale (scale);

    juce::Image fast (juce::Image::RGB, width, height, false, juce::SoftwareImageType());
    paintBackdrop (fast, toLayer, panels);
    const auto slow = rasterised (width, height, toLayer);

    const auto picture = juce::Rectangle<float> (1500, 900).transformedBy (toLayer).getSmallestIntegerContainer();
    const auto exactArea = juce::Rectangle<int> (width, height).getIntersection (picture).withTrimmedRight (1).withTrimmedBottom (1);
    EXPECT_EQ (test::countDifferentPixels (fast.getClippedImage (exactArea), slow.getClippedImage (exactArea)), 0);
    EXPECT_EQ (test::countDifferentPixels (fast, slow, 24), 0);
}

INSTANTIATE_TEST_SUITE_P (Scales, BackdropScaling,
                          ::testing::Values (BackdropSize { 750, 450, 0.5f }, BackdropSize { 1050, 630, 0.7f },
                                             BackdropSize { 1001, 601, 1001.0f / 1500.0f }, BackdropSize { 1500, 900, 1.0f },
                                             BackdropSize { 1501, 901, 1501.0f / 1500.0f }, BackdropSize { 1800, 1080, 1.2f },
                                             BackdropSize { 1200, 900, 0.8f }, BackdropSize { 2700, 1620, 1.8f }));
} // namespace
} // namespace quorva

#include <QuorvaAssets.h>

#include <juce_graphics/juce_graphics.h>

#include <gtest/gtest.h>

namespace quorva
{
namespace
{
juce::Image decode (const char* data, int size)
{
    return juce::ImageFileFormat::loadFrom (data, (size_t) size);
}

int brightest (const juce::Colour c)
{
    return juce::jmax (c.getRed(), c.getGreen(), c.getBlue());
}

TEST (QuorvaAssets, PicturesDecodeAtTheirSizes)
{
    const auto background = decode (QuorvaAssets::background_jpg, QuorvaAssets::background_jpgSize);
    const auto maker = decode (QuorvaAssets::maker_logo_png, QuorvaAssets::maker_logo_pngSize);
    const auto product = decode (QuorvaAssets::product_logo_png, QuorvaAssets::product_logo_pngSize);

    EXPECT_EQ (background.getBounds(), juce::Rectangle<int> (1500, 900));
    EXPECT_EQ (maker.getBounds(), juce::Rectangle<int> (1536, 312));
    EXPECT_EQ (product.getBounds(), juce::Rectangle<int> (491, 88));
}

// The editor keeps only the 1248 x 240 window at (144, 32) of the maker logo and makes each
// pixel as opaque as its brightest channel: the mark must lie inside the window, bright, on
// black that turns fully transparent.
TEST (QuorvaAssets, MakerLogoSurvivesTheCutAndTheBrightnessMask)
{
    const auto maker = decode (QuorvaAssets::maker_logo_png, QuorvaAssets::maker_logo_pngSize);
    const auto window = juce::Rectangle<int> (144, 32, 1248, 240);
    int opaqueInside = 0, visibleOutside = 0, translucentBlack = 0;

    for (int y = 0; y < maker.getHeight(); ++y)
    {
        for (int x = 0; x < maker.getWidth(); ++x)
        {
            const auto pixel = maker.getPixelAt (x, y);
            const int mask = brightest (pixel);
            translucentBlack += pixel.getAlpha() < 255 ? 1 : 0;

            if (! window.contains (x, y))
                visibleOutside += mask >= 8 ? 1 : 0;
            else if (mask >= 200)
                ++opaqueInside;
        }
    }

    EXPECT_EQ (translucentBlack, 0);
    EXPECT_EQ (visibleOutside, 0);
    EXPECT_GT (opaqueInside, window.getWidth() * window.getHeight() / 10);
    EXPECT_EQ (brightest (maker.getPixelAt (144, 32)), 0);
}

// Shown unchanged over the dark header: a transparent ground with opaque letters.
TEST (QuorvaAssets, ProductLogoIsLettersOnTransparency)
{
    const auto product = decode (QuorvaAssets::product_logo_png, QuorvaAssets::product_logo_pngSize);
    int opaque = 0;

    for (int y = 0; y < product.getHeight(); ++y)
        for (int x = 0; x < product.getWidth(); ++x)
            opaque += product.getPixelAt (x, y).getAlpha() == 255 ? 1 : 0;

    for (const auto corner : { juce::Point<int> (0, 0), { 490, 0 }, { 0, 87 }, { 490, 87 } })
        EXPECT_EQ (product.getPixelAt (corner.x, corner.y).getAlpha(), 0);

    EXPECT_GT (opaque, 491 * 88 / 10);
}
} // namespace
} // namespace quorva

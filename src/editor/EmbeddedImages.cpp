/*
 * Decodes picture data compiled into the binary and hands it out by const reference. Each getter
 * keeps its image in a function-local static, so decoding runs on the first call and later calls
 * return the same object. The maker logo takes one more step, a crop with alpha taken from
 * brightness, before it is stored.
 */
#include "EmbeddedImages.h"

#include "QuorvaAssets.h"

namespace quorva
{
namespace
{
    juce::Image decode (const void* data, int size)
    {
        return juce::ImageFileFormat::loadFrom (data, (size_t) size);
    }
}

const juce::Image& backgroundPicture()
{
    static const juce::Image picture = decode (QuorvaAssets::background_jpg, QuorvaAssets::background_jpgSize);
    return picture;
}

const juce::Image& makerLogoImage()
{
    static const juce::Image logo = cutOutMakerLogo (decode (QuorvaAssets::maker_logo_png, QuorvaAssets::maker_logo_pngSize));
    return logo;
}

const juce::Image& productLogoImage()
{
    static const juce::Image logo = decode (QuorvaAssets::product_logo_png, QuorvaAssets::product_logo_pngSize);
    return logo;
}

juce::Image cutOutMakerLogo (const juce::Image& source)
{
    if (! source.isValid())
        return {};

    // Clipping to the source's bounds keeps a smaller picture from being read outside its pixels:
    // one of 400 x 100 gives a 256 x 68 result.
    const auto area = juce::Rectangle<int> (144, 32, 1248, 240).getIntersection (source.getBounds());

    if (area.isEmpty())
        return {};

    const auto region = source.getClippedImage (area);
    juce::Image result (juce::Image::ARGB, area.getWidth(), area.getHeight(), true);

    for (int y = 0; y < area.getHeight(); ++y)
    {
        for (int x = 0; x < area.getWidth(); ++x)
        {
            const auto pixel = region.getPixelAt (x, y);
            const auto brightest = juce::jmax (pixel.getRed(), pixel.getGreen(), pixel.getBlue());
            // A pixel (7, 5, 3) gets alpha 0 and (40, 120, 90) gets alpha 120; the source's own
            // alpha is dropped.
            result.setPixelAt (x, y, juce::Colour (pixel.getRed(), pixel.getGreen(), pixel.getBlue(),
                                                   (juce::uint8) (brightest < 8 ? 0 : brightest)));
        }
    }

    return result;
}

juce::String makerWebPage()     { return QUORVA_VENDOR_URL; }
juce::String makerHostName()    { return juce::URL (makerWebPage()).getDomain(); }
} // namespace quorva

// Draws the editor's three embedded pictures: the panel background, the maker logo and the
// product logo. The results are committed under assets/; run this only to change them.
//
//     quorva-asset-generator <output folder>

#include <juce_graphics/juce_graphics.h>

#include <iostream>
#include <optional>

namespace
{
const juce::File fontFolder ("/usr/share/fonts/truetype/dejavu");

const juce::Colour accent (0xff46cdf5);

std::optional<juce::Font> loadFont (const char* fileName)
{
    juce::MemoryBlock data;

    if (! fontFolder.getChildFile (fileName).loadFileAsData (data))
        return {};

    return juce::Font (juce::Typeface::createSystemTypefaceFor (data.getData(), data.getSize())).withHeight (100.0f);
}

/** The outline of a line of text with extra space between the letters (in units of the font's
    height), moved and scaled so that its bounds fill `area` as far as proportions allow. */
juce::Path wordMark (const juce::String& text, const juce::Font& font, float tracking,
                     juce::Rectangle<float> area, juce::RectanglePlacement placement)
{
    juce::GlyphArrangement glyphs;
    glyphs.addLineOfText (font.withExtraKerningFactor (tracking), text, 0.0f, 0.0f);

    juce::Path outline;
    glyphs.createPath (outline);

    const auto bounds = outline.getBounds();
    outline.applyTransform (placement.getTransformToFit (bounds, area));
    return outline;
}

/** Fine horizontal streaks, as on a brushed aluminium plate, kept close to the base colour. */
void brushedTexture (juce::Image& image, juce::Random& random, float strength)
{
    const int width = image.getWidth();
    const int height = image.getHeight();
    std::vector<float> rowShade ((size_t) height);

    for (auto& shade : rowShade)
        shade = (random.nextFloat() - 0.5f) * strength;

    juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readWrite);

    for (int y = 0; y < height; ++y)
    {
        float streak = 0.0f;

        for (int x = 0; x < width; ++x)
        {
            streak = streak * 0.985f + (random.nextFloat() - 0.5f) * strength * 0.12f;
            const float grain = (random.nextFloat() - 0.5f) * strength * 0.35f;
            const float delta = rowShade[(size_t) y] + streak + grain;
            const auto colour = pixels.getPixelColour (x, y);
            const auto shift = [delta] (juce::uint8 channel)
            {
                return (juce::uint8) juce::jlimit (0, 255, juce::roundToInt ((float) channel + delta * 255.0f));
            };
            pixels.setPixelColour (x, y, juce::Colour (shift (colour.getRed()), shift (colour.getGreen()), shift (colour.getBlue())));
        }
    }
}

void drawScrew (juce::Graphics& g, juce::Point<float> centre, float angle)
{
    const float radius = 4.5f;
    const auto head = juce::Rectangle<float> (2.0f * radius, 2.0f * radius).withCentre (centre);

    g.setColour (juce::Colour (0x66000000));
    g.fillEllipse (head.translated (0.0f, 0.8f).expanded (0.6f));
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff4a5057), centre.x, centre.y - radius,
                                             juce::Colour (0xff202327), centre.x, centre.y + radius, false));
    g.fillEllipse (head);

    const auto slot = juce::Point<float> (std::cos (angle), std::sin (angle)) * (radius * 0.65f);
    g.setColour (juce::Colour (0xff101214));
    g.drawLine ({ centre - slot, centre + slot }, 1.4f);
}

/** 1500 x 900: a dark brushed plate, lit softly from the top, with a header strip for the
    logos and the preset bar and screws in the corners. The editor darkens it a little and
    draws its panels, cells and stage columns on top. */
juce::Image drawBackground()
{
    constexpr int width = 1500, height = 900, headerHeight = 44;
    juce::Image image (juce::Image::RGB, width, height, true);

    {
        juce::Graphics g (image);
        g.setGradientFill (juce::ColourGradient (juce::Colour (0xff24282d), 0.0f, 0.0f,
                                                 juce::Colour (0xff121417), 0.0f, (float) height, false));
        g.fillAll();
    }

    juce::Random random (0x5eed);
    brushedTexture (image, random, 0.018f);

    juce::Graphics g (image);

    // A broad, faint pool of light from above the middle of the panel.
    juce::ColourGradient light (juce::Colour (0x1aa8c8dc), width * 0.5f, -120.0f,
                                juce::Colour (0x00a8c8dc), width * 0.5f, 620.0f, true);
    g.setGradientFill (light);
    g.fillAll();

    // Vignette: the corners fall off into shadow.
    juce::ColourGradient vignette (juce::Colour (0x00000000), width * 0.5f, height * 0.45f,
                                   juce::Colour (0x73000000), 0.0f, -60.0f, true);
    vignette.addColour (0.55, juce::Colour (0x00000000));
    g.setGradientFill (vignette);
    g.fillAll();

    // Header strip behind the logos and the preset bar, closed by a bevelled seam.
    g.setGradientFill (juce::ColourGradient (juce::Colour (0x330a0c0e), 0.0f, 0.0f,
                                             juce::Colour (0x140a0c0e), 0.0f, (float) headerHeight, false));
    g.fillRect (0, 0, width, headerHeight);
    g.setColour (juce::Colour (0xcc07080a));
    g.fillRect (0, headerHeight, width, 1);
    g.setColour (juce::Colour (0x1fd8e4ee));
    g.fillRect (0, headerHeight + 1, width, 1);

    // Hairline bevel round the plate's edge.
    g.setColour (juce::Colour (0x1affffff));
    g.drawRect (0, 0, width, height, 1);
    g.setColour (juce::Colour (0x66000000));
    g.drawRect (1, 1, width - 2, height - 2, 1);

    drawScrew (g, { 8.5f, 891.5f }, 0.4f);
    drawScrew (g, { 1491.5f, 891.5f }, 1.1f);

    return image;
}

/** 1536 x 312, opaque black with a light word mark inside the 1248 x 240 window the editor cuts
    out at (144, 32). The editor turns brightness into opacity, so black becomes transparent
    and the letters keep their anti-aliased edges. */
juce::Image drawMakerLogo (const juce::Font& bold)
{
    juce::Image image (juce::Image::RGB, 1536, 312, true);
    juce::Graphics g (image);
    g.fillAll (juce::Colours::black);

    const auto window = juce::Rectangle<float> (144.0f, 32.0f, 1248.0f, 240.0f).reduced (14.0f, 30.0f);

    // Emblem: four rounded bars of a rising and falling step pattern in the accent colour,
    // standing on the word mark's baseline and as tall as its capitals.
    const float barWidth = 26.0f, barGap = 14.0f, emblemGap = 40.0f;
    const float heights[] = { 0.46f, 0.78f, 1.0f, 0.62f };
    const float emblemWidth = 4.0f * barWidth + 3.0f * barGap;

    const auto mark = wordMark ("MARROWTON", bold, 0.07f, window.withTrimmedLeft (emblemWidth + emblemGap),
                                juce::RectanglePlacement::xLeft | juce::RectanglePlacement::yMid);
    const auto letters = mark.getBounds();
    float barX = letters.getX() - emblemGap - emblemWidth;

    g.setColour (accent);

    for (const float share : heights)
    {
        const float barHeight = letters.getHeight() * share;
        g.fillRoundedRectangle (barX, letters.getBottom() - barHeight, barWidth, barHeight, barWidth * 0.5f);
        barX += barWidth + barGap;
    }

    g.setGradientFill (juce::ColourGradient (juce::Colour (0xfff6f8fa), 0.0f, letters.getY(),
                                             juce::Colour (0xffcfd6dc), 0.0f, letters.getBottom(), false));
    g.fillPath (mark);

    return image;
}

/** 491 x 88 on transparency, shown as it is in the header: "QUORVA" in white, "SEQ" in the
    accent colour, with a soft shadow so it reads on the dark plate. */
juce::Image drawProductLogo (const juce::Font& bold, const juce::Font& regular)
{
    juce::Image image (juce::Image::ARGB, 491, 88, true);
    juce::Graphics g (image);

    // Both words at the same font height share a cap height; "SEQ" follows after a gap.
    const auto line = juce::Rectangle<float> (0.0f, 0.0f, 10000.0f, 100.0f);
    auto name = wordMark ("QUORVA", bold, 0.10f, line, juce::RectanglePlacement::xLeft | juce::RectanglePlacement::yTop);
    auto suffix = wordMark ("SEQ", regular, 0.18f, line, juce::RectanglePlacement::xLeft | juce::RectanglePlacement::yTop);
    suffix.applyTransform (juce::AffineTransform::translation (name.getBounds().getRight() + 0.45f * name.getBounds().getHeight(), 0.0f));

    juce::Path both (name);
    both.addPath (suffix);
    const auto fit = juce::RectanglePlacement (juce::RectanglePlacement::centred)
                         .getTransformToFit (both.getBounds(), juce::Rectangle<float> (0.0f, 0.0f, 491.0f, 88.0f).reduced (16.0f, 22.0f));
    name.applyTransform (fit);
    suffix.applyTransform (fit);
    both.applyTransform (fit);

    juce::DropShadow (juce::Colour (0xb0000000), 6, { 0, 2 }).drawForPath (g, both);
    g.setGradientFill (juce::ColourGradient (juce::Colours::white, 0.0f, name.getBounds().getY(),
                                             juce::Colour (0xffdfe5ea), 0.0f, name.getBounds().getBottom(), false));
    g.fillPath (name);
    g.setColour (accent);
    g.fillPath (suffix);

    return image;
}

bool writeImage (const juce::Image& image, juce::ImageFileFormat& format, const juce::File& file)
{
    file.deleteFile();
    juce::FileOutputStream out (file);
    return out.openedOk() && format.writeImageToStream (image, out) && out.getStatus().wasOk();
}
} // namespace

int main (int argc, char* argv[])
{
    if (argc != 2)
    {
        std::cerr << "usage: quorva-asset-generator <output folder>\n";
        return 2;
    }

    const auto folder = juce::File::getCurrentWorkingDirectory().getChildFile (juce::String (juce::CharPointer_UTF8 (argv[1])));
    const auto bold = loadFont ("DejaVuSans-Bold.ttf");
    const auto regular = loadFont ("DejaVuSans.ttf");

    if (! bold || ! regular)
    {
        std::cerr << "quorva-asset-generator: needs DejaVu Sans in " << fontFolder.getFullPathName() << " (fonts-dejavu-core)\n";
        return 1;
    }

    if (! folder.createDirectory())
    {
        std::cerr << "quorva-asset-generator: cannot create " << folder.getFullPathName() << "\n";
        return 1;
    }

    juce::JPEGImageFormat jpeg;
    jpeg.setQuality (0.92f);
    juce::PNGImageFormat png;

    const bool written = writeImage (drawBackground(), jpeg, folder.getChildFile ("background.jpg"))
                         && writeImage (drawMakerLogo (*bold), png, folder.getChildFile ("maker_logo.png"))
                         && writeImage (drawProductLogo (*bold, *regular), png, folder.getChildFile ("product_logo.png"));

    if (! written)
    {
        std::cerr << "quorva-asset-generator: cannot write the images to " << folder.getFullPathName() << "\n";
        return 1;
    }

    std::cout << "wrote background.jpg, maker_logo.png and product_logo.png to " << folder.getFullPathName() << "\n";
    return 0;
}

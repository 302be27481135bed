#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace quorva::test
{
/** Collects every area of a component that asks to be repainted, its children's included, the
    way a window's peer would; it draws nothing itself. */
struct RepaintRecorder : juce::CachedComponentImage
{
    RepaintRecorder (juce::Component& c, juce::RectangleList<int>& areas) : component (c), dirty (areas) {}

    void paint (juce::Graphics&) override {}
    bool invalidateAll() override                               { dirty.add (component.getLocalBounds()); return true; }
    bool invalidate (const juce::Rectangle<int>& area) override { dirty.add (area); return true; }
    void releaseResources() override {}

    juce::Component& component;
    juce::RectangleList<int>& dirty;
};

/** The whole component as a fresh paint draws it. */
inline juce::Image renderWhole (juce::Component& component)
{
    juce::Image image (juce::Image::ARGB, component.getWidth(), component.getHeight(), true);
    juce::Graphics g (image);
    component.paintEntireComponent (g, true);
    return image;
}

/** Paints only the given areas onto an existing picture, as a window does after a repaint. */
inline void renderAreas (juce::Component& component, juce::Image& picture, const juce::RectangleList<int>& areas)
{
    if (areas.isEmpty())
        return;

    juce::Graphics g (picture);
    g.reduceClipRegion (areas);
    component.paintEntireComponent (g, true);
}

/** Number of pixels of two pictures of the same size whose channels differ by more than
    `tolerance` levels. */
inline int countDifferentPixels (const juce::Image& a, const juce::Image& b, int tolerance = 0)
{
    if (a.getBounds() != b.getBounds())
        return a.getWidth() * a.getHeight();

    const juce::Image::BitmapData da (a, juce::Image::BitmapData::readOnly), db (b, juce::Image::BitmapData::readOnly);
    int different = 0;

    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
        {
            const auto pa = da.getPixelColour (x, y), pb = db.getPixelColour (x, y);
            const auto apart = [tolerance] (int u, int v) { return std::abs (u - v) > tolerance; };

            if (apart (pa.getAlpha(), pb.getAlpha()) || apart (pa.getRed(), pb.getRed())
                || apart (pa.getGreen(), pb.getGreen()) || apart (pa.getBlue(), pb.getBlue()))
                ++different;
        }

    return different;
}

inline bool writePng (const juce::Image& image, const juce::File& file)
{
    file.deleteFile();
    juce::FileOutputStream out (file);
    return out.openedOk() && juce::PNGImageFormat().writeImageToStream (image, out);
}

/** Keeps a picture to look at in the folder QUORVA_EDITOR_PICTURES names, if it is set. */
inline void keepPicture (const juce::Image& image, const juce::String& name)
{
    const juce::File folder (juce::SystemStats::getEnvironmentVariable ("QUORVA_EDITOR_PICTURES", {}));

    if (folder.getFullPathName().isNotEmpty() && folder.createDirectory())
        writePng (image, folder.getChildFile (name + ".png"));
}
} // namespace quorva::test

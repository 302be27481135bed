#include "Backdrop.h"

#include "EditorLayout.h"
#include "EmbeddedImages.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>
#include <vector>

namespace quorva
{
namespace
{
    const juce::Colour darkening { 0x2e000000 };
    const juce::Colour missingBackground { 0xff181a1e };

    /** One bit for each panel, telling which panels a row of pixels crosses. */
    using PanelMask = juce::uint64;
    static_assert (maxBackdropPanels <= std::numeric_limits<PanelMask>::digits);

    /** The background picture with the darkening already blended in, opaque: both are fixed, so
        they are blended once rather than at every redraw. Invalid when the picture is. */
    const juce::Image& darkenedBackground()
    {
        static const juce::Image darkened = []
        {
            const auto& picture = backgroundPicture();

            if (! picture.isValid())
                return juce::Image();

            juce::Image result (juce::Image::RGB, picture.getWidth(), picture.getHeight(), false, juce::SoftwareImageType());
            juce::Graphics g (result);
            g.drawImageAt (picture, 0, 0);
            g.setColour (darkening);
            g.fillAll();
            return result;
        }();

        return darkened;
    }

    /** A translucent colour blended over RGB pixels through one table per channel, each entry
        made by the toolkit's own blend, so the result equals a fill's to the bit. */
    class Tint
    {
    public:
        explicit Tint (juce::Colour colour)
        {
            const auto source = colour.getPixelARGB();

            for (int level = 0; level < 256; ++level)
            {
                juce::PixelRGB pixel;
                pixel.setARGB (255, (juce::uint8) level, (juce::uint8) level, (juce::uint8) level);
                pixel.blend (source);
                byChannel[juce::PixelRGB::indexR][(size_t) level] = pixel.getRed();
                byChannel[juce::PixelRGB::indexG][(size_t) level] = pixel.getGreen();
                byChannel[juce::PixelRGB::indexB][(size_t) level] = pixel.getBlue();
            }
        }

        /** Copies the pixels at the given byte offsets of `in` to `out`, tinted. */
        void copy (juce::uint8* out, const juce::uint8* in, const int* offsets, int count) const noexcept
        {
            for (int i = 0; i < count; ++i, out += 3)
            {
                const auto* pixel = in + offsets[i];
                out[0] = byChannel[0][pixel[0]];
                out[1] = byChannel[1][pixel[1]];
                out[2] = byChannel[2][pixel[2]];
            }
        }

    private:
        std::array<std::array<juce::uint8, 256>, 3> byChannel;   // by byte position within a pixel
    };

    /** Copies the pixels at the given byte offsets of `in` to `out`. */
    void copyPlain (juce::uint8* out, const juce::uint8* in, const int* offsets, int count) noexcept
    {
        for (int i = 0; i < count; ++i, out += 3)
        {
            const auto* pixel = in + offsets[i];
            out[0] = pixel[0];
            out[1] = pixel[1];
            out[2] = pixel[2];
        }
    }

    /** A panel's pixels that its fill covers completely: clear of the rounded corners' rows and
        of the partly covered pixels along its edges, with a pixel to spare. */
    juce::Rectangle<int> innerPixels (const BackdropPanel& panel, const juce::AffineTransform& toLayer)
    {
        const auto area = panel.area.transformedBy (toLayer);
        const float corner = panel.cornerRadius * toLayer.mat11;
        const int left = (int) std::floor (area.getX()) + 1, right = (int) std::ceil (area.getRight()) - 1;
        const int top = (int) std::floor (area.getY() + corner) + 1, bottom = (int) std::ceil (area.getBottom() - corner) - 1;

        return right > left && bottom > top ? juce::Rectangle<int> (left, top, right - left, bottom - top)
                                            : juce::Rectangle<int>();
    }

    /** The source column of each of a row's `width` target pixels, as the toolkit's low-quality
        image drawing picks them: it takes a row's first and last pixels on their own and the
        pixels between as one run, whose ends it maps back into the source in 1/256 pixel steps
        and whose steps it spreads evenly between them. */
    void nearestSourceColumns (int* columns, int width, float toSource, int lastColumn)
    {
        const int count = width - 2;
        const int first = (int) (toSource * 256.0f), last = (int) (toSource * (float) (width - 1) * 256.0f);
        int step = (last - first) / count, remainder = (last - first) % count, modulo = remainder, position = first;

        if (modulo <= 0)
        {
            modulo += count;
            remainder += count;
            --step;
        }

        modulo -= count;
        columns[0] = 0;

        for (int i = 1; i <= count; ++i)
        {
            columns[i] = juce::jmin (lastColumn, position >> 8);
            modulo += remainder;
            position += step;

            if (modulo > 0)
            {
                modulo -= count;
                ++position;
            }
        }

        columns[width - 1] = juce::jmin (lastColumn, last >> 8);
    }

    struct TintedArea
    {
        juce::Rectangle<int> pixels;
        Tint tint;
    };

    /** Copies the opaque picture into the layer's top-left corner through `toLayer`, pixel for
        pixel as the toolkit's low-quality scaled drawing does, tinting the given areas on the way.
        Returns the area covered. */
    juce::Rectangle<int> copyScaled (const juce::Image& picture, juce::Image& layer, const juce::AffineTransform& toLayer,
                                     const std::vector<TintedArea>& tinted)
    {
        // A scale this close to 1 is drawn as a plain copy.
        const bool unscaled = std::abs (toLayer.mat00 - 1.0f) < 0.002f;
        const auto covered = layer.getBounds().getIntersection (
            unscaled ? picture.getBounds() : picture.getBounds().toFloat().transformedBy (toLayer).getSmallestIntegerContainer());
        const int width = covered.getWidth(), height = covered.getHeight();

        if (width < 3 || height < 1)
            return {};

        const juce::Image::BitmapData source (picture, juce::Image::BitmapData::readOnly);
        const juce::Image::BitmapData target (layer, 0, 0, width, height, juce::Image::BitmapData::readWrite);
        jassert (source.pixelFormat == juce::Image::RGB && target.pixelFormat == juce::Image::RGB);
        jassert (source.pixelStride == 3 && target.pixelStride == 3);

        const float toSource = unscaled ? 1.0f : toLayer.inverted().mat11;
        juce::HeapBlock<int> sourceOffsets ((size_t) width);

        if (unscaled)
            for (int x = 0; x < width; ++x)
                sourceOffsets[x] = x;
        else
            nearestSourceColumns (sourceOffsets, width, toSource, picture.getWidth() - 1);

        for (int x = 0; x < width; ++x)
            sourceOffsets[x] *= source.pixelStride;

        struct Span { int start, end; const Tint* tint; };
        std::vector<Span> spans;
        int previousSourceRow = -1;
        auto previousTints = ~PanelMask (0);

        for (int y = 0; y < height; ++y)
        {
            const int sourceRow = juce::jmin (picture.getHeight() - 1, ((int) (toSource * (float) y * 256.0f)) >> 8);
            auto* out = target.getLinePointer (y);
            PanelMask tints = 0;

            for (size_t i = 0; i < tinted.size(); ++i)
                if (y >= tinted[i].pixels.getY() && y < tinted[i].pixels.getBottom())
                    tints |= PanelMask (1) << i;

            // Rows made from the same source row under the same tints are the same.
            if (sourceRow == previousSourceRow && tints == previousTints)
            {
                std::memcpy (out, target.getLinePointer (y - 1), (size_t) width * (size_t) target.pixelStride);
                continue;
            }

            if (tints != previousTints)
            {
                spans.clear();

                for (size_t i = 0; i < tinted.size(); ++i)
                {
                    const auto range = tinted[i].pixels.getHorizontalRange().getIntersectionWith ({ 0, width });

                    if ((tints & (PanelMask (1) << i)) != 0 && ! range.isEmpty())
                        spans.push_back ({ range.getStart(), range.getEnd(), &tinted[i].tint });
                }

                std::sort (spans.begin(), spans.end(), [] (const Span& a, const Span& b) { return a.start < b.start; });
            }

            const auto* in = source.getLinePointer (sourceRow);
            int x = 0;

            for (const auto& span : spans)
            {
                copyPlain (out + x * 3, in, sourceOffsets + x, span.start - x);
                span.tint->copy (out + span.start * 3, in, sourceOffsets + span.start, span.end - span.start);
                x = span.end;
            }

            copyPlain (out + x * 3, in, sourceOffsets + x, width - x);
            previousSourceRow = sourceRow;
            previousTints = tints;
        }

        return covered;
    }
}

void paintBackdrop (juce::Image& layer, const juce::AffineTransform& toLayer, BackdropPanels panels)
{
    const auto& picture = darkenedBackground();
    juce::Graphics g (layer);

    if (! picture.isValid())
    {
        g.fillAll (missingBackground);
        g.setColour (darkening);
        g.fillRect (juce::Rectangle<float> ((float) layout::designWidth, (float) layout::designHeight).transformedBy (toLayer));

        for (const auto& panel : panels)
        {
            juce::Path shape;
            shape.addRoundedRectangle (panel.area, panel.cornerRadius);
            g.setColour (panel.fill);
            g.fillPath (shape, toLayer);
        }

        return;
    }

    std::vector<TintedArea> tinted;
    tinted.reserve (panels.size());

    for (const auto& panel : panels)
        tinted.push_back ({ innerPixels (panel, toLayer), Tint (panel.fill) });

    juce::RectangleList<int> uncovered (layer.getBounds());
    uncovered.subtract (copyScaled (picture, layer, toLayer, tinted));
    g.setColour (missingBackground);
    g.fillRectList (uncovered);

    // The rims: each panel's fill everywhere but the inner part tinted above.
    for (size_t i = 0; i < panels.size(); ++i)
    {
        juce::Path shape;
        shape.addRoundedRectangle (panels[i].area, panels[i].cornerRadius);
        juce::Graphics::ScopedSaveState saved (g);
        g.excludeClipRegion (tinted[i].pixels);
        g.setColour (panels[i].fill);
        g.fillPath (shape, toLayer);
    }
}
} // namespace quorva

/*
 * Turns each draw request into a key of its text, font, area and fitting rules, then draws the
 * glyphs stored under it or lays them out first. Colour is no part of the key, as the glyphs take
 * the colour current in g when drawn.
 */
#include "TextLayoutCache.h"

namespace quorva
{
namespace
{
    // Cannot clash with fitted text, whose line count is held at 0 or above.
    constexpr int oneLineWithEllipsis = -1;    // a drawText line rather than fitted text
}

TextLayoutCache::Key TextLayoutCache::keyOf (const juce::Font& font, const juce::String& text, juce::Rectangle<float> area,
                                             juce::Justification justification, int lines, float minimumHorizontalScale)
{
    return { text, font.getTypefaceName(), font.getTypefaceStyle(), font.getHeight(), font.getHorizontalScale(),
             font.getExtraKerningFactor(), area.getX(), area.getY(), area.getWidth(), area.getHeight(),
             justification.getFlags(), lines, minimumHorizontalScale };
}

void TextLayoutCache::drawText (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area,
                                juce::Justification justification)
{
    // Text outside the clip leaves before a key is built, so it takes no place in the cache.
    if (text.isEmpty() || ! g.clipRegionIntersects (area.getSmallestIntegerContainer()))
        return;

    const auto& font = g.getCurrentFont();
    layout (keyOf (font, text, area, justification, oneLineWithEllipsis, 0.0f), font).draw (g);
}

void TextLayoutCache::drawFittedText (juce::Graphics& g, const juce::String& text, juce::Rectangle<int> area,
                                      juce::Justification justification, int maximumLinesOfText, float minimumHorizontalScale)
{
    if (text.isEmpty() || area.isEmpty() || ! g.clipRegionIntersects (area))
        return;

    const auto& font = g.getCurrentFont();
    layout (keyOf (font, text, area.toFloat(), justification, juce::jmax (0, maximumLinesOfText), minimumHorizontalScale), font)
        .draw (g);
}

// The reference holds until a later call empties the map, so callers draw from it at once.
const juce::GlyphArrangement& TextLayoutCache::layout (const Key& key, const juce::Font& font)
{
    if (const auto found = layouts.find (key); found != layouts.end())
        return found->second;

    // The store is emptied whole: with 2048 layouts kept, the next new one leaves just itself.
    if (layouts.size() >= maximumLines)
        layouts.clear();

    const auto& [text, typeface, style, height, horizontalScale, kerning, x, y, width, areaHeight, flags, lines, fit] = key;
    juce::GlyphArrangement arrangement;

    if (lines == oneLineWithEllipsis)
    {
        // Cut to the width at the origin first, then moved into the area by the justification.
        arrangement.addCurtailedLineOfText (font, text, 0.0f, 0.0f, width, true);
        arrangement.justifyGlyphs (0, arrangement.getNumGlyphs(), x, y, width, areaHeight, flags);
    }
    else
    {
        arrangement.addFittedText (font, text, x, y, width, areaHeight, flags, lines, fit);
    }

    return layouts.emplace (key, std::move (arrangement)).first->second;
}
} // namespace quorva

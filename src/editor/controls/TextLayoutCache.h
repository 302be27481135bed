#pragma once

#include <juce_graphics/juce_graphics.h>

#include <map>
#include <tuple>

namespace quorva
{
/** Lines of text laid out once and kept, so that drawing the same text in the same place with the
    same font again skips the layout. The toolkit keeps such a cache too, but it holds 128 lines,
    fewer than one paint of the editor draws, so there every line would be laid out afresh each
    time. Draws exactly what Graphics::drawText and Graphics::drawFittedText draw. */
class TextLayoutCache
{
public:
    /** As Graphics::drawText with the current font: one line, an ellipsis when too long. */
    void drawText (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area,
                   juce::Justification justification);

    /** As Graphics::drawFittedText with the current font. */
    void drawFittedText (juce::Graphics& g, const juce::String& text, juce::Rectangle<int> area,
                         juce::Justification justification, int maximumLines, float minimumHorizontalScale);

private:
    using Key = std::tuple<juce::String, juce::String, juce::String, float, float, float, // text, typeface, style, height, scales
                           float, float, float, float, int, int, float>;                     // area, justification, lines, fit

    static Key keyOf (const juce::Font& font, const juce::String& text, juce::Rectangle<float> area,
                      juce::Justification justification, int lines, float minimumHorizontalScale);
    const juce::GlyphArrangement& layout (const Key& key, const juce::Font& font);

    static constexpr size_t maximumLines = 2048;
    std::map<Key, juce::GlyphArrangement> layouts;
};
} // namespace quorva

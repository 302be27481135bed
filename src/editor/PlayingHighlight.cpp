/*
 * Draws the lit title bar of a stage and the lit or dim cells, in design units. The caller decides
 * what is lit and sets up the scaling; the functions keep no state, but leave their last colour
 * and font set on the graphics context.
 */
#include "PlayingHighlight.h"

#include "EditorLayout.h"
#include "controls/RoundedOutline.h"

namespace quorva::playingHighlight
{
namespace
{
    const juce::Colour accent { 0xff46bee6 };
    const juce::Colour headerText { 0xff050c0f };
    const juce::Colour litFill { 0x6146bee6 };
    constexpr float cellCorner = 5.0f;
}

// A column 100 wide gives a bar 88 wide: 6 in from each side, 5 below the top and 24 high.
juce::Rectangle<float> stageHeader (int stage) noexcept
{
    const auto column = layout::stageColumn (stage).toFloat();
    return { column.getX() + 6.0f, column.getY() + 5.0f, column.getWidth() - 12.0f, 24.0f };
}

void paintStageHeader (juce::Graphics& g, TextLayoutCache& text, int stage, const juce::Font& titleFont)
{
    const auto header = stageHeader (stage);
    g.setColour (accent);
    g.fillRoundedRectangle (header, cellCorner);
    g.setColour (headerText);
    g.setFont (titleFont);
    text.drawText (g, "STAGE " + juce::String (stage + 1), header, juce::Justification::centred);
}

void paintCell (juce::Graphics& g, juce::Rectangle<float> cell, bool lit, juce::Colour unlitFill, juce::Colour unlitOutline)
{
    if (! lit)
    {
        g.setColour (unlitFill);
        g.fillRoundedRectangle (cell, cellCorner);
        g.setColour (unlitOutline);
        drawRoundedOutline (g, cell, cellCorner, 1.2f);
        return;
    }

    // The unlit colours are ignored here, and the outline is twice as thick as a dim cell's.
    g.setColour (litFill);
    g.fillRoundedRectangle (cell, cellCorner);
    g.setColour (accent);
    drawRoundedOutline (g, cell, cellCorner, 2.4f);
}
} // namespace quorva::playingHighlight

#pragma once

#include "controls/TextLayoutCache.h"

#include <juce_graphics/juce_graphics.h>

namespace quorva
{
/** How the editor lights what plays: the playing stage's title bar, and the transpose step and
    chain step cells. Bright enough to read from a distance at the smallest window size. */
namespace playingHighlight
{
    /** The design-space title bar of a stage column, which lights while the stage plays. */
    juce::Rectangle<float> stageHeader (int stage) noexcept;

    /** The lit title bar of the playing stage, its title drawn over it. */
    void paintStageHeader (juce::Graphics& g, TextLayoutCache& text, int stage, const juce::Font& titleFont);

    /** A transpose or chain cell: lit with a filled, thick outline; otherwise dim. */
    void paintCell (juce::Graphics& g, juce::Rectangle<float> cell, bool lit, juce::Colour unlitFill, juce::Colour unlitOutline);
} // namespace playingHighlight
} // namespace quorva

#pragma once

#include "TextLayoutCache.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace quorva
{
/** LookAndFeel_V4 whose labels (a slider's value box among them) keep their laid-out text: the
    editor shows far more labels than the toolkit's own layout cache holds. Draws exactly what
    LookAndFeel_V4 draws. */
class CachedLabelLookAndFeel : public juce::LookAndFeel_V4
{
public:
    void drawLabel (juce::Graphics& g, juce::Label& label) override;

private:
    TextLayoutCache labelText;
};
} // namespace quorva

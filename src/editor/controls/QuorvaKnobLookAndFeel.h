#pragma once

#include "CachedLabelLookAndFeel.h"

namespace quorva
{
/** Dark rotary knobs with a cyan value arc and a white pointer; everything else is LookAndFeel_V4.
    Knobs whose component ID is `noArcComponentId` draw no arc: their pointer alone shows a
    value centred on zero. */
class QuorvaKnobLookAndFeel : public CachedLabelLookAndFeel
{
public:
    static constexpr const char* noArcComponentId = "transposeKnob";

    void drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                           float rotaryStartAngle, float rotaryEndAngle, juce::Slider& slider) override;
};
} // namespace quorva

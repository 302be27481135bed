#pragma once

#include "CachedLabelLookAndFeel.h"

namespace quorva
{
/** Linear sliders in the knobs' style: a dark groove with a cyan fill up to the value and a round
    thumb in the slider's thumb colour. A two-value slider fills between its ends, points at them
    from either side and writes each end's value beside its pointer. Everything else is
    LookAndFeel_V4. */
class QuorvaSliderLookAndFeel : public CachedLabelLookAndFeel
{
public:
    QuorvaSliderLookAndFeel();

    void drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos, float minSliderPos,
                           float maxSliderPos, juce::Slider::SliderStyle style, juce::Slider& slider) override;
    int getSliderThumbRadius (juce::Slider& slider) override;

private:
    void drawRangeEnds (juce::Graphics& g, juce::Slider& slider, float centreX, float minSliderPos, float maxSliderPos);

    const juce::Font endValueFont { 10.0f };
    TextLayoutCache valueText;
};
} // namespace quorva

#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace quorva
{
/** A two-value slider whose ends return to `defaultMin` and `defaultMax` on a left double-click. */
class ResettableRangeSlider : public juce::Slider
{
public:
    using juce::Slider::Slider;

    double defaultMin = 48.0;
    double defaultMax = 72.0;

    /** Sets both ends without letting either push the other, then runs onValueChange once
        when anything moved. */
    void mouseDoubleClick (const juce::MouseEvent&) override;
};
} // namespace quorva

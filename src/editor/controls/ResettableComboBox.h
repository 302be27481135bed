#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace quorva
{
/** A combo box that selects `defaultId` again on a left double-click. */
class ResettableComboBox : public juce::ComboBox
{
public:
    using juce::ComboBox::ComboBox;

    int defaultId = 1;

    /** Runs onChange at once when the selection changes. */
    void mouseDoubleClick (const juce::MouseEvent&) override;
};
} // namespace quorva

#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace quorva
{
/** The toolkit's combo box, with a smaller font and a text area reaching up to the arrow, for
    combo boxes too narrow to show their items at the usual size ("Always" in a stage column).
    The toolkit draws the arrow from 27 units left of the right edge; a longer text is narrowed
    to end there rather than run under it. */
class CompactComboLookAndFeel : public juce::LookAndFeel_V4
{
public:
    juce::Font getComboBoxFont (juce::ComboBox& box) override
    {
        return { juce::jmin (12.0f, (float) box.getHeight() * 0.5f) };
    }

    void positionComboBoxText (juce::ComboBox& box, juce::Label& label) override
    {
        label.setBounds (1, 1, box.getWidth() - 28, box.getHeight() - 2);
        label.setBorderSize ({ 1, 4, 1, 0 });
        label.setFont (getComboBoxFont (box));
    }
};
} // namespace quorva

#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace quorva
{
/** A combo box whose shown name can carry a trailing mark: the preset list marks the loaded
    preset's name once the pattern was edited. The mark is drawn, not part of the item's text,
    so the name the combo holds stays the preset's. */
class EditedMarkComboBox : public juce::ComboBox
{
public:
    using juce::ComboBox::ComboBox;

    static constexpr const char* mark = "*";

    /** Shows or hides the mark; it shows only while an item is selected. */
    void showEdited (bool edited);
    bool showsEditedMark() const noexcept     { return edited && getSelectedId() != 0; }

    void resized() override;
    void paintOverChildren (juce::Graphics& g) override;

private:
    bool edited = false;
};
} // namespace quorva

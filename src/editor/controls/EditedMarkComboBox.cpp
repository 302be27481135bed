/*
 * Draws a mark right behind a combo box's name while the box is flagged as edited. resized frees a
 * strip at the end of the name's label, and paintOverChildren draws into it, on top of the label;
 * both measure with the same fonts, so the two must change together.
 */
#include "EditedMarkComboBox.h"

namespace quorva
{
namespace
{
    const juce::Colour markColour { 0xff46cdf5 };

    juce::Label* nameLabelOf (const juce::ComboBox& combo)
    {
        for (auto* part : combo.getChildren())
            if (auto* label = dynamic_cast<juce::Label*> (part))
                return label;

        return nullptr;
    }

    juce::Font markFont (const juce::Label& label)     { return label.getFont().boldened(); }
}

void EditedMarkComboBox::showEdited (bool shouldShow)
{
    if (edited != shouldShow)
    {
        edited = shouldShow;
        repaint();
    }
}

void EditedMarkComboBox::resized()
{
    // The base class positions the label, so trimming it before this call would be undone.
    juce::ComboBox::resized();

    // The name's box leaves room for the mark at its end, so a long name is shortened rather than
    // drawn under it.
    if (auto* label = nameLabelOf (*this))
        label->setBounds (label->getBounds().withTrimmedRight (juce::roundToInt (markFont (*label).getStringWidthFloat (mark)) + 4));
}

void EditedMarkComboBox::paintOverChildren (juce::Graphics& g)
{
    auto* label = nameLabelOf (*this);

    if (! showsEditedMark() || label == nullptr)
        return;

    const auto nameFont = label->getFont();
    const auto area = label->getBounds().toFloat().withTrimmedLeft ((float) label->getBorderSize().getLeft());
    // In an area 60 wide, a 40 wide name puts the mark at 42; a 90 wide one is capped at 60, so
    // the mark starts at 62, inside the freed strip.
    const float nameWidth = juce::jmin (nameFont.getStringWidthFloat (label->getText()), area.getWidth());

    g.setFont (markFont (*label));
    g.setColour (markColour);
    g.drawText (mark, juce::Rectangle<float> (area.getX() + nameWidth + 2.0f, area.getY(), 20.0f, area.getHeight()),
                juce::Justification::centredLeft);
}
} // namespace quorva

#include "EditedMarkComboBox.h"

namespace quorva
{
void EditedMarkComboBox::showEdited (bool shouldShow)
{
    if (edited != shouldShow)
    {
        edited = shouldShow;
        repaint();
    }
}

void EditedMarkComboBox::paintOverChildren (juce::Graphics& g)
{
    if (! showsEditedMark())
        return;

    for (auto* part : getChildren())
    {
        auto* label = dynamic_cast<juce::Label*> (part);

        if (label == nullptr)
            continue;

        // Right after the name, or at the end of the name's box when the name fills it.
        const auto font = label->getFont();
        const auto area = label->getBounds().toFloat().reduced ((float) label->getBorderSize().getLeft(), 0.0f);
        const float markWidth = font.getStringWidthFloat (mark) + 2.0f;
        const float x = juce::jmin (area.getX() + font.getStringWidthFloat (label->getText()) + 2.0f, area.getRight() - markWidth);

        g.setFont (font);
        g.setColour (label->findColour (juce::Label::textColourId));
        g.drawText (mark, juce::Rectangle<float> (x, area.getY(), markWidth, area.getHeight()), juce::Justification::centredLeft);
        return;
    }
}
} // namespace quorva

#include "CachedLabelLookAndFeel.h"

namespace quorva
{
void CachedLabelLookAndFeel::drawLabel (juce::Graphics& g, juce::Label& label)
{
    g.fillAll (label.findColour (juce::Label::backgroundColourId));
    auto outline = label.findColour (juce::Label::outlineColourId);

    if (! label.isBeingEdited())
    {
        const float alpha = label.isEnabled() ? 1.0f : 0.5f;
        const juce::Font font (getLabelFont (label));

        g.setColour (label.findColour (juce::Label::textColourId).withMultipliedAlpha (alpha));
        g.setFont (font);

        const auto textArea = getLabelBorderSize (label).subtractedFrom (label.getLocalBounds());
        labelText.drawFittedText (g, label.getText(), textArea, label.getJustificationType(),
                                  juce::jmax (1, (int) ((float) textArea.getHeight() / font.getHeight())),
                                  label.getMinimumHorizontalScale());

        outline = outline.withMultipliedAlpha (alpha);
    }
    else if (! label.isEnabled())
    {
        g.drawRect (label.getLocalBounds());   // in whatever colour is current, as the toolkit does
        return;
    }

    // Slider value boxes have a transparent outline, which would still cost a fill per edge.
    if (! outline.isTransparent())
    {
        g.setColour (outline);
        g.drawRect (label.getLocalBounds());
    }
}
} // namespace quorva

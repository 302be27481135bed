/*
 * Paints the toggle from its state, with a glow and bold text when on and a faint pad when off,
 * and sets that state to the default on a left double-click.
 */
#include "ResettableToggleButton.h"

#include "RoundedOutline.h"

namespace quorva
{
void ResettableToggleButton::mouseDoubleClick (const juce::MouseEvent& e)
{
    if (e.mods.isPopupMenu())
        return;

    // Both clicks have already toggled the pad by now, so the default is set outright rather than
    // flipped.
    setToggleState (defaultState, juce::sendNotificationSync);
}

void ResettableToggleButton::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    // The inset leaves room for the outline, and the limits keep a button under 2 pixels from
    // getting a negative size.
    const auto pad = juce::Rectangle<float> (1.0f, 1.0f,
                                             (float) juce::jmax (getWidth() - 2, 0),
                                             (float) juce::jmax (getHeight() - 2, 0));

    if (getToggleState())
    {
        g.setColour (juce::Colour (0x1446cdf5));
        g.fillRoundedRectangle (pad.expanded (3.0f), 6.0f);
        g.setColour (juce::Colour (0x2446cdf5));
        g.fillRoundedRectangle (pad.expanded (1.5f), 5.0f);
        g.setColour (juce::Colour (down ? 0x7546cdf5u : 0x4c46cdf5u));
        g.fillRoundedRectangle (pad, 4.0f);
        g.setColour (juce::Colour (0xff46cdf5));
        drawRoundedOutline (g, pad, 4.0f, 1.6f);
        g.setColour (juce::Colours::white);
        g.setFont (boldFont);
    }
    else
    {
        g.setColour (juce::Colour (highlighted ? 0x57000000u : 0x33000000u));
        g.fillRoundedRectangle (pad, 4.0f);
        g.setColour (juce::Colour (highlighted ? 0xe6737d87u : 0x9e737d87u));
        drawRoundedOutline (g, pad, 4.0f, 1.0f);
        g.setColour (juce::Colour (0xffd3d3d3));
        g.setFont (plainFont);
    }

    // The font set in the branch above decides the layout.
    textLayout.drawText (g, getButtonText(), getLocalBounds().toFloat(), juce::Justification::centred);
}
} // namespace quorva

/*
 * Compares each control with the wanted state and touches it only on a difference. The changed
 * callback runs after the new state is set, so it sees the control as it will be drawn, and it
 * must not be empty, since it is called without a check. Repeating a call with the same value
 * normally does nothing, which suits frequent refreshes.
 */
#include "QuietUpdates.h"

namespace quorva
{
void QuietUpdates::show (juce::Slider& slider, double value)
{
    if (slider.getValue() != value)
    {
        slider.setValue (value, juce::dontSendNotification);
        changed (slider);
    }
}

void QuietUpdates::showRange (juce::Slider& slider, double low, double high)
{
    if (slider.getMinValue() != low || slider.getMaxValue() != high)
    {
        // Both ends at once: an end set alone is held back by the other end's old value.
        slider.setMinAndMaxValues (low, high, juce::dontSendNotification);
        changed (slider);
    }
}

void QuietUpdates::show (juce::ComboBox& combo, int itemId)
{
    if (combo.getSelectedId() != itemId)
    {
        combo.setSelectedId (itemId, juce::dontSendNotification);
        changed (combo);
    }
}

void QuietUpdates::show (juce::Button& button, bool on)
{
    if (button.getToggleState() != on)
    {
        button.setToggleState (on, juce::dontSendNotification);
        changed (button);
    }
}

void QuietUpdates::showText (juce::Button& button, const juce::String& text)
{
    if (button.getButtonText() != text)
    {
        button.setButtonText (text);
        changed (button);
    }
}

void QuietUpdates::showEnabled (juce::Component& control, bool enabled)
{
    if (control.isEnabled() != enabled)
    {
        control.setEnabled (enabled);
        changed (control);
    }
}

void QuietUpdates::showAlpha (juce::Component& control, float alpha)
{
    // Half a byte step is about 0.00196. An alpha of 0.35 is kept as 89/255, about 0.349, so an
    // exact comparison would report a change on each call.
    if (std::abs (control.getAlpha() - alpha) > 0.5f / 255.0f)   // the toolkit keeps alpha as a byte
    {
        control.setAlpha (alpha);
        changed (control);
    }
}

void QuietUpdates::showThumbColour (juce::Slider& slider, juce::Colour colour)
{
    // findColour falls back to the look-and-feel, so a slider without a colour of its own is
    // compared with the inherited one.
    if (slider.findColour (juce::Slider::thumbColourId) != colour)
    {
        slider.setColour (juce::Slider::thumbColourId, colour);
        changed (slider);
    }
}
} // namespace quorva

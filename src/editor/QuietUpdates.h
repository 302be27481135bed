#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace quorva
{
/** Sets a control's state without notification, and only when it differs, reporting each control it
    changed so that the caller can repaint it. */
class QuietUpdates
{
public:
    explicit QuietUpdates (std::function<void (juce::Component&)> changedControl) : changed (std::move (changedControl)) {}

    void show (juce::Slider& slider, double value);
    void showRange (juce::Slider& slider, double low, double high);
    void show (juce::ComboBox& combo, int itemId);
    void show (juce::Button& button, bool on);
    void showText (juce::Button& button, const juce::String& text);
    void showEnabled (juce::Component& control, bool enabled);
    void showAlpha (juce::Component& control, float alpha);
    void showThumbColour (juce::Slider& slider, juce::Colour colour);

private:
    std::function<void (juce::Component&)> changed;
};
} // namespace quorva

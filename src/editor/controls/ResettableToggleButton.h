#pragma once

#include "LeftClickOnly.h"
#include "TextLayoutCache.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace quorva
{
/** A toggle drawn as a small lit pad that returns to `defaultState` on a double-click; it switches
    on the left mouse button only. */
class ResettableToggleButton : public LeftClickOnly<juce::ToggleButton>
{
public:
    using LeftClickOnly<juce::ToggleButton>::LeftClickOnly;

    bool defaultState = false;

    /** Runs onClick at once when the state changes. */
    void mouseDoubleClick (const juce::MouseEvent&) override;

    void paintButton (juce::Graphics& g, bool highlighted, bool down) override;

private:
    const juce::Font plainFont { 11.0f, juce::Font::plain }, boldFont { 11.0f, juce::Font::bold };
    TextLayoutCache textLayout;
};
} // namespace quorva

#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace quorva
{
/** Shows a control's help at once where the pointer is, as a right click asks for it. */
inline void showHelpAt (juce::SettableTooltipClient& control, juce::Point<float> screenPosition)
{
    if (control.getTooltip().isEmpty())
        return;

    juce::SharedResourcePointer<juce::TooltipWindow> tooltipWindow;
    tooltipWindow->displayTip (screenPosition.roundToInt(), control.getTooltip());
}

/** A button that acts on the left mouse button only: a right click (the popup-menu click) never
    presses it and shows its help instead, so that RANDOM, CLEAR or DELETE cannot fire by mistake. */
template <typename ButtonType>
class LeftClickOnly : public ButtonType
{
public:
    using ButtonType::ButtonType;

    void mouseDown (const juce::MouseEvent& e) override
    {
        if (! e.mods.isPopupMenu())
            ButtonType::mouseDown (e);
    }

    void mouseDrag (const juce::MouseEvent& e) override
    {
        if (! e.mods.isPopupMenu())
            ButtonType::mouseDrag (e);
    }

    // The help shows at the release: the tooltip window takes any press as the end of a tip.
    void mouseUp (const juce::MouseEvent& e) override
    {
        if (e.mods.isPopupMenu())
            showHelpAt (*this, e.getScreenPosition().toFloat());
        else
            ButtonType::mouseUp (e);
    }

    void mouseDoubleClick (const juce::MouseEvent& e) override
    {
        if (! e.mods.isPopupMenu())
            ButtonType::mouseDoubleClick (e);
    }
};

using LeftClickButton = LeftClickOnly<juce::TextButton>;
} // namespace quorva

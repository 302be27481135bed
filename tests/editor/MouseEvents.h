#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace quorva::test
{
/** The event a component receives for a click (or the last click of a double-click) at its
    centre, with the buttons and keys that `mods` holds. */
inline juce::MouseEvent clickAtCentre (juce::Component& component, juce::ModifierKeys mods, int numberOfClicks)
{
    const auto centre = component.getLocalBounds().getCentre().toFloat();
    const auto now = juce::Time::getCurrentTime();
    return { juce::Desktop::getInstance().getMainMouseSource(), centre, mods,
             juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
             juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
             juce::MouseInputSource::defaultTiltY, &component, &component, now, centre, now, numberOfClicks, false };
}

/** The event a component receives for the second click of a double-click at its centre. */
inline juce::MouseEvent doubleClickAtCentre (juce::Component& component)
{
    return clickAtCentre (component, juce::ModifierKeys(), 2);
}

/** A press and release at the control's centre, delivered to its own mouse handlers. */
inline void pressAndRelease (juce::Component& component, juce::ModifierKeys::Flags button)
{
    component.mouseDown (clickAtCentre (component, button, 1));
    component.mouseUp (clickAtCentre (component, button, 1));
}
} // namespace quorva::test

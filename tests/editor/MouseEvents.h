#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace quorva::test
{
/** The event a component receives for the second click of a double-click at its centre. */
inline juce::MouseEvent doubleClickAtCentre (juce::Component& component)
{
    const auto centre = component.getLocalBounds().getCentre().toFloat();
    const auto now = juce::Time::getCurrentTime();
    return { juce::Desktop::getInstance().getMainMouseSource(), centre, juce::ModifierKeys(),
             juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
             juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
             juce::MouseInputSource::defaultTiltY, &component, &component, now, centre, now, 2, false };
}
} // namespace quorva::test

/*
 * Puts both ends back in one call, unless the double-click is a popup-menu click.
 */
#include "ResettableRangeSlider.h"

namespace quorva
{
void ResettableRangeSlider::mouseDoubleClick (const juce::MouseEvent& e)
{
    if (e.mods.isPopupMenu())
        return;

    setMinAndMaxValues (defaultMin, defaultMax, juce::sendNotificationSync);
}
} // namespace quorva

/*
 * Turns a double-click into a synchronous selection change, leaving right clicks alone.
 */
#include "ResettableComboBox.h"

namespace quorva
{
void ResettableComboBox::mouseDoubleClick (const juce::MouseEvent& e)
{
    if (e.mods.isPopupMenu())
        return;

    setSelectedId (defaultId, juce::sendNotificationSync);
}
} // namespace quorva

#include "ResettableComboBox.h"

namespace quorva
{
void ResettableComboBox::mouseDoubleClick (const juce::MouseEvent&)
{
    setSelectedId (defaultId, juce::sendNotificationSync);
}
} // namespace quorva

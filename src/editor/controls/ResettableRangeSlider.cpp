#include "ResettableRangeSlider.h"

namespace quorva
{
void ResettableRangeSlider::mouseDoubleClick (const juce::MouseEvent&)
{
    setMinAndMaxValues (defaultMin, defaultMax, juce::sendNotificationSync);
}
} // namespace quorva

#include "ResettableRangeSlider.h"

namespace quorva
{
void ResettableRangeSlider::mouseDoubleClick (const juce::MouseEvent&)
{
    const bool minMoves = getMinValue() != defaultMin;
    const bool maxMoves = getMaxValue() != defaultMax;

    // An end may not pass the other, so the end that would be held back moves second; only
    // the last end that moves notifies, so onValueChange sees both ends in place.
    if (defaultMin > getMaxValue())
    {
        if (maxMoves)
            setMaxValue (defaultMax, minMoves ? juce::dontSendNotification : juce::sendNotificationSync, false);

        if (minMoves)
            setMinValue (defaultMin, juce::sendNotificationSync, false);
    }
    else
    {
        if (minMoves)
            setMinValue (defaultMin, maxMoves ? juce::dontSendNotification : juce::sendNotificationSync, false);

        if (maxMoves)
            setMaxValue (defaultMax, juce::sendNotificationSync, false);
    }
}
} // namespace quorva

/*
 * Chooses for the MOD lane between sending a stage's value at once and starting a ramp that
 * sendRampBefore plays out.
 */
#include "ModLane.h"

namespace quorva
{
void ModLane::follow (bool isOn, int controllerNumber, int channelNumber) noexcept
{
    if (! isOn || ! out || controllerNumber != controller || channelNumber != channel)
    {
        ramp.active = false;
        sentValue = -1;
    }

    out = isOn;
    controller = controllerNumber;
    channel = channelNumber;
}

int ModLane::trigger (int sample, int value, bool glides, int rampLength, int curveMode) noexcept
{
    if (glides && sentValue >= 0 && rampLength > 0)
    {
        if (ramp.active && ramp.to == value)
            return -1;

        // Counting starts at message 1, so the first falls modRampSpacing samples after the
        // trigger; an unchanged value leaves the ramp inactive.
        ramp = { sentValue != value, sample, sentValue, value, rampLength, curveMode, 1 };
        return -1;
    }

    ramp.active = false;

    if (value == sentValue)
        return -1;

    sentValue = value;
    return value;
}
} // namespace quorva

#include "ModLane.h"
#include "ClockMath.h"
#include "NoteMath.h"

#include <algorithm>

namespace quorva
{
int modRampValue (int from, int to, int elapsed, int length, int curveMode) noexcept
{
    if (length <= 0 || elapsed >= length)
        return to;

    const double shaped = glideCurve (curveMode, (double) std::max (elapsed, 0) / (double) length);
    return std::clamp (roundHalfAway (from + (to - from) * shaped), 0, modValueMax);
}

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

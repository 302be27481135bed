#pragma once

#include "ClockMath.h"
#include "NoteMath.h"

#include <algorithm>

namespace quorva
{
constexpr int modValueMax = 127;
// Samples from one message of a ramp to the next, at least: 2.7 ms at 48 kHz, so that a ramp
// leaves room for the notes on a hardware MIDI port, where a control change takes about 1 ms.
constexpr int modRampSpacing = 128;

/** The controller value after `elapsed` samples of a ramp from `from` to `to` that lasts
    `length` samples, shaped by a glide curve mode like the pitch glide. Inline: a ramp asks for
    it every modRampSpacing samples. */
inline int modRampValue (int from, int to, int elapsed, int length, int curveMode) noexcept
{
    if (length <= 0 || elapsed >= length)
        return to;

    const double shaped = glideCurve (curveMode, (double) std::max (elapsed, 0) / (double) length);
    return std::clamp (roundHalfAway (from + (to - from) * shaped), 0, modValueMax);
}

/** The controller lane of the engine between blocks: the value last sent and where it went, and
    the ramp of a gliding stage. Audio thread only. Samples count from the current block's start;
    a ramp begun in an earlier block starts before 0. */
class ModLane
{
public:
    /** At a block's start. An off lane sends nothing more; switched on, or sent on another
        controller or channel, it knows no value there, so the next trigger sends its own. */
    void follow (bool out, int controller, int channel) noexcept;

    /** A trigger that sounds at `sample` with the stage's `value`: returns the value to send
        there, or -1. A gliding stage ramps from the last value sent instead, after `sample`;
        a ramp to the same value already running goes on. Call `sendRampBefore (sample)` first. */
    int trigger (int sample, int value, bool glides, int rampLength, int curveMode) noexcept;

    /** Calls `send (sample, value)` for each ramp message before `sample`, in time order: one
        every modRampSpacing samples from the ramp's start, when the value changed, until the
        target is sent. */
    template <typename Send>
    void sendRampBefore (int sample, Send&& send) noexcept
    {
        while (ramp.active && ramp.start + ramp.next * modRampSpacing < sample)
        {
            const int elapsed = ramp.next * modRampSpacing;
            const int value = modRampValue (ramp.from, ramp.to, elapsed, ramp.length, ramp.curve);

            if (value != sentValue)
            {
                send (ramp.start + elapsed, value);
                sentValue = value;
            }

            ramp.active = elapsed < ramp.length;
            ++ramp.next;
        }
    }

    void stopRamp() noexcept                    { ramp.active = false; }
    /** The next block starts `numSamples` later. */
    void endBlock (int numSamples) noexcept     { ramp.start -= numSamples; }

    bool isOut() const noexcept                 { return out; }
    int controllerNumber() const noexcept       { return controller; }

private:
    struct Ramp
    {
        bool active = false;
        int start = 0, from = 0, to = 0, length = 0, curve = 0;
        int next = 1;       // the next message's number, counted from the start
    };

    bool out = false;
    int controller = -1, channel = -1;          // where the last value went
    int sentValue = -1;                         // -1: none known there
    Ramp ramp;
};
} // namespace quorva

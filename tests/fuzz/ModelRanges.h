#pragma once

#include "processor/StageSequencerAudioProcessor.h"

namespace quorva::test
{
/** The first model value outside the range the engine relies on, or an empty string. */
inline juce::String findValueOutOfRange (const ModelValues& v)
{
    const auto inside = [] (auto value, auto lo, auto hi) { return value >= lo && value <= hi; };   // false for NaN
    const auto& p = v.pattern;
    const auto& g = v.globals;

    if (! inside (p.direction, 0, 4)) return "direction";
    if (! inside (p.rate, 0, 11)) return "rate";
    if (! inside (p.mainLength, 1, 8)) return "mainLength";

    for (int s = 0; s < stageCountMax; ++s)
    {
        const juce::String stage = " of stage " + juce::String (s);

        if (! inside (p.pitch[s], 0, 127)) return "pitch" + stage;
        if (! inside (p.pulses[s], 1, 8)) return "pulses" + stage;
        if (! inside (p.probability[s], 0.0f, 1.0f)) return "probability" + stage;
        if (! inside (p.gate[s], 0.05f, 1.0f)) return "gate" + stage;
        if (! inside (p.ratchet[s], 1, 4)) return "ratchet" + stage;
        if (! inside (p.velocity[s], 1, 127)) return "velocity" + stage;
        if (! inside (p.condition[s], 0, 8)) return "condition" + stage;
        if (! inside (p.accAmount[s], -8, 8)) return "accAmount" + stage;
        if (! inside (p.accCycles[s], 1, 8)) return "accCycles" + stage;

        for (auto flag : { p.on[s], p.skip[s], p.tie[s], p.slide[s], p.accent[s] })
            if (flag > 1) return "switch" + stage;

        if (! inside (g.transposeSteps[s], -24, 24)) return "transposeSteps" + stage;
        if (! inside (g.chainSlot[s], 0, 6)) return "chainSlot" + stage;
        if (! inside (g.chainRepeats[s], 1, 8)) return "chainRepeats" + stage;
    }

    if (! inside (g.accentAmount, 0, 64)) return "accentAmount";
    if (! inside (g.accumulatorMode, 0, 1)) return "accumulatorMode";
    if (! inside (g.transposeLength, 1, 8)) return "transposeLength";
    if (! inside (g.transposeRate, 0, 3)) return "transposeRate";
    if (! inside (g.scaleRoot, 0, 11)) return "scaleRoot";
    if (! inside (g.scaleType, 0, 12)) return "scaleType";
    if (! inside (g.pitchRangeLow, 0, 127) || ! inside (g.pitchRangeHigh, g.pitchRangeLow, 127)) return "pitch range";
    if (! inside (g.slewTimeMs, 0.0f, 2000.0f)) return "slewTimeMs";
    if (! inside (g.slewCurveMode, 0, 3)) return "slewCurveMode";

    return {};
}
} // namespace quorva::test

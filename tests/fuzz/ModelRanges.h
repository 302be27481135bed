#pragma once

#include "processor/StageSequencerAudioProcessor.h"
#include "state/StageFields.h"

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

        juce::String outside;

        forEachStageField ([&] (const auto& field)
        {
            if (outside.isEmpty() && ! inside ((p.*field.plain)[s], field.lo, field.hi))
                outside = field.attribute + stage;
        });

        if (outside.isNotEmpty()) return outside;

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

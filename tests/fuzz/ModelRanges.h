/*
 * Checks a captured set of model values against the limits in the field tables and names the first
 * one that breaks them. Per-stage fields come first, stage by stage, then the global fields, and
 * last a rule that ties two fields together.
 */
#pragma once

#include "processor/StageSequencerAudioProcessor.h"
#include "state/GlobalFields.h"
#include "state/StageFields.h"

namespace quorva::test
{
/** The first model value outside the range the engine relies on, or an empty string. */
inline juce::String findValueOutOfRange (const ModelValues& v)
{
    const auto inside = [] (auto value, auto lo, auto hi) { return value >= lo && value <= hi; };   // false for NaN
    const auto& p = v.pattern;
    const auto& g = v.globals;

    for (int s = 0; s < stageCountMax; ++s)
    {
        const juce::String stage = " of stage " + juce::String (s);

        juce::String outside;

        forEachStageField ([&] (const auto& field)
        {
            // The visitor cannot break off the walk, so the isEmpty test keeps the first failure
            // from being overwritten by later ones.
            if (outside.isEmpty() && ! inside ((p.*field.plain)[s], field.lo, field.hi))
                outside = field.attribute + stage;
        });

        forEachGlobalStepField ([&] (const GlobalStepField& field)
        {
            if (outside.isEmpty() && ! inside ((g.*field.plain)[s], field.lo, field.hi))
                outside = juce::String (field.tag) + " " + field.attribute + stage;
        });

        if (outside.isNotEmpty()) return outside;
    }

    juce::String outside;

    forEachGlobalField ([&] (const auto& field)
    {
        if (outside.isEmpty() && ! inside (valueIn (field, v), field.lo, field.hi))
            outside = field.attribute;
    });

    if (outside.isNotEmpty()) return outside;
    // Both bounds can be within their own limits and still be reversed; equal bounds pass.
    if (g.pitchRangeHigh < g.pitchRangeLow) return "pitch range";

    return {};
}
} // namespace quorva::test

/*
 * Copies patterns and global settings between the plain structs and the live atomics, builds their
 * initial values and compares them. The functions walk the field tables, so a member without a
 * table row is neither copied nor compared. One table holds the single settings of both structs,
 * and isPatternSetting splits it: the Pattern functions take one side, the GlobalSettings
 * functions the other. Since valueIn works on a ModelValues, several functions build one and use
 * just half of it.
 */
#include "PatternModel.h"
#include "GlobalFields.h"
#include "StageFields.h"

#include <algorithm>

namespace quorva
{
namespace
{
    template <typename T, size_t N>
    bool arraysEqual (const T (&a)[N], const T (&b)[N]) noexcept
    {
        return std::equal (a, a + N, b);
    }

    // Loads one element at a time, so the array is not a single snapshot. The cast turns a live
    // bool into the 0 or 1 that a Pattern keeps for a switch.
    template <typename Live, typename Plain, size_t N>
    void loadArray (const Live (&from)[N], Plain (&to)[N]) noexcept
    {
        for (size_t i = 0; i < N; ++i)
            to[i] = (Plain) from[i].load();
    }

    template <typename Live, typename Plain, size_t N>
    void storeArray (const Plain (&from)[N], Live (&to)[N]) noexcept
    {
        for (size_t i = 0; i < N; ++i)
            to[i].store (from[i]);
    }
} // namespace

Pattern Pattern::initial() noexcept
{
    // Both members are given explicitly because the default initialisers of ModelValues call
    // Pattern::initial() and GlobalSettings::initial(): a plain ModelValues{} here would recurse
    // without end. After the fill below, every stage has, for instance, pitch 60, gate 0.75 and on
    // 1.
    ModelValues values { Pattern{}, GlobalSettings{} };
    forEachStageField ([&] (const auto& field) { std::fill (std::begin (values.pattern.*field.plain), std::end (values.pattern.*field.plain), field.initial); });

    forEachGlobalField ([&] (const auto& field)
    {
        if constexpr (isPatternSetting<std::decay_t<decltype (field)>>)
            valueIn (field, values) = field.initial;
    });

    return values.pattern;
}

GlobalSettings GlobalSettings::initial() noexcept
{
    // Explicit members again, for the same recursion through the defaults of ModelValues.
    ModelValues values { Pattern{}, GlobalSettings{} };

    forEachGlobalField ([&] (const auto& field)
    {
        if constexpr (! isPatternSetting<std::decay_t<decltype (field)>>)
            valueIn (field, values) = field.initial;
    });

    forEachGlobalStepField ([&] (const GlobalStepField& field)
    {
        std::fill (std::begin (values.globals.*field.plain), std::end (values.globals.*field.plain), field.initial);
    });

    return values.globals;
}

bool Pattern::operator== (const Pattern& o) const noexcept
{
    // Once false, this stays false and && skips the remaining comparisons, though the walk goes
    // on. Floats must match exactly.
    bool equal = true;
    forEachStageField ([&] (const auto& field) { equal = equal && arraysEqual (this->*field.plain, o.*field.plain); });

    forEachGlobalField ([&] (const auto& field)
    {
        if constexpr (isPatternSetting<std::decay_t<decltype (field)>>)
            equal = equal && this->*field.plain == o.*field.plain;
    });

    return equal;
}

bool GlobalSettings::chainSettingsEqual (const GlobalSettings& o) const noexcept
{
    bool equal = true;

    forEachGlobalField ([&] (const auto& field)
    {
        // The inner flag is tested at run time. Settings without it may differ and the result is
        // still true.
        if constexpr (! isPatternSetting<std::decay_t<decltype (field)>>)
            if (field.restartsChain)
                equal = equal && this->*field.plain == o.*field.plain;
    });

    forEachGlobalStepField ([&] (const GlobalStepField& field)
    {
        if (field.restartsChain)
            equal = equal && arraysEqual (this->*field.plain, o.*field.plain);
    });

    return equal;
}

Pattern PatternModel::capturePattern() const noexcept
{
    ModelValues values { Pattern{}, GlobalSettings{} };
    forEachStageField ([&] (const auto& field) { loadArray (this->*field.live, values.pattern.*field.plain); });

    forEachGlobalField ([&] (const auto& field)
    {
        if constexpr (isPatternSetting<std::decay_t<decltype (field)>>)
            valueIn (field, values) = (this->*field.live).load();
    });

    return values.pattern;
}

GlobalSettings PatternModel::captureGlobals() const noexcept
{
    ModelValues values { Pattern{}, GlobalSettings{} };

    forEachGlobalField ([&] (const auto& field)
    {
        if constexpr (! isPatternSetting<std::decay_t<decltype (field)>>)
            valueIn (field, values) = (this->*field.live).load();
    });

    forEachGlobalStepField ([&] (const GlobalStepField& field) { loadArray (this->*field.live, values.globals.*field.plain); });
    return values.globals;
}

void PatternModel::storePattern (const Pattern& p) noexcept
{
    storeStages (p);
    const ModelValues values { p, GlobalSettings{} };

    forEachGlobalField ([&] (const auto& field)
    {
        if constexpr (isPatternSetting<std::decay_t<decltype (field)>>)
            (this->*field.live) = valueIn (field, values);
    });
}

void PatternModel::storeStages (const Pattern& p) noexcept
{
    forEachStageField ([&] (const auto& field) { storeArray (p.*field.plain, this->*field.live); });
}

void PatternModel::storeGlobals (const GlobalSettings& g) noexcept
{
    // The zeroed pattern half never reaches the live model, because the filter below passes no
    // pattern setting.
    const ModelValues values { Pattern{}, g };

    forEachGlobalField ([&] (const auto& field)
    {
        if constexpr (! isPatternSetting<std::decay_t<decltype (field)>>)
            (this->*field.live) = valueIn (field, values);
    });

    forEachGlobalStepField ([&] (const GlobalStepField& field) { storeArray (g.*field.plain, this->*field.live); });
}
} // namespace quorva

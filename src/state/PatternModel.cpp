#include "PatternModel.h"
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
    Pattern p;
    forEachStageField ([&p] (const auto& field) { std::fill (std::begin (p.*field.plain), std::end (p.*field.plain), field.initial); });
    return p;
}

bool Pattern::operator== (const Pattern& o) const noexcept
{
    bool equal = direction == o.direction && rate == o.rate && mainLength == o.mainLength;
    forEachStageField ([&] (const auto& field) { equal = equal && arraysEqual (this->*field.plain, o.*field.plain); });
    return equal;
}

bool GlobalSettings::chainSettingsEqual (const GlobalSettings& o) const noexcept
{
    return memoryChainEnabled == o.memoryChainEnabled && arraysEqual (chainSlot, o.chainSlot)
        && arraysEqual (chainRepeats, o.chainRepeats);
}

Pattern PatternModel::capturePattern() const noexcept
{
    Pattern p;
    p.direction = direction;
    p.rate = rate;
    p.mainLength = mainLength;
    forEachStageField ([&] (const auto& field) { loadArray (this->*field.live, p.*field.plain); });
    return p;
}

GlobalSettings PatternModel::captureGlobals() const noexcept
{
    GlobalSettings g;
    g.accentAmount = accentAmount;
    g.accumulatorMode = accumulatorMode;
    loadArray (transposeSteps, g.transposeSteps);
    g.transposeLength = transposeLength;
    g.transposeRate = transposeRate;
    g.scaleQuantize = scaleQuantize;
    g.scaleRoot = scaleRoot;
    g.scaleType = scaleType;
    g.pitchRangeLow = pitchRangeLow;
    g.pitchRangeHigh = pitchRangeHigh;
    g.slewEnabled = slewEnabled;
    g.slewTimeMs = slewTimeMs;
    g.slewCurveMode = slewCurveMode;
    g.memoryChainEnabled = memoryChainEnabled;
    loadArray (chainSlot, g.chainSlot);
    loadArray (chainRepeats, g.chainRepeats);
    return g;
}

void PatternModel::storePattern (const Pattern& p) noexcept
{
    storeStages (p);
    mainLength = p.mainLength;
    direction = p.direction;
    rate = p.rate;
}

void PatternModel::storeStages (const Pattern& p) noexcept
{
    forEachStageField ([&] (const auto& field) { storeArray (p.*field.plain, this->*field.live); });
}

void PatternModel::storeGlobals (const GlobalSettings& g) noexcept
{
    accentAmount = g.accentAmount;
    accumulatorMode = g.accumulatorMode;
    storeArray (g.transposeSteps, transposeSteps);
    transposeLength = g.transposeLength;
    transposeRate = g.transposeRate;
    scaleQuantize = g.scaleQuantize;
    scaleRoot = g.scaleRoot;
    scaleType = g.scaleType;
    pitchRangeLow = g.pitchRangeLow;
    pitchRangeHigh = g.pitchRangeHigh;
    slewEnabled = g.slewEnabled;
    slewTimeMs = g.slewTimeMs;
    slewCurveMode = g.slewCurveMode;
    memoryChainEnabled = g.memoryChainEnabled;
    storeArray (g.chainSlot, chainSlot);
    storeArray (g.chainRepeats, chainRepeats);
}
} // namespace quorva

#include "PatternModel.h"

#include <algorithm>

namespace quorva
{
namespace
{
    constexpr int codeForChoice[8] { 0, 1, 3, 4, 5, 6, 7, 8 };
    constexpr int choiceForCode[9] { 0, 1, 1, 2, 3, 4, 5, 6, 7 };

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

int conditionCodeForChoice (int choiceIndex) noexcept
{
    return codeForChoice[std::clamp (choiceIndex, 0, 7)];
}

int choiceForConditionCode (int code) noexcept
{
    return choiceForCode[std::clamp (code, 0, 8)];
}

Pattern Pattern::initial() noexcept
{
    Pattern p;

    for (int i = 0; i < stageCountMax; ++i)
    {
        p.pitch[i] = 60;
        p.pulses[i] = 1;
        p.probability[i] = 1.0f;
        p.gate[i] = 0.75f;
        p.ratchet[i] = 1;
        p.velocity[i] = 100;
        p.on[i] = 1;
        p.accCycles[i] = 4;
    }

    return p;
}

bool Pattern::operator== (const Pattern& o) const noexcept
{
    return direction == o.direction && rate == o.rate && mainLength == o.mainLength
        && arraysEqual (pitch, o.pitch) && arraysEqual (pulses, o.pulses)
        && arraysEqual (probability, o.probability) && arraysEqual (gate, o.gate)
        && arraysEqual (ratchet, o.ratchet) && arraysEqual (velocity, o.velocity)
        && arraysEqual (on, o.on) && arraysEqual (skip, o.skip) && arraysEqual (tie, o.tie)
        && arraysEqual (slide, o.slide) && arraysEqual (accent, o.accent)
        && arraysEqual (condition, o.condition) && arraysEqual (accAmount, o.accAmount)
        && arraysEqual (accCycles, o.accCycles);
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
    loadArray (pitch, p.pitch);
    loadArray (pulses, p.pulses);
    loadArray (probability, p.probability);
    loadArray (gate, p.gate);
    loadArray (ratchet, p.ratchet);
    loadArray (velocity, p.velocity);
    loadArray (on, p.on);
    loadArray (skip, p.skip);
    loadArray (tie, p.tie);
    loadArray (slide, p.slide);
    loadArray (accent, p.accent);
    loadArray (condition, p.condition);
    loadArray (accAmount, p.accAmount);
    loadArray (accCycles, p.accCycles);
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
    storeArray (p.pitch, pitch);
    storeArray (p.pulses, pulses);
    storeArray (p.probability, probability);
    storeArray (p.gate, gate);
    storeArray (p.ratchet, ratchet);
    storeArray (p.velocity, velocity);
    for (int i = 0; i < stageCountMax; ++i)
    {
        on[i] = p.on[i] != 0;
        skip[i] = p.skip[i] != 0;
        tie[i] = p.tie[i] != 0;
        slide[i] = p.slide[i] != 0;
        accent[i] = p.accent[i] != 0;
    }
    storeArray (p.condition, condition);
    storeArray (p.accAmount, accAmount);
    storeArray (p.accCycles, accCycles);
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

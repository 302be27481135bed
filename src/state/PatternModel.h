#pragma once

#include "../processor/RelaxedAtomic.h"

#include <cstdint>

namespace quorva
{
constexpr int stageCountMax = 8;
constexpr int numMemorySlots = 6;

/** One whole pattern: what a memory slot holds. */
struct Pattern
{
    int32_t direction {}, rate {}, mainLength {};
    int32_t pitch[stageCountMax] {}, pulses[stageCountMax] {};
    float probability[stageCountMax] {}, gate[stageCountMax] {};
    int32_t ratchet[stageCountMax] {}, velocity[stageCountMax] {};
    uint8_t on[stageCountMax] {}, skip[stageCountMax] {}, tie[stageCountMax] {}, slide[stageCountMax] {}, accent[stageCountMax] {};
    int32_t condition[stageCountMax] {}, accAmount[stageCountMax] {}, accCycles[stageCountMax] {};
    int32_t swing {}, humanize {};
    int32_t mod[stageCountMax] {};
    int32_t modOut {}, modController {}, modGlide {};

    /** The pattern every model starts with (and RESET ALL returns to). */
    static Pattern initial() noexcept;

    bool operator== (const Pattern& other) const noexcept;
    bool operator!= (const Pattern& other) const noexcept   { return ! (*this == other); }
};

/** The settings that stay with the processor rather than with a pattern. */
struct GlobalSettings
{
    int32_t accentAmount {}, accumulatorMode {};
    int32_t transposeSteps[stageCountMax] {};
    int32_t transposeLength {}, transposeRate {};
    bool scaleQuantize {};
    int32_t scaleRoot {}, scaleType {}, pitchRangeLow {}, pitchRangeHigh {};
    bool slewEnabled {};
    float slewTimeMs {};
    int32_t slewCurveMode {};
    bool memoryChainEnabled {};
    int32_t chainSlot[stageCountMax] {};
    int32_t chainRepeats[stageCountMax] {};
    int32_t outputChannel {};
    int32_t clockSource {};
    bool run {};
    int32_t ownTempo {}, keyMode {}, keyChannel {}, referenceKey {};
    bool latch {};

    /** The settings every model starts with. */
    static GlobalSettings initial() noexcept;

    bool chainSettingsEqual (const GlobalSettings& other) const noexcept;
};

/** A plain copy of the whole model, used to build bulk edits before they are committed. */
struct ModelValues
{
    Pattern pattern = Pattern::initial();
    GlobalSettings globals = GlobalSettings::initial();
};

/** Conversions between the stored condition code (0..8) and the choice index (0..7). */
constexpr int conditionCodeForChoice (int choiceIndex) noexcept
{
    constexpr int codeForChoice[8] { 0, 1, 3, 4, 5, 6, 7, 8 };
    return codeForChoice[choiceIndex < 0 ? 0 : (choiceIndex > 7 ? 7 : choiceIndex)];
}

constexpr int choiceForConditionCode (int code) noexcept
{
    constexpr int choiceForCode[9] { 0, 1, 1, 2, 3, 4, 5, 6, 7 };
    return choiceForCode[code < 0 ? 0 : (code > 8 ? 8 : code)];
}

/** The live model the engine plays: every field is its own relaxed atomic. */
struct PatternModel
{
    Relaxed<int32_t> pitch[stageCountMax], pulses[stageCountMax];
    Relaxed<float> probability[stageCountMax], gate[stageCountMax];
    Relaxed<int32_t> ratchet[stageCountMax], velocity[stageCountMax];
    Relaxed<bool> on[stageCountMax], skip[stageCountMax], tie[stageCountMax], slide[stageCountMax], accent[stageCountMax];
    Relaxed<int32_t> condition[stageCountMax], accAmount[stageCountMax], accCycles[stageCountMax];
    Relaxed<int32_t> mainLength, direction, rate;
    Relaxed<int32_t> swing, humanize;
    Relaxed<int32_t> mod[stageCountMax];
    Relaxed<int32_t> modOut, modController, modGlide;

    Relaxed<int32_t> accentAmount, accumulatorMode;
    Relaxed<int32_t> transposeSteps[stageCountMax];
    Relaxed<int32_t> transposeLength, transposeRate;
    Relaxed<bool> scaleQuantize;
    Relaxed<int32_t> scaleRoot, scaleType, pitchRangeLow, pitchRangeHigh;
    Relaxed<bool> slewEnabled;
    Relaxed<float> slewTimeMs;
    Relaxed<int32_t> slewCurveMode;
    Relaxed<bool> memoryChainEnabled;
    Relaxed<int32_t> chainSlot[stageCountMax], chainRepeats[stageCountMax];
    Relaxed<int32_t> outputChannel;
    Relaxed<int32_t> clockSource;
    Relaxed<bool> run;
    Relaxed<int32_t> ownTempo, keyMode, keyChannel, referenceKey;
    Relaxed<bool> latch;

    PatternModel() noexcept                         { store (ModelValues{}); }

    Pattern capturePattern() const noexcept;
    GlobalSettings captureGlobals() const noexcept;
    ModelValues capture() const noexcept            { return { capturePattern(), captureGlobals() }; }

    void storePattern (const Pattern&) noexcept;
    /** The stage arrays only; direction, rate and mainLength keep their values. */
    void storeStages (const Pattern&) noexcept;
    void storeGlobals (const GlobalSettings&) noexcept;
    void store (const ModelValues& v) noexcept      { storePattern (v.pattern); storeGlobals (v.globals); }
};
} // namespace quorva

#pragma once

#include "PatternModel.h"
#include "../processor/ParameterTable.h"

#include <algorithm>
#include <cstring>
#include <tuple>
#include <type_traits>

namespace quorva
{
constexpr int noHostParameter = -1;
constexpr int noSetter = -1;

/** Everything about one global value in one place: its host parameter (index, id, name, kind,
    choice list), the `setGlobalValue` type that writes it, where a model copy (a Pattern for the
    pattern's own settings, GlobalSettings for the others) and the live model keep it, its
    attribute (on the pattern element, or on the state document's root), the range the model
    keeps and its initial value. A value the host does not see has neither parameter nor setter.
    A choice's model value is its index in the list. */
template <typename Owner, typename Plain, typename Live>
struct GlobalFieldInfo
{
    using OwnerType = Owner;
    using PlainType = Plain;

    int hostIndex;
    const char* id;
    const char* name;
    ParameterKind kind;
    const juce::StringArray& (*choices)();   // choices only
    int setterType;                          // GlobalValueType, or noSetter
    Plain Owner::*plain;
    Live PatternModel::*live;
    const char* attribute;
    Plain lo, hi, initial;
    bool restartsChain = false;              // a change starts the pattern chain over
    bool missingReadsInitial = false;        // an element without the attribute reads `initial`, else keeps the value
    bool staysWithInstance = false;          // routing: presets and RESET ALL leave it as it is

    /** The nearest value the model keeps. */
    constexpr Plain clamped (Plain value) const noexcept     { return std::clamp (value, lo, hi); }
};

using PatternSettingField = GlobalFieldInfo<Pattern, int32_t, Relaxed<int32_t>>;
using IntGlobalField = GlobalFieldInfo<GlobalSettings, int32_t, Relaxed<int32_t>>;
using FloatGlobalField = GlobalFieldInfo<GlobalSettings, float, Relaxed<float>>;
using SwitchGlobalField = GlobalFieldInfo<GlobalSettings, bool, Relaxed<bool>>;

/** Each single global value, declared once. */
inline constexpr PatternSettingField directionField {
    ParameterIndex::direction, "global_direction", "Direction", ParameterKind::choice, &Choices::direction,
    GlobalValueType::direction, &Pattern::direction, &PatternModel::direction, "direction", 0, 4, 0 };

inline constexpr PatternSettingField rateField {
    ParameterIndex::rate, "global_rate", "Rate", ParameterKind::choice, &Choices::rate,
    GlobalValueType::rate, &Pattern::rate, &PatternModel::rate, "rate", 0, 11, 1 };

inline constexpr PatternSettingField mainLengthField {
    ParameterIndex::length, "global_length", "Length", ParameterKind::integer, nullptr,
    GlobalValueType::mainLength, &Pattern::mainLength, &PatternModel::mainLength, "mainLength", 1, 8, 8 };

inline constexpr IntGlobalField accentAmountField {
    ParameterIndex::accentAmount, "global_accent_amount", "Accent Amount", ParameterKind::integer, nullptr,
    GlobalValueType::accentAmount, &GlobalSettings::accentAmount, &PatternModel::accentAmount, "accentAmount", 0, 64, 20 };

inline constexpr IntGlobalField accumulatorModeField {
    ParameterIndex::accumulatorMode, "global_acc_mode", "ACC Mode", ParameterKind::choice, &Choices::accumulatorMode,
    GlobalValueType::accumulatorMode, &GlobalSettings::accumulatorMode, &PatternModel::accumulatorMode, "accumulatorMode", 0, 1, 0 };

inline constexpr IntGlobalField transposeLengthField {
    ParameterIndex::transposeLength, "transpose_length", "Transpose Length", ParameterKind::integer, nullptr,
    GlobalValueType::transposeLength, &GlobalSettings::transposeLength, &PatternModel::transposeLength, "transposeLength", 1, 8, 8 };

inline constexpr IntGlobalField transposeRateField {
    ParameterIndex::transposeRate, "transpose_rate", "Transpose Rate", ParameterKind::choice, &Choices::transposeRate,
    GlobalValueType::transposeRate, &GlobalSettings::transposeRate, &PatternModel::transposeRate, "transposeRate", 0, 3, 2 };

inline constexpr SwitchGlobalField scaleQuantizeField {
    ParameterIndex::scaleOn, "scale_on", "Scale On", ParameterKind::toggle, nullptr,
    GlobalValueType::scaleQuantize, &GlobalSettings::scaleQuantize, &PatternModel::scaleQuantize, "scaleQuantize", false, true, false };

inline constexpr IntGlobalField scaleRootField {
    ParameterIndex::scaleRoot, "scale_root", "Scale Root", ParameterKind::choice, &Choices::root,
    GlobalValueType::scaleRoot, &GlobalSettings::scaleRoot, &PatternModel::scaleRoot, "scaleRoot", 0, 11, 0 };

inline constexpr IntGlobalField scaleTypeField {
    ParameterIndex::scaleType, "scale_type", "Scale", ParameterKind::choice, &Choices::scale,
    GlobalValueType::scaleType, &GlobalSettings::scaleType, &PatternModel::scaleType, "scaleType", 0, 12, 0 };

inline constexpr IntGlobalField pitchRangeLowField {
    ParameterIndex::pitchRangeLow, "pitch_range_low", "Pitch Range Low", ParameterKind::integer, nullptr,
    GlobalValueType::pitchRangeLow, &GlobalSettings::pitchRangeLow, &PatternModel::pitchRangeLow, "pitchRangeLow", 0, 127, 48 };

inline constexpr IntGlobalField pitchRangeHighField {
    ParameterIndex::pitchRangeHigh, "pitch_range_high", "Pitch Range High", ParameterKind::integer, nullptr,
    GlobalValueType::pitchRangeHigh, &GlobalSettings::pitchRangeHigh, &PatternModel::pitchRangeHigh, "pitchRangeHigh", 0, 127, 72 };

inline constexpr SwitchGlobalField slewEnabledField {
    noHostParameter, nullptr, nullptr, ParameterKind::toggle, nullptr,
    noSetter, &GlobalSettings::slewEnabled, &PatternModel::slewEnabled, "slewEnabled", false, true, false };

inline constexpr FloatGlobalField slewTimeMsField {
    noHostParameter, nullptr, nullptr, ParameterKind::floating, nullptr,
    noSetter, &GlobalSettings::slewTimeMs, &PatternModel::slewTimeMs, "slewTimeMs", 0.0f, 2000.0f, 120.0f };

inline constexpr IntGlobalField slewCurveModeField {
    noHostParameter, nullptr, nullptr, ParameterKind::integer, nullptr,
    noSetter, &GlobalSettings::slewCurveMode, &PatternModel::slewCurveMode, "slewCurveMode", 0, 3, 0 };

inline constexpr SwitchGlobalField memoryChainEnabledField {
    ParameterIndex::chainOn, "chain_on", "Chain", ParameterKind::toggle, nullptr,
    GlobalValueType::memoryChainEnabled, &GlobalSettings::memoryChainEnabled, &PatternModel::memoryChainEnabled,
    "memoryChainEnabled", false, true, false, true };

// Settings added after the first documents were saved: a document without them reads the initial
// value, which plays as those documents did.
inline constexpr PatternSettingField swingField {
    ParameterIndex::swing, "global_swing", "Swing", ParameterKind::integer, nullptr,
    GlobalValueType::swing, &Pattern::swing, &PatternModel::swing, "swing", 50, 75, 50, false, true };

inline constexpr PatternSettingField humanizeField {
    ParameterIndex::humanize, "global_humanize", "Velocity Humanize", ParameterKind::integer, nullptr,
    GlobalValueType::humanize, &Pattern::humanize, &PatternModel::humanize, "humanize", 0, 50, 0, false, true };

inline constexpr IntGlobalField outputChannelField {
    ParameterIndex::outputChannel, "global_channel", "Output Channel", ParameterKind::integer, nullptr,
    GlobalValueType::outputChannel, &GlobalSettings::outputChannel, &PatternModel::outputChannel, "outputChannel", 1, 16, 1,
    false, true, true };

// Playing without the host's transport and from a keyboard: settings of the plug-in instance,
// like the output channel. The defaults follow the host's transport and pass every key through.
enum ClockSource : int32_t { clockHost, clockOwn };
enum KeyMode : int32_t { keysOff, keysTranspose, keysTrigger };
constexpr int32_t omniKeyChannel = 0;

inline constexpr IntGlobalField clockSourceField {
    ParameterIndex::playClock, "play_clock", "Clock", ParameterKind::choice, &Choices::clockSource,
    GlobalValueType::clock, &GlobalSettings::clockSource, &PatternModel::clockSource, "clockSource", clockHost, clockOwn, clockHost,
    false, true, true };

inline constexpr SwitchGlobalField runField {
    ParameterIndex::playRun, "play_run", "Run", ParameterKind::toggle, nullptr,
    GlobalValueType::run, &GlobalSettings::run, &PatternModel::run, "run", false, true, false,
    false, true, true };

inline constexpr IntGlobalField ownTempoField {
    ParameterIndex::playTempo, "play_tempo", "Own Tempo", ParameterKind::integer, nullptr,
    GlobalValueType::ownTempo, &GlobalSettings::ownTempo, &PatternModel::ownTempo, "ownTempo", 20, 300, 120,
    false, true, true };

inline constexpr IntGlobalField keyModeField {
    ParameterIndex::playKeys, "play_keys", "Keys", ParameterKind::choice, &Choices::keyMode,
    GlobalValueType::keys, &GlobalSettings::keyMode, &PatternModel::keyMode, "keyMode", keysOff, keysTrigger, keysOff,
    false, true, true };

inline constexpr IntGlobalField keyChannelField {
    ParameterIndex::playKeyChannel, "play_key_channel", "Key Channel", ParameterKind::choice, &Choices::keyChannel,
    GlobalValueType::keyChannel, &GlobalSettings::keyChannel, &PatternModel::keyChannel, "keyChannel", omniKeyChannel, 16, omniKeyChannel,
    false, true, true };

inline constexpr IntGlobalField referenceKeyField {
    ParameterIndex::playReferenceKey, "play_reference_key", "Reference Key", ParameterKind::integer, nullptr,
    GlobalValueType::referenceKey, &GlobalSettings::referenceKey, &PatternModel::referenceKey, "referenceKey", 0, 127, 60,
    false, true, true };

inline constexpr SwitchGlobalField latchField {
    ParameterIndex::playLatch, "play_latch", "Latch", ParameterKind::toggle, nullptr,
    GlobalValueType::latch, &GlobalSettings::latch, &PatternModel::latch, "latch", false, true, false,
    false, true, true };

// The MOD lane: a controller value per stage, sent with its note. Pattern settings added after
// the first documents were saved; the initial values send nothing.
inline constexpr PatternSettingField modOutField {
    ParameterIndex::modOut, "mod_out", "MOD OUT", ParameterKind::toggle, nullptr,
    GlobalValueType::modOut, &Pattern::modOut, &PatternModel::modOut, "modOut", 0, 1, 0, false, true };

inline constexpr PatternSettingField modControllerField {
    ParameterIndex::modController, "mod_cc", "MOD CC", ParameterKind::integer, nullptr,
    GlobalValueType::modController, &Pattern::modController, &PatternModel::modController, "modController", 0, 119, 74, false, true };

inline constexpr PatternSettingField modGlideField {
    ParameterIndex::modGlide, "mod_glide", "MOD GLIDE", ParameterKind::toggle, nullptr,
    GlobalValueType::modGlide, &Pattern::modGlide, &PatternModel::modGlide, "modGlide", 0, 1, 0, false, true };

/** The single global values. The pattern's own settings and the others each keep the order of
    their element's attributes (the pattern element, the state document's root). Host order is
    each one's index. */
inline constexpr auto globalFields = std::make_tuple (directionField, rateField, mainLengthField,
                                                    accentAmountField, accumulatorModeField, transposeLengthField, transposeRateField,
                                                    scaleQuantizeField, scaleRootField, scaleTypeField, pitchRangeLowField, pitchRangeHighField,
                                                    slewEnabledField, slewTimeMsField, slewCurveModeField, memoryChainEnabledField,
                                                    swingField, humanizeField, outputChannelField,
                                                    clockSourceField, runField, ownTempoField, keyModeField, keyChannelField,
                                                    referenceKeyField, latchField, modOutField, modControllerField, modGlideField);

/** One global value per step (eight of each): the host parameter of step n (1..8) is
    `idPrefix` n `idSuffix`, named `namePrefix` n `nameSuffix`; in the state document each step
    is a child element `tag` with an `index` attribute, where fields sharing a tag share the element.
    A document replaces a field that `replacedWhole` entirely (steps it leaves out read as the
    initial value); other steps keep their value. Their setters are setTransposeStep and the
    chain step setters. */
struct GlobalStepField
{
    int (*hostIndex) (int step);
    const char* idPrefix;
    const char* idSuffix;
    const char* namePrefix;
    const char* nameSuffix;
    ParameterKind kind;
    const juce::StringArray& (*choices)();
    int32_t (GlobalSettings::*plain)[stageCountMax];
    Relaxed<int32_t> (PatternModel::*live)[stageCountMax];
    const char* tag;
    const char* attribute;
    int32_t lo, hi, initial;
    bool replacedWhole = false;
    bool restartsChain = false;

    constexpr int32_t clamped (int32_t value) const noexcept { return std::clamp (value, lo, hi); }
};

inline constexpr GlobalStepField transposeStepField {
    ParameterIndex::transposeStep, "transpose_step", "", "Transpose Step ", "", ParameterKind::integer, nullptr,
    &GlobalSettings::transposeSteps, &PatternModel::transposeSteps, "Transpose", "value", -24, 24, 0 };

inline constexpr GlobalStepField chainSlotField {
    ParameterIndex::chainMemory, "chain_step", "_memory", "Chain Step ", " Memory", ParameterKind::choice, &Choices::chainMemory,
    &GlobalSettings::chainSlot, &PatternModel::chainSlot, "MemoryChainStep", "slot", 0, 6, 0, true, true };

inline constexpr GlobalStepField chainRepeatsField {
    ParameterIndex::chainRepeats, "chain_step", "_repeats", "Chain Step ", " Repeats", ParameterKind::integer, nullptr,
    &GlobalSettings::chainRepeats, &PatternModel::chainRepeats, "MemoryChainStep", "repeats", 1, 8, 1, true, true };

/** The per-step values in the order of the state document's children. */
inline constexpr const GlobalStepField* globalStepFields[] { &transposeStepField, &chainSlotField, &chainRepeatsField };

/** True for the value types a single global value may have: whole numbers, switches, and
    decimals the host does not see. Every visitor handles these; another type would fall
    through their branches. */
template <typename Plain>
constexpr bool isGlobalValueType = std::is_same_v<Plain, int32_t> || std::is_same_v<Plain, bool> || std::is_same_v<Plain, float>;

/** The setters and the pull read and write host parameters of whole numbers and switches only:
    a decimal with a parameter or a setter would be skipped there. */
template <typename Field>
constexpr bool hostSeesOnlyWholesAndSwitches (const Field& field) noexcept
{
    return ! std::is_same_v<typename Field::PlainType, float>
        || (field.hostIndex == noHostParameter && field.setterType == noSetter);
}

static_assert (std::apply ([] (const auto&... field) { return (hostSeesOnlyWholesAndSwitches (field) && ...); }, globalFields),
               "a decimal global value with a host parameter or a setter: teach the setter and the pull decimals first");

/** Calls `visit` with each single global value's declaration, in table order. */
template <typename Visitor>
void forEachGlobalField (Visitor&& visit)
{
    std::apply ([&] (const auto&... field)
    {
        static_assert ((isGlobalValueType<typename std::decay_t<decltype (field)>::PlainType> && ...),
                       "a global field of a type the visitors do not handle");
        (visit (field), ...);
    }, globalFields);
}

/** Calls `visit` with each per-step value's declaration, in document order. */
template <typename Visitor>
void forEachGlobalStepField (Visitor&& visit)
{
    for (const auto* field : globalStepFields)
        visit (*field);
}

template <typename Field>
constexpr bool isPatternSetting = std::is_same_v<typename Field::OwnerType, Pattern>;

/** Where a model copy (const or not) keeps a single global value. */
template <typename Field, typename Values>
auto& valueIn (const Field& field, Values& values) noexcept
{
    if constexpr (isPatternSetting<Field>)
        return values.pattern.*field.plain;
    else
        return values.globals.*field.plain;
}

/** The two ends of the pitch range are set, pulled and read as an ordered pair. */
template <typename Field>
constexpr bool isPitchRangeEnd (const Field& field) noexcept
{
    return field.setterType == pitchRangeLowField.setterType || field.setterType == pitchRangeHighField.setterType;
}

/** The value a document without the attribute reads, given the value the model holds. */
template <typename Field>
constexpr auto valueWhenMissing (const Field& field, typename Field::PlainType current) noexcept
{
    return field.missingReadsInitial ? field.initial : current;
}

/** Puts back into `values` the settings that stay with the plug-in instance, from `kept`. */
inline void keepInstanceSettings (ModelValues& values, const ModelValues& kept) noexcept
{
    forEachGlobalField ([&] (const auto& field)
    {
        if (field.staysWithInstance)
            valueIn (field, values) = valueIn (field, kept);
    });
}

/** True for the first step field stored in an element `tag` (the one that writes the element). */
inline bool opensStepElement (const GlobalStepField& field) noexcept
{
    for (const auto* other : globalStepFields)
        if (std::strcmp (other->tag, field.tag) == 0)
            return other == &field;

    return false;
}
} // namespace quorva

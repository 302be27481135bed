#pragma once

#include "PatternModel.h"
#include "../processor/ParameterTable.h"

#include <tuple>
#include <type_traits>

namespace quorva
{
/** Everything about one per-stage value in one place: its host parameter (position among the
    stage's parameters, id suffix, name, kind), the setter type that writes it, where a Pattern
    and the live model keep it, its attribute in a Stage element, the range the model keeps and
    its initial value. The parameter's range is the model's, except for a choice, whose range is
    its list (the condition choice maps to a code by its own table). */
template <typename Plain, typename Live>
struct StageFieldInfo
{
    using PlainType = Plain;

    StageField hostField;
    const char* idSuffix;
    const char* name;
    ParameterKind kind;
    int setterType;     // StageValueType, or StageToggleType for a switch
    Plain (Pattern::*plain)[stageCountMax];
    Live (PatternModel::*live)[stageCountMax];
    const char* attribute;
    Plain lo, hi, initial;
    int whenMissing = -1;   // what a Stage element without the attribute reads as; -1 keeps the value
};

using IntStageField = StageFieldInfo<int32_t, Relaxed<int32_t>>;
using FloatStageField = StageFieldInfo<float, Relaxed<float>>;
using SwitchStageField = StageFieldInfo<uint8_t, Relaxed<bool>>;

/** The per-stage values in the order of a Pattern and of a Stage element's attributes. */
inline constexpr auto stageFields = std::make_tuple (
    IntStageField { fieldPitch, "pitch", "Pitch", ParameterKind::integer, StageValueType::pitch,
                    &Pattern::pitch, &PatternModel::pitch, "pitch", 0, 127, 60 },
    IntStageField { fieldPulses, "pulses", "Pulses", ParameterKind::integer, StageValueType::pulses,
                    &Pattern::pulses, &PatternModel::pulses, "pulses", 1, 8, 1 },
    FloatStageField { fieldProbability, "probability", "Probability", ParameterKind::floating, StageValueType::probability,
                      &Pattern::probability, &PatternModel::probability, "probability", 0.0f, 1.0f, 1.0f },
    FloatStageField { fieldGate, "gate", "Gate", ParameterKind::floating, StageValueType::gate,
                      &Pattern::gate, &PatternModel::gate, "gate", 0.05f, 1.0f, 0.75f },
    IntStageField { fieldRatchet, "ratchet", "Ratchet", ParameterKind::integer, StageValueType::ratchet,
                    &Pattern::ratchet, &PatternModel::ratchet, "ratchet", 1, 4, 1 },
    IntStageField { fieldVelocity, "velocity", "Velocity", ParameterKind::integer, StageValueType::velocity,
                    &Pattern::velocity, &PatternModel::velocity, "velocity", 1, 127, 100 },
    SwitchStageField { fieldOn, "on", "ON/OFF", ParameterKind::toggle, StageToggleType::on,
                       &Pattern::on, &PatternModel::on, "on", 0, 1, 1, 1 },
    SwitchStageField { fieldSkip, "skip", "SKIP", ParameterKind::toggle, StageToggleType::skip,
                       &Pattern::skip, &PatternModel::skip, "skip", 0, 1, 0 },
    SwitchStageField { fieldTie, "tie", "TIE", ParameterKind::toggle, StageToggleType::tie,
                       &Pattern::tie, &PatternModel::tie, "tie", 0, 1, 0 },
    SwitchStageField { fieldSlide, "slide", "SLIDE", ParameterKind::toggle, StageToggleType::slide,
                       &Pattern::slide, &PatternModel::slide, "slide", 0, 1, 0 },
    SwitchStageField { fieldAccent, "acc", "ACC", ParameterKind::toggle, StageToggleType::accent,
                       &Pattern::accent, &PatternModel::accent, "accent", 0, 1, 0 },
    IntStageField { fieldCondition, "condition", "Condition", ParameterKind::choice, StageValueType::condition,
                    &Pattern::condition, &PatternModel::condition, "condition", 0, 8, 0 },
    IntStageField { fieldAccAmount, "acc_amount", "ACC AMT", ParameterKind::integer, StageValueType::accAmount,
                    &Pattern::accAmount, &PatternModel::accAmount, "accAmount", -8, 8, 0 },
    IntStageField { fieldAccCycles, "acc_cycles", "ACC CYC", ParameterKind::integer, StageValueType::accCycles,
                    &Pattern::accCycles, &PatternModel::accCycles, "accCycles", 1, 8, 4 },
    // Added after the first documents were saved: a stage without it reads the initial value.
    IntStageField { fieldMod, "mod", "MOD", ParameterKind::integer, StageValueType::mod,
                    &Pattern::mod, &PatternModel::mod, "mod", 0, 127, 64, 64 });

/** True for the value types a per-stage field may have: whole numbers, decimals and switches.
    Every visitor handles exactly these; another type would fall through their branches. */
template <typename Plain>
constexpr bool isStageValueType = std::is_same_v<Plain, int32_t> || std::is_same_v<Plain, float> || std::is_same_v<Plain, uint8_t>;

/** Calls `visit` with each per-stage value's declaration, in Pattern order. */
template <typename Visitor>
void forEachStageField (Visitor&& visit)
{
    std::apply ([&] (const auto&... field)
    {
        static_assert ((isStageValueType<typename std::decay_t<decltype (field)>::PlainType> && ...),
                       "a per-stage field of a type the visitors do not handle");
        (visit (field), ...);
    }, stageFields);
}

/** The value a host parameter shows for a model value, and back. */
template <typename Field>
float parameterValueOf (const Field& field, typename Field::PlainType value) noexcept
{
    if constexpr (std::is_same_v<typename Field::PlainType, uint8_t>)
        return value != 0 ? 1.0f : 0.0f;
    else if (field.kind == ParameterKind::choice)
        return (float) choiceForConditionCode ((int) value);
    else
        return (float) value;
}

template <typename Field>
constexpr bool isSwitch = std::is_same_v<typename Field::PlainType, uint8_t>;

template <typename Field>
constexpr bool isDecimal = std::is_same_v<typename Field::PlainType, float>;
} // namespace quorva

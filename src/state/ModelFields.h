#pragma once

#include "GlobalFields.h"
#include "StageFields.h"

#include <cstring>
#include <type_traits>

namespace quorva
{
/** Every single value of the model numbered once, from the field tables: each per-stage value
    stage by stage, then the single global values, then each per-step value step by step. A
    value is named by its declaration and its stage or step (-1 for a single global value). */
constexpr int noFieldIndex = -1;

template <typename Field>
constexpr bool isStageTableField = std::is_same_v<Field, IntStageField> || std::is_same_v<Field, FloatStageField>
                                || std::is_same_v<Field, SwitchStageField>;

template <typename Field>
constexpr bool isStepTableField = std::is_same_v<Field, GlobalStepField>;

/** Calls `visit (number, field, index)` for every value of the model, in number order. */
template <typename Visitor>
void forEachModelField (Visitor&& visit)
{
    int number = 0;
    forEachStageField ([&] (const auto& field) { for (int s = 0; s < stageCountMax; ++s) visit (number++, field, s); });
    forEachGlobalField ([&] (const auto& field) { visit (number++, field, noFieldIndex); });
    forEachGlobalStepField ([&] (const GlobalStepField& field) { for (int s = 0; s < stageCountMax; ++s) visit (number++, field, s); });
}

inline constexpr int numModelFields = std::tuple_size_v<std::decay_t<decltype (stageFields)>> * stageCountMax
                                    + std::tuple_size_v<std::decay_t<decltype (globalFields)>>
                                    + (int) std::size (globalStepFields) * stageCountMax;

/** Where a model copy keeps a value. */
template <typename Field, typename Values>
auto& plainValueIn (Values& values, const Field& field, int index) noexcept
{
    if constexpr (isStageTableField<Field>)
        return (values.pattern.*field.plain)[index];
    else if constexpr (isStepTableField<Field>)
        return (values.globals.*field.plain)[index];
    else
        return valueIn (field, values);
}

/** The type a model copy keeps a value in. */
template <typename Field>
using PlainTypeOf = std::decay_t<decltype (plainValueIn (std::declval<ModelValues&>(), std::declval<const Field&>(), 0))>;

/** Where the live model keeps a value. */
template <typename Field>
auto& liveValueIn (PatternModel& model, const Field& field, int index) noexcept
{
    if constexpr (isStageTableField<Field>)
        return (model.*field.live)[index];
    else if constexpr (isStepTableField<Field>)
        return (model.*field.live)[index];
    else
        return model.*field.live;
}

/** The host parameter that shows a value, or noHostParameter. */
template <typename Field>
int hostParameterOf (const Field& field, int index) noexcept
{
    if constexpr (isStageTableField<Field>)
        return ParameterIndex::stage (index, field.hostField);
    else if constexpr (isStepTableField<Field>)
        return field.hostIndex (index);
    else
        return field.hostIndex;
}

/** The plain value the host parameter shows for a model value. */
template <typename Field, typename Plain>
float hostValueOf (const Field& field, Plain value) noexcept
{
    if constexpr (isStageTableField<Field>)
        return parameterValueOf (field, value);
    else
        return (float) value;
}

/** A value's number, found by its declaration's attribute (unique within a table). */
template <typename Field>
int modelFieldNumber (const Field& field, int index) noexcept
{
    int found = noFieldIndex;

    forEachModelField ([&] (int number, const auto& candidate, int candidateIndex)
    {
        if constexpr (std::is_same_v<std::decay_t<decltype (candidate)>, Field>)
            if (candidateIndex == index && std::strcmp (candidate.attribute, field.attribute) == 0)
                found = number;
    });

    return found;
}

/** Calls `visit (field, index)` with the declaration of the value numbered `number`. */
template <typename Visitor>
void visitModelField (int number, Visitor&& visit)
{
    forEachModelField ([&] (int candidate, const auto& field, int index)
    {
        if (candidate == number)
            visit (field, index);
    });
}

/** A value as a double (whole numbers, decimals and switches all fit exactly). */
double readModelField (const ModelValues& values, int number) noexcept;
void writeModelField (ModelValues& values, int number, double value) noexcept;

/** The name a musician knows a value by: "Stage 3 Pitch", "Scale Root", "Chain Step 2 Memory". */
juce::String modelFieldName (int number);

/** True for an on/off value: each click on one is an edit of its own. */
bool isSwitchField (int number) noexcept;
} // namespace quorva

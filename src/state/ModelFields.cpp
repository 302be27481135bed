/*
 * Reads, writes, names and classifies a single model value by its number. Each function hands
 * visitModelField a generic lambda, which compiles for every field type in the tables but runs
 * only for the field whose number matches. A number outside the tables therefore gives 0.0, an
 * empty name or false, and a write to it changes nothing.
 */
#include "ModelFields.h"

namespace quorva
{
double readModelField (const ModelValues& values, int number) noexcept
{
    double value = 0.0;
    visitModelField (number, [&] (const auto& field, int index) { value = (double) plainValueIn (values, field, index); });
    return value;
}

void writeModelField (ModelValues& values, int number, double value) noexcept
{
    visitModelField (number, [&] (const auto& field, int index)
    {
        plainValueIn (values, field, index) = (PlainTypeOf<std::decay_t<decltype (field)>>) value;
    });
}

juce::String modelFieldName (int number)
{
    juce::String name;

    visitModelField (number, [&] (const auto& field, int index)
    {
        using Field = std::decay_t<decltype (field)>;

        if constexpr (isStageTableField<Field>)
            name << "Stage " << (index + 1) << ' ' << field.name;
        else if constexpr (isStepTableField<Field>)
            name << field.namePrefix << (index + 1) << field.nameSuffix;
        else
            name = field.name != nullptr ? juce::String (field.name) : juce::String (field.attribute);
    });

    return name;
}

bool isSwitchField (int number) noexcept
{
    bool isSwitchValue = false;

    visitModelField (number, [&] (const auto& field, int)
    {
        using Plain = PlainTypeOf<std::decay_t<decltype (field)>>;
        // The type kept in the model copy decides, so a value stored as uint8_t counts as on/off
        // too.
        isSwitchValue = std::is_same_v<Plain, bool> || std::is_same_v<Plain, uint8_t>;
    });

    return isSwitchValue;
}
} // namespace quorva

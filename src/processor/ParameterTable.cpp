#include "ParameterTable.h"
#include "../state/StageFields.h"

#include <cmath>

namespace quorva
{
namespace Choices
{
    const juce::StringArray& condition()
    {
        static const juce::StringArray list { "Always", "1:2", "1:4", "2:4", "3:4", "4:4", "2:3", "3:3" };
        return list;
    }

    const juce::StringArray& direction()
    {
        static const juce::StringArray list { "Forward", "Backward", "Ping-Pong", "Random", "Walker" };
        return list;
    }

    const juce::StringArray& rate()
    {
        static const juce::StringArray list { "1/8", "1/16", "1/32", "1/4", "1/4T", "1/8T", "1/16T", "1/32T",
                                              "1/4D", "1/8D", "1/16D", "1/32D" };
        return list;
    }

    const juce::StringArray& root()
    {
        static const juce::StringArray list { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" };
        return list;
    }

    const juce::StringArray& scale()
    {
        static const juce::StringArray list { "Chromatic", "Major", "Natural Minor", "Harmonic Minor", "Melodic Minor",
                                              "Dorian", "Phrygian", "Lydian", "Mixolydian", "Locrian",
                                              "Major Pentatonic", "Minor Pentatonic", "Blues" };
        return list;
    }

    const juce::StringArray& accumulatorMode()
    {
        static const juce::StringArray list { "ACC ST", "ACC SCALE" };
        return list;
    }

    const juce::StringArray& transposeRate()
    {
        static const juce::StringArray list { "1/4", "1/2", "1 Bar", "2 Bars" };
        return list;
    }

    const juce::StringArray& chainMemory()
    {
        static const juce::StringArray list { "OFF", "M1", "M2", "M3", "M4", "M5", "M6" };
        return list;
    }
} // namespace Choices

namespace
{
    ParameterDefinition integer (juce::String id, juce::String name, int lo, int hi, int def)
    {
        return { std::move (id), std::move (name), ParameterKind::integer, (float) lo, (float) hi, (float) def, {} };
    }

    ParameterDefinition floating (juce::String id, juce::String name, float lo, float hi, float def)
    {
        return { std::move (id), std::move (name), ParameterKind::floating, lo, hi, def, {} };
    }

    ParameterDefinition choice (juce::String id, juce::String name, const juce::StringArray& list, int def)
    {
        return { std::move (id), std::move (name), ParameterKind::choice, 0.0f, (float) (list.size() - 1), (float) def, list };
    }

    ParameterDefinition toggle (juce::String id, juce::String name, bool def)
    {
        return { std::move (id), std::move (name), ParameterKind::toggle, 0.0f, 1.0f, def ? 1.0f : 0.0f, {} };
    }

    std::vector<ParameterDefinition> buildTable()
    {
        std::vector<ParameterDefinition> table;
        table.reserve (numParameters);

        for (int n = 1; n <= numStages; ++n)
        {
            ParameterDefinition stageParameters[numStageParameters];

            forEachStageField ([&] (const auto& field)
            {
                const auto id = "stage" + juce::String (n) + "_" + field.idSuffix;
                const auto name = "Stage " + juce::String (n) + " " + field.name;
                auto& definition = stageParameters[field.hostField];

                switch (field.kind)
                {
                    case ParameterKind::integer:  definition = integer (id, name, (int) field.lo, (int) field.hi, (int) field.initial); break;
                    case ParameterKind::floating: definition = floating (id, name, (float) field.lo, (float) field.hi, (float) field.initial); break;
                    case ParameterKind::choice:   definition = choice (id, name, Choices::condition(), (int) parameterValueOf (field, field.initial)); break;
                    case ParameterKind::toggle:   definition = toggle (id, name, field.initial != 0); break;
                }
            });

            for (auto& definition : stageParameters)
                table.push_back (std::move (definition));
        }

        table.push_back (choice ("global_direction", "Direction", Choices::direction(), 0));
        table.push_back (choice ("global_rate", "Rate", Choices::rate(), 1));
        table.push_back (integer ("global_length", "Length", 1, 8, 8));
        table.push_back (integer ("global_accent_amount", "Accent Amount", 0, 64, 20));
        table.push_back (choice ("global_acc_mode", "ACC Mode", Choices::accumulatorMode(), 0));
        table.push_back (toggle ("scale_on", "Scale On", false));
        table.push_back (choice ("scale_root", "Scale Root", Choices::root(), 0));
        table.push_back (choice ("scale_type", "Scale", Choices::scale(), 0));
        table.push_back (integer ("pitch_range_low", "Pitch Range Low", 0, 127, 48));
        table.push_back (integer ("pitch_range_high", "Pitch Range High", 0, 127, 72));

        for (int n = 1; n <= numTransposeSteps; ++n)
            table.push_back (integer ("transpose_step" + juce::String (n), "Transpose Step " + juce::String (n), -24, 24, 0));

        table.push_back (integer ("transpose_length", "Transpose Length", 1, 8, 8));
        table.push_back (choice ("transpose_rate", "Transpose Rate", Choices::transposeRate(), 2));
        table.push_back (toggle ("chain_on", "Chain", false));

        for (int n = 1; n <= numChainSteps; ++n)
        {
            const auto prefix = "chain_step" + juce::String (n);
            const auto namePrefix = "Chain Step " + juce::String (n);
            table.push_back (choice (prefix + "_memory", namePrefix + " Memory", Choices::chainMemory(), 0));
            table.push_back (integer (prefix + "_repeats", namePrefix + " Repeats", 1, 8, 1));
        }

        jassert ((int) table.size() == numParameters);
        return table;
    }
} // namespace

void ParameterMirror::record (int index, float plainValue) noexcept
{
    if (std::isfinite (plainValue))
        values[(size_t) index].store (plainValue, std::memory_order_relaxed);

    markMoved();
}

namespace
{
    /** Where one parameter reports its writes. */
    struct MirrorSlot
    {
        ParameterMirror* mirror;
        int index;
        float minValue, maxValue;

        /** A NaN given to a parameter stays a NaN in a float or a switch, and becomes an arbitrary
            whole number (possibly outside the range) in an integer or a choice: neither is
            recorded. */
        void record (const juce::AudioProcessorParameter& parameter, float plainValue) const noexcept
        {
            if (mirror == nullptr)
                return;

            const bool usable = std::isfinite (parameter.getValue()) && plainValue >= minValue && plainValue <= maxValue;
            mirror->record (index, usable ? plainValue : std::nanf (""));
        }
    };

    /** A JUCE parameter of type `Base` whose every write (a `Value`) reaches the mirror. */
    template <typename Base, typename Value>
    class MirroredParameter final : public Base
    {
    public:
        template <typename... BaseArguments>
        MirroredParameter (MirrorSlot s, float initialValue, BaseArguments&&... arguments)
            : Base (std::forward<BaseArguments> (arguments)...), slot (s)
        {
            slot.record (*this, initialValue);
        }

    private:
        void valueChanged (Value newValue) override     { slot.record (*this, (float) newValue); }
        MirrorSlot slot;
    };
} // namespace

const std::vector<ParameterDefinition>& parameterTable()
{
    static const std::vector<ParameterDefinition> table = buildTable();
    return table;
}

int findParameterIndex (const juce::String& id)
{
    const auto& table = parameterTable();

    for (size_t i = 0; i < table.size(); ++i)
        if (table[i].id == id)
            return (int) i;

    return -1;
}

std::unique_ptr<juce::RangedAudioParameter> createParameter (const ParameterDefinition& definition, ParameterMirror* mirror, int index)
{
    const MirrorSlot slot { mirror, index, definition.minValue, definition.maxValue };
    const juce::ParameterID id { definition.id, 1 };
    const auto& d = definition;

    switch (d.kind)
    {
        case ParameterKind::integer:
            return std::make_unique<MirroredParameter<juce::AudioParameterInt, int>> (slot, d.defaultValue, id, d.name, (int) d.minValue,
                                                                                       (int) d.maxValue, (int) d.defaultValue);
        case ParameterKind::floating:
            return std::make_unique<MirroredParameter<juce::AudioParameterFloat, float>> (slot, d.defaultValue, id, d.name,
                                                                                           juce::NormalisableRange<float> (d.minValue, d.maxValue, 0.01f),
                                                                                           d.defaultValue);
        case ParameterKind::choice:
            return std::make_unique<MirroredParameter<juce::AudioParameterChoice, int>> (slot, d.defaultValue, id, d.name, d.choices,
                                                                                          (int) d.defaultValue);
        case ParameterKind::toggle:
            return std::make_unique<MirroredParameter<juce::AudioParameterBool, bool>> (slot, d.defaultValue, id, d.name, d.defaultValue >= 0.5f);
    }

    return {};
}
} // namespace quorva

/*
 * Builds the plug-in's parameter list from the stage and global field descriptions, and makes JUCE
 * parameters that report their writes to a ParameterMirror. buildTable puts each definition at its
 * host index, so a place in the table is also the number findParameterIndex returns.
 * createParameter wraps a definition in a MirroredParameter, whose valueChanged goes through its
 * MirrorSlot to ParameterMirror::record. That stores usable values, tells the observer and marks
 * the mirror as moved.
 */
#include "ParameterTable.h"
#include "../state/GlobalFields.h"
#include "../state/StageFields.h"

#include <algorithm>
#include <cmath>

namespace quorva
{
namespace Choices
{
    // An entry's place here is not always the code conditionAllows takes: "1:4" is entry 2 but
    // rule 3, as the rules also hold a 2:2. buildTable therefore passes the initial value through
    // parameterValueOf.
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
        // The value of a choice parameter is the index of its entry, so the order is part of saved
        // projects. Sorting this list or inserting an entry would change the rate that existing
        // settings select.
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

    const juce::StringArray& clockSource()
    {
        static const juce::StringArray list { "Host", "Own" };
        return list;
    }

    const juce::StringArray& keyMode()
    {
        static const juce::StringArray list { "Off", "Transpose", "Trigger" };
        return list;
    }

    const juce::StringArray& keyChannel()
    {
        // With "Omni" at index 0, the index of each other entry equals its channel number.
        static const juce::StringArray list { "Omni", "1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12", "13", "14", "15", "16" };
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
        // The top of the range comes from the list itself: the 12 rates give 0..11.
        return { std::move (id), std::move (name), ParameterKind::choice, 0.0f, (float) (list.size() - 1), (float) def, list };
    }

    ParameterDefinition toggle (juce::String id, juce::String name, bool def)
    {
        return { std::move (id), std::move (name), ParameterKind::toggle, 0.0f, 1.0f, def ? 1.0f : 0.0f, {} };
    }

    std::vector<ParameterDefinition> buildTable()
    {
        std::vector<ParameterDefinition> table;
        // Sized up front because the fields are written by host index, not in order. A slot that
        // no field fills keeps an empty id, which the assertion at the end looks for.
        table.resize (numParameters);

        for (int n = 1; n <= numStages; ++n)
        {
            forEachStageField ([&] (const auto& field)
            {
                const auto id = "stage" + juce::String (n) + "_" + field.idSuffix;
                const auto name = "Stage " + juce::String (n) + " " + field.name;
                // Stages count from 1 in ids and names but from 0 in the index: n = 3 gives an id
                // beginning "stage3_" and the stage index 2.
                auto& definition = table[(size_t) ParameterIndex::stage (n - 1, field.hostField)];

                switch (field.kind)
                {
                    case ParameterKind::integer:  definition = integer (id, name, (int) field.lo, (int) field.hi, (int) field.initial); break;
                    case ParameterKind::floating: definition = floating (id, name, (float) field.lo, (float) field.hi, (float) field.initial); break;
                    case ParameterKind::choice:   definition = choice (id, name, Choices::condition(), (int) parameterValueOf (field, field.initial)); break;
                    case ParameterKind::toggle:   definition = toggle (id, name, field.initial != 0); break;
                }
            });
        }

        // The global parameters sit at their own host indices.
        forEachGlobalField ([&] (const auto& field)
        {
            // Such a field belongs to the state only; its index names no slot in the table.
            if (field.hostIndex == noHostParameter)
                return;

            auto& definition = table[(size_t) field.hostIndex];

            switch (field.kind)
            {
                case ParameterKind::integer:  definition = integer (field.id, field.name, (int) field.lo, (int) field.hi, (int) field.initial); break;
                case ParameterKind::choice:
                    // choice() takes its range from the list and ignores `hi`, so the two have to
                    // agree. Checked in debug builds only.
                    jassert (field.choices().size() == (int) field.hi + 1);
                    definition = choice (field.id, field.name, field.choices(), (int) field.initial);
                    break;
                case ParameterKind::toggle:   definition = toggle (field.id, field.name, field.initial != 0); break;
                case ParameterKind::floating: definition = floating (field.id, field.name, (float) field.lo, (float) field.hi, (float) field.initial); break;
            }
        });

        forEachGlobalStepField ([&] (const GlobalStepField& field)
        {
            for (int n = 1; n <= stageCountMax; ++n)
            {
                const auto id = field.idPrefix + juce::String (n) + field.idSuffix;
                const auto name = field.namePrefix + juce::String (n) + field.nameSuffix;
                // One definition per step, up to stageCountMax; a step field of a kind other than
                // choice is built as an integer.
                table[(size_t) field.hostIndex (n - 1)] = field.kind == ParameterKind::choice ? choice (id, name, field.choices(), field.initial)
                                                                                               : integer (id, name, field.lo, field.hi, field.initial);
            }
        });

        jassert (std::none_of (table.begin(), table.end(), [] (const auto& definition) { return definition.id.isEmpty(); }));
        return table;
    }
} // namespace

// Takes a plain value, not a normalised one. Anything not finite is left out, so the mirror keeps
// the last usable value.
void ParameterMirror::record (int index, float plainValue) noexcept
{
    // The value goes first: a block that takes the moved flag must find it.
    if (std::isfinite (plainValue))
        values[(size_t) index].store (plainValue, std::memory_order_relaxed);

    // Called even when the value was not stored, so the observer learns that a write took place
    // but cannot take it as proof of a new value.
    if (auto* observer = writeObserver.load (std::memory_order_acquire))
        observer->valueRecorded (index);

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
            // Without a mirror the parameter still works; its writes are just not reported.
            if (mirror == nullptr)
                return;

            // An integer made from a NaN can look like a normal number, so the parameter's own
            // normalised value is tested as well. The NaN passed on below makes the mirror keep
            // its old value while still noting the write.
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
            // While Base is being constructed, the override below is not yet in place, so the
            // starting value has to be recorded here.
            slot.record (*this, initialValue);
        }

    private:
        // JUCE calls this on the thread that sets the parameter, which can be the audio thread, so
        // neither the mirror nor its observer may block or allocate. A switch is recorded as 0 or
        // 1.
        void valueChanged (Value newValue) override     { slot.record (*this, (float) newValue); }
        MirrorSlot slot;
    };
} // namespace

const std::vector<ParameterDefinition>& parameterTable()
{
    // Built at the first call and then shared; C++ makes that first build safe against calls from
    // several threads. The returned reference stays valid until the program shuts down.
    static const std::vector<ParameterDefinition> table = buildTable();
    return table;
}

// Compares the ids one after another, so a caller that needs an index often should keep it. An
// unknown id gives -1, which must not be used as an index.
int findParameterIndex (const juce::String& id)
{
    const auto& table = parameterTable();

    for (size_t i = 0; i < table.size(); ++i)
        if (table[i].id == id)
            return (int) i;

    return -1;
}

// `index` is what the mirror files the values under, so it has to match the definition's place in
// the table. The caller owns the result, but `mirror` is only pointed to and must outlive the
// parameter.
std::unique_ptr<juce::RangedAudioParameter> createParameter (const ParameterDefinition& definition, ParameterMirror* mirror, int index)
{
    const MirrorSlot slot { mirror, index, definition.minValue, definition.maxValue };
    // The 1 is JUCE's version hint, which matters for the order of parameters in Audio Units.
    const juce::ParameterID id { definition.id, 1 };
    const auto& d = definition;

    switch (d.kind)
    {
        case ParameterKind::integer:
            return std::make_unique<MirroredParameter<juce::AudioParameterInt, int>> (slot, d.defaultValue, id, d.name, (int) d.minValue,
                                                                                       (int) d.maxValue, (int) d.defaultValue);
        case ParameterKind::floating:
            // The step of 0.01 snaps values to hundredths.
            return std::make_unique<MirroredParameter<juce::AudioParameterFloat, float>> (slot, d.defaultValue, id, d.name,
                                                                                           juce::NormalisableRange<float> (d.minValue, d.maxValue, 0.01f),
                                                                                           d.defaultValue);
        case ParameterKind::choice:
            return std::make_unique<MirroredParameter<juce::AudioParameterChoice, int>> (slot, d.defaultValue, id, d.name, d.choices,
                                                                                          (int) d.defaultValue);
        case ParameterKind::toggle:
            return std::make_unique<MirroredParameter<juce::AudioParameterBool, bool>> (slot, d.defaultValue, id, d.name, d.defaultValue >= 0.5f);
    }

    // Reached only for a kind outside the four above, and gives a null pointer.
    return {};
}
} // namespace quorva

/*
 * Builds descriptions that tie editor controls to the processor's values. stageValue and stepValue
 * turn a declared parameter field into an EditedField, whose closures read from the pattern model
 * but write through the processor's setters. ControlRow joins such a field with a place, a tooltip
 * and optional texts, added through chained setters. One row stands for all copies of a repeated
 * control: a copy's index selects the stage or step in the closures and the horizontal offset in
 * boxOf and labelAreaOf.
 */
#include "ControlRow.h"

#include "../processor/StageSequencerAudioProcessor.h"

#include <cmath>

namespace quorva
{
namespace
{
    /** How far apart the copies of a repeated control sit, by the part they repeat in. */
    int copySpacing (EditorPanel panel) noexcept
    {
        // Without a default case, a compiler can warn when a panel is added but not handled here.
        // A spacing of 0 puts every copy at the same place.
        switch (panel)
        {
            case EditorPanel::stages:       return layout::stageSpacing;
            case EditorPanel::transpose:    return layout::transposeStepSpacing;
            case EditorPanel::memory:       return layout::chainStepSpacing;
            case EditorPanel::global:
            case EditorPanel::scale:
            case EditorPanel::pitchRange:
            case EditorPanel::play:
            case EditorPanel::mod:          break;
        }

        return 0;
    }
}

void writeGlobalValue (StageSequencerAudioProcessor& processor, int type, double value)
{
    processor.setGlobalValue (type, value);
}

// Visits the stage fields, whose types differ, and fills the result in from the one whose host
// field matches; without a match it stays empty and the assertion at the end fires in debug
// builds.
EditedField stageValue (StageField which)
{
    EditedField edited;

    forEachStageField ([&] (const auto& field)
    {
        using Field = std::decay_t<decltype (field)>;

        if (field.hostField != which)
            return;

        // Fractions show as whole percent; a choice shows its index, a switch 0 or 1.
        constexpr double unit = isDecimal<Field> ? 100.0 : 1.0;
        const auto shown = [field, unit] (typename Field::PlainType value) { return std::round (parameterValueOf (field, value) * unit); };

        // The address is kept after the visit ends, so the field declarations must outlive the
        // returned description.
        edited.declaration = &field;
        edited.copies = stageCountMax;
        edited.lo = field.kind == ParameterKind::choice ? 0.0 : shown (field.lo);
        // A choice is edited by index, so a list of 8 entries gives the range 0 to 7.
        edited.hi = field.kind == ParameterKind::choice ? (double) Choices::condition().size() - 1 : shown (field.hi);
        edited.initial = shown (field.initial);
        edited.choices = field.kind == ParameterKind::choice ? &Choices::condition : nullptr;
        edited.hostParameter = [which] (int stage) { return ParameterIndex::stage (stage, which); };
        edited.read = [field, shown] (const PatternModel& m, int stage) { return shown ((m.*field.live)[stage].load()); };

        // Switches have a setter of their own, and any value other than 0 turns them on.
        if constexpr (isSwitch<Field>)
            edited.write = [type = field.setterType] (StageSequencerAudioProcessor& p, int stage, double on) { p.setStageToggle (stage, type, on != 0.0); };
        else
            edited.write = [type = field.setterType, unit] (StageSequencerAudioProcessor& p, int stage, double value)
            {
                // Undoes the scaling of `shown` but not its rounding: 0.256 shows as 26, and
                // writing 26 back passes 0.26.
                p.setStageValue (stage, type, value / unit);
            };

        // A main length of 5 leaves stages 0 to 4 editable. The lower limit of 1 keeps the first
        // stage editable whatever the length holds.
        edited.editable = [] (const PatternModel& m, int stage) { return stage < juce::jlimit (1, stageCountMax, (int) m.mainLength); };
    });

    jassert (edited.exists());
    return edited;
}

EditedField stepValue (const GlobalStepField& field)
{
    EditedField edited;
    edited.declaration = &field;
    edited.copies = stageCountMax;
    edited.lo = field.lo;
    edited.hi = field.hi;
    edited.initial = field.initial;
    edited.choices = field.choices;
    edited.hostParameter = field.hostIndex;
    edited.read = [live = field.live] (const PatternModel& m, int step) { return (double) (m.*live)[step].load(); };

    // The fields are told apart by address, so callers must pass the declared objects themselves;
    // a copy would be written as chain repeats.
    const bool transpose = &field == &transposeStepField, memory = &field == &chainSlotField;
    edited.write = [transpose, memory] (StageSequencerAudioProcessor& p, int step, double value)
    {
        // The casts drop a fraction: 3.9 is written as 3.
        if (transpose)
            p.setTransposeStep (step, (int) value);
        else if (memory)
            p.setChainStepMemory (step, (int) value);
        else
            p.setChainStepRepeats (step, (int) value);
    };

    return edited;
}

//==============================================================================
ControlRow::ControlRow (ControlKind k, EditedField f, EditorPanel p, layout::Box b, const char* tip)
    : kind (k), field (std::move (f)), panel (p), box (b), tooltip (tip)
{
}

// The setters change this row and return a reference to it, so a chain begun on a temporary must
// be copied or moved from within the same expression.
ControlRow& ControlRow::labelled (const char* text, layout::Box area)   { label = text; labelArea = area; return *this; }
ControlRow& ControlRow::textBox (int width, int height)                 { textBoxWidth = width; textBoxHeight = height; return *this; }
ControlRow& ControlRow::suffix (const char* text)                       { valueSuffix = text; return *this; }
ControlRow& ControlRow::caption (const char* text)                      { captionText = text; return *this; }
ControlRow& ControlRow::caption (const char* (*forState) (bool))        { captionForState = forState; return *this; }
ControlRow& ControlRow::itemOrder (std::vector<int> order)              { items = std::move (order); return *this; }
ControlRow& ControlRow::highEnd (EditedField highField)                 { high = std::move (highField); return *this; }
ControlRow& ControlRow::editableWhen (bool (*rule) (const PatternModel&, int))  { editableRule = rule; return *this; }
ControlRow& ControlRow::componentId (const char* componentIdText)       { id = componentIdText; return *this; }

ControlRow& ControlRow::valueText (juce::String (*toText) (double), double (*fromText) (const juce::String&, double))
{
    textFromValue = toText;
    valueFromText = fromText;
    return *this;
}

// Copy 0 sits at `box` itself and copy 3 three spacings further right; the vertical position is
// shared.
layout::Box ControlRow::boxOf (int index) const noexcept
{
    return box.translated (copySpacing (panel) * index, 0);
}

layout::Box ControlRow::labelAreaOf (int index) const noexcept
{
    return labelArea.translated (copySpacing (panel) * index, 0);
}
} // namespace quorva

#pragma once

#include "EditorLayout.h"
#include "../state/GlobalFields.h"
#include "../state/StageFields.h"

#include <functional>
#include <vector>

namespace quorva
{
class StageSequencerAudioProcessor;

/** How a control looks and takes input. */
enum class ControlKind
{
    knob,               // rotary, value below
    slider,             // horizontal, value to the right
    verticalSlider,     // vertical, value below
    rangeSlider,        // vertical with two ends, no value box
    list,               // combo box
    compactList,        // combo box with a narrow arrow, for short boxes
    toggle              // lit pad with its caption
};

/** The part of the editor a control sits in. A control repeated for each stage or step is spaced
    by its part's spacing (`layout::copySpacing`). */
enum class EditorPanel { global, scale, pitchRange, play, transpose, mod, memory, stages };

/** One field of the field tables as a control edits it, in the control's units: percent for a
    fraction, the choice index for a choice, 0 or 1 for a switch. `read` and `write` take the stage
    or step index (0 for a single value); `write` makes the field's setter call with its gesture. */
struct EditedField
{
    const void* declaration = nullptr;  // the field's entry in its table: who it is
    int copies = 1;                     // stageCountMax for a per-stage or per-step value
    double lo = 0, hi = 0, initial = 0;
    const juce::StringArray& (*choices)() = nullptr;
    std::function<int (int index)> hostParameter;
    std::function<double (const PatternModel&, int index)> read;
    std::function<void (StageSequencerAudioProcessor&, int index, double value)> write;
    std::function<bool (const PatternModel&, int index)> editable;     // empty: always

    bool exists() const noexcept    { return declaration != nullptr; }
};

/** `setGlobalValue`, for the fields below. */
void writeGlobalValue (StageSequencerAudioProcessor& processor, int type, double value);

/** A single global value: `setGlobalValue` with the field's type. */
template <typename Field>
EditedField globalValue (const Field& field)
{
    static_assert (! std::is_same_v<typename Field::PlainType, float>, "a decimal global value has no setter");

    EditedField edited;
    edited.declaration = &field;
    edited.lo = (double) field.lo;
    edited.hi = (double) field.hi;
    edited.initial = (double) field.initial;
    edited.choices = field.choices;
    edited.hostParameter = [index = field.hostIndex] (int) { return index; };
    edited.read = [live = field.live] (const PatternModel& m, int) { return (double) (m.*live).load(); };
    edited.write = [type = field.setterType] (StageSequencerAudioProcessor& p, int, double value) { writeGlobalValue (p, type, value); };
    return edited;
}

/** A per-stage value: `setStageValue`, or `setStageToggle` for a switch. Only the stages within the
    pattern's length can be edited. */
EditedField stageValue (StageField which);

/** A per-step value: `setTransposeStep`, or the chain step setters. */
EditedField stepValue (const GlobalStepField& field);

/** Everything about one control of the editor: the field it edits, its kind, where it sits and what
    it says. Construction, layout, label painting, refresh, bindings and tooltips are all made from
    it. The boxes are in the design space; a repeated control's boxes are those of its first copy. */
struct ControlRow
{
    ControlRow (ControlKind kind, EditedField field, EditorPanel panel, layout::Box box, const char* tooltip);

    /** A label painted over the control, in `area`. */
    ControlRow& labelled (const char* text, layout::Box area);
    ControlRow& textBox (int width, int height);
    ControlRow& suffix (const char* text);
    /** A toggle's caption; with `forState` it follows the toggle's state. */
    ControlRow& caption (const char* text);
    ControlRow& caption (const char* (*forState) (bool on));
    ControlRow& valueText (juce::String (*toText) (double value), double (*fromText) (const juce::String& text, double current));
    /** A list's items by choice index, left to right; -1 is a separator. */
    ControlRow& itemOrder (std::vector<int> order);
    /** The other end of a range slider. */
    ControlRow& highEnd (EditedField high);
    /** Editable only while `rule` holds (besides the field's own rule). */
    ControlRow& editableWhen (bool (*rule) (const PatternModel&, int index));
    ControlRow& componentId (const char* id);

    ControlKind kind;
    EditedField field, high;
    EditorPanel panel;
    layout::Box box;
    const char* tooltip;
    const char* label = "";
    layout::Box labelArea;
    int textBoxWidth = 0, textBoxHeight = 0;
    const char* valueSuffix = "";
    const char* captionText = "";
    const char* (*captionForState) (bool on) = nullptr;
    juce::String (*textFromValue) (double value) = nullptr;
    double (*valueFromText) (const juce::String& text, double current) = nullptr;
    std::vector<int> items;
    bool (*editableRule) (const PatternModel&, int index) = nullptr;
    const char* id = "";

    bool isSlider() const noexcept  { return kind == ControlKind::knob || kind == ControlKind::slider || kind == ControlKind::verticalSlider; }
    bool isList() const noexcept    { return kind == ControlKind::list || kind == ControlKind::compactList; }

    /** Where copy `index` sits, and its label. */
    layout::Box boxOf (int index) const noexcept;
    layout::Box labelAreaOf (int index) const noexcept;
};

using ControlTable = std::vector<ControlRow>;
} // namespace quorva

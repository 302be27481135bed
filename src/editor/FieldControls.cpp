/*
 * Turns a table of rows into working controls. The constructor makes one control per copy of each
 * row's field, sets it from the model and binds a callback that writes user changes to the
 * processor. Changes in the other direction come through refresh, which sets controls without
 * notification, so a model value is not written back. The grid of controls runs parallel to the
 * rows: the same row index addresses both, and the second index is the copy (stage or step).
 */
#include "FieldControls.h"

#include "controls/ResettableComboBox.h"
#include "controls/ResettableRangeSlider.h"
#include "controls/ResettableToggleButton.h"
#include "../processor/StageSequencerAudioProcessor.h"

namespace quorva
{
namespace
{
    /** Lists number their items from 1, from the field's lowest value. */
    int itemIdFor (const EditedField& field, double value) noexcept     { return juce::roundToInt (value - field.lo) + 1; }
    // Inverse of itemIdFor: with lo = 0, value 3 is item 4 and item 4 is value 3 again. Ids start
    // at 1 because a ComboBox uses 0 for "nothing selected".
    double valueOfItem (const EditedField& field, int itemId) noexcept  { return field.lo + itemId - 1; }

    void addItems (juce::ComboBox& combo, const ControlRow& row)
    {
        const auto& field = row.field;

        // An explicit list sets the display order, and a negative entry becomes a separator. The
        // id comes from the choice and not from its position: {0, -1, 3} gives ids 1 and 4 with a
        // line between. These ids agree with itemIdFor when the field's lowest value is 0.
        if (! row.items.empty())
        {
            for (const int choice : row.items)
                if (choice < 0)
                    combo.addSeparator();
                else
                    combo.addItem (field.choices()[choice], choice + 1);
        }
        else if (field.choices != nullptr)
        {
            combo.addItemList (field.choices(), 1);
        }
        else
        {
            for (int value = (int) field.lo; value <= (int) field.hi; ++value)
                combo.addItem (juce::String (value), itemIdFor (field, value));
        }
    }

    juce::Slider::SliderStyle styleOf (ControlKind kind) noexcept
    {
        switch (kind)
        {
            case ControlKind::knob:             return juce::Slider::RotaryHorizontalVerticalDrag;
            case ControlKind::verticalSlider:   return juce::Slider::LinearVertical;
            case ControlKind::rangeSlider:      return juce::Slider::TwoValueVertical;
            // The kinds without a style of their own are listed instead of caught by a default
            // label, so a compiler that checks switches can point out a newly added kind.
            case ControlKind::slider:
            case ControlKind::list:
            case ControlKind::compactList:
            case ControlKind::toggle:           break;
        }

        return juce::Slider::LinearHorizontal;
    }
}

// The table is moved into its final place before any control is made, because the callbacks keep
// references to its rows. The rows must not be added to, removed or reordered afterwards. They are
// declared before the controls, so they are also destroyed after them.
FieldControls::FieldControls (ControlTable tableRows, StageSequencerAudioProcessor& p, ControlLooks controlLooks)
    : rows (std::move (tableRows)), processor (p), looks (controlLooks)
{
    for (const auto& row : rows)
    {
        auto& copies = controls.emplace_back();

        for (int i = 0; i < row.field.copies; ++i)
            copies.push_back (make (row, i));
    }
}

// The look-and-feels belong to someone else, and JUCE expects that none is still in use when it is
// destroyed, so each control lets go of its own here.
FieldControls::~FieldControls()
{
    for (auto& copies : controls)
        for (auto& control : copies)
            control->setLookAndFeel (nullptr);
}

// Builds the control for one copy of a row. The start value is set without notification and the
// change callback is attached last, so building the editor writes nothing to the processor.
std::unique_ptr<juce::Component> FieldControls::make (const ControlRow& row, int index)
{
    const auto& model = processor.getModel();
    auto& p = processor;
    const auto& field = row.field;   // the rows stay where they are for the controls' lifetime

    if (row.isSlider())
    {
        auto slider = std::make_unique<juce::Slider>();
        auto* s = slider.get();

        if (row.textFromValue != nullptr)
        {
            s->textFromValueFunction = row.textFromValue;
            // The converter also receives the slider's present value. The captured raw pointer
            // cannot dangle, since the function is stored inside the slider it points to.
            s->valueFromTextFunction = [s, fromText = row.valueFromText] (const juce::String& text) { return fromText (text, s->getValue()); };
        }

        // The tooltip before the text box, so that hovering over the value shows it too.
        s->setTooltip (row.tooltip);
        s->setSliderStyle (styleOf (row.kind));
        s->setTextBoxStyle (row.kind == ControlKind::slider ? juce::Slider::TextBoxRight : juce::Slider::TextBoxBelow,
                            false, row.textBoxWidth, row.textBoxHeight);
        // The range has to come before the value: a JUCE slider starts with 0 to 10, so a value of
        // 40 set first would be cut to 10. The interval of 1 keeps values whole.
        s->setRange (field.lo, field.hi, 1.0);
        s->setDoubleClickReturnValue (true, field.initial);
        s->setValue (field.read (model, index), juce::dontSendNotification);
        s->setTextValueSuffix (row.valueSuffix);
        s->setComponentID (row.id);
        s->setLookAndFeel (row.kind == ControlKind::knob ? &looks.knob : &looks.slider);
        s->onValueChange = [&p, &field, s, index] { field.write (p, index, s->getValue()); };
        return slider;
    }

    switch (row.kind)
    {
        case ControlKind::rangeSlider:
        {
            auto range = std::make_unique<ResettableRangeSlider>();
            auto* r = range.get();
            // One range control serves two fields. The row's main field supplies the limits and
            // the lower thumb, the high field the upper thumb, both at the same copy index.
            const auto& high = row.high;
            r->setTooltip (row.tooltip);
            r->setSliderStyle (styleOf (row.kind));
            r->setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
            r->setRange (field.lo, field.hi, 1.0);
            r->defaultMin = field.initial;
            r->defaultMax = high.initial;
            r->setMinAndMaxValues (field.read (model, index), high.read (model, index), juce::dontSendNotification);
            r->setLookAndFeel (&looks.slider);
            // Moving either thumb writes both ends, the lower first, so the end that did not move
            // is written again with its old value.
            r->onValueChange = [&p, &field, &high, r, index]
            {
                field.write (p, index, r->getMinValue());
                high.write (p, index, r->getMaxValue());
            };
            return range;
        }

        case ControlKind::list:
        case ControlKind::compactList:
        {
            auto combo = std::make_unique<ResettableComboBox>();
            auto* c = combo.get();
            c->setTooltip (row.tooltip);
            addItems (*c, row);
            c->defaultId = itemIdFor (field, field.initial);
            // Selecting without notification matters as much here as for sliders; the stored value
            // is converted to an item id, never used as one directly.
            c->setSelectedId (itemIdFor (field, field.read (model, index)), juce::dontSendNotification);

            if (row.kind == ControlKind::compactList)
                c->setLookAndFeel (&looks.compactList);

            c->onChange = [&p, &field, c, index] { field.write (p, index, valueOfItem (field, c->getSelectedId())); };
            return combo;
        }

        case ControlKind::toggle:
        {
            auto toggle = std::make_unique<ResettableToggleButton>();
            auto* t = toggle.get();
            const bool on = field.read (model, index) != 0.0;
            // A row with captionForState gets a text that follows the state; otherwise the fixed
            // caption stays for good.
            t->setButtonText (row.captionForState != nullptr ? row.captionForState (on) : row.captionText);
            t->setTooltip (row.tooltip);
            t->defaultState = field.initial != 0.0;
            t->setToggleState (on, juce::dontSendNotification);
            t->onClick = [&p, &field, t, index, captionFor = row.captionForState]
            {
                const bool isOn = t->getToggleState();

                if (captionFor != nullptr)
                    t->setButtonText (captionFor (isOn));   // at once, before the model changes

                field.write (p, index, isOn ? 1.0 : 0.0);
            };
            return toggle;
        }

        // These kinds are expected to have left through the slider branch above. A new kind needs
        // a branch of its own, because the null returned below would be dereferenced by addTo,
        // layOut and refresh.
        case ControlKind::knob:
        case ControlKind::slider:
        case ControlKind::verticalSlider:   break;
    }

    jassertfalse;
    return {};
}

// The order of adding is the order of the children, with later ones in front. Stage rows are added
// stage by stage and not row by row: rows A and B give A0, B0, A1, B1. Each stage row therefore
// needs a copy for every stage.
void FieldControls::addTo (juce::Component& parent)
{
    const auto isStage = [] (const ControlRow& row) { return row.panel == EditorPanel::stages; };

    for (size_t r = 0; r < rows.size(); ++r)
        if (! isStage (rows[r]))
            for (auto& control : controls[r])
                parent.addAndMakeVisible (*control);

    for (int s = 0; s < stageCountMax; ++s)
        for (size_t r = 0; r < rows.size(); ++r)
            if (isStage (rows[r]))
                parent.addAndMakeVisible (control (r, s));
}

// Bounds depend on the rows alone, not on the parent's size, so calling this again gives the same
// layout.
void FieldControls::layOut()
{
    for (size_t r = 0; r < rows.size(); ++r)
        for (size_t i = 0; i < controls[r].size(); ++i)
            controls[r][i]->setBounds (rows[r].boxOf ((int) i));
}

// Brings each control to the model's value. The static casts rely on make having built the
// matching type for the row's kind, so both methods must sort the kinds in the same way.
void FieldControls::refresh (const PatternModel& model, QuietUpdates& updates)
{
    for (size_t r = 0; r < rows.size(); ++r)
    {
        const auto& row = rows[r];

        for (int i = 0; i < (int) controls[r].size(); ++i)
        {
            auto& c = control (r, i);
            const double value = row.field.read (model, i);

            if (row.isSlider())
                updates.show (static_cast<juce::Slider&> (c), value);
            else if (row.kind == ControlKind::rangeSlider)
                updates.showRange (static_cast<juce::Slider&> (c), value, row.high.read (model, i));
            else if (row.isList())
                updates.show (static_cast<juce::ComboBox&> (c), itemIdFor (row.field, value));
            else
            {
                auto& button = static_cast<juce::Button&> (c);
                updates.show (button, value != 0.0);

                // The text is compared separately from the state, since a click may already have
                // changed both the state and the caption.
                if (row.captionForState != nullptr)
                    updates.showText (button, row.captionForState (value != 0.0));
            }
        }
    }
}

// A control is enabled when the field's own rule and the row's rule both agree, and a rule that is
// not set counts as agreement. Rows with neither are skipped, which leaves their enabled state
// alone.
void FieldControls::refreshEditable (const PatternModel& model, QuietUpdates& updates)
{
    for (size_t r = 0; r < rows.size(); ++r)
    {
        const auto& row = rows[r];

        if (! row.field.editable && row.editableRule == nullptr)
            continue;

        for (int i = 0; i < (int) controls[r].size(); ++i)
            updates.showEnabled (control (r, i), (! row.field.editable || row.field.editable (model, i))
                                                     && (row.editableRule == nullptr || row.editableRule (model, i)));
    }
}

// Only the font is set here; the text takes whatever colour the caller has set on the graphics
// context.
void FieldControls::paintLabels (juce::Graphics& g, TextLayoutCache& text, const juce::Font& label, const juce::Font& stageLabel) const
{
    for (const auto& row : rows)
    {
        // An empty label means that nothing is drawn. The pointer is read without a check, so it
        // must not be null.
        if (*row.label == 0)
            continue;

        g.setFont (row.panel == EditorPanel::stages ? stageLabel : label);

        for (int i = 0; i < row.field.copies; ++i)
            text.drawText (g, row.label, row.labelAreaOf (i).toFloat(), juce::Justification::centred);
    }
}

// Finds the row by the address of the field's declaration, not by its content. Callers must pass
// the very object the table was built from; an equal copy would match nothing.
size_t FieldControls::rowOf (const void* declaration) const
{
    for (size_t r = 0; r < rows.size(); ++r)
        if (rows[r].field.declaration == declaration)
            return r;

    jassertfalse;   // a field without a control
    return 0;
}
} // namespace quorva

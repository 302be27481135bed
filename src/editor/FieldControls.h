#pragma once

#include "ControlRow.h"
#include "QuietUpdates.h"
#include "controls/TextLayoutCache.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <memory>

namespace quorva
{
/** The look-and-feels the controls of a table use, owned by the editor. */
struct ControlLooks
{
    juce::LookAndFeel& knob;
    juce::LookAndFeel& slider;
    juce::LookAndFeel& compactList;
};

/** The copies of one row's control, addressed by stage or step. */
template <typename Control>
struct ControlCopies
{
    std::array<Control*, stageCountMax> copies {};
    Control& operator[] (size_t index) const noexcept   { return *copies[index]; }
};

/** The controls of a control table: made, configured and bound to their fields from the rows,
    then laid out, refreshed from the model and labelled by them. */
class FieldControls
{
public:
    FieldControls (ControlTable rows, StageSequencerAudioProcessor& processor, ControlLooks looks);
    ~FieldControls();

    const ControlTable& getRows() const noexcept                { return rows; }
    juce::Component& control (size_t row, int index = 0) const  { return *controls[row][(size_t) index]; }

    /** The control of a field (a per-stage field named by its StageField), for stage or step `index`. */
    template <typename Control = juce::Component, typename Field>
    Control& of (const Field& field, int index = 0) const
    {
        return dynamic_cast<Control&> (control (rowOf (declarationOf (field)), index));
    }

    template <typename Control, typename Field>
    ControlCopies<Control> copiesOf (const Field& field) const
    {
        ControlCopies<Control> result;
        for (int i = 0; i < stageCountMax; ++i)
            result.copies[(size_t) i] = &of<Control> (field, i);
        return result;
    }

    /** Adds the controls to `parent`: the single ones, the per-step ones, then each stage's. */
    void addTo (juce::Component& parent);
    void layOut();
    void refresh (const PatternModel& model, QuietUpdates& updates);
    void refreshEditable (const PatternModel& model, QuietUpdates& updates);
    void paintLabels (juce::Graphics& g, TextLayoutCache& text, const juce::Font& label, const juce::Font& stageLabel) const;

private:
    template <typename Field>
    static const void* declarationOf (const Field& field)
    {
        if constexpr (std::is_same_v<Field, StageField>)
            return stageValue (field).declaration;
        else
            return &field;
    }

    size_t rowOf (const void* declaration) const;
    std::unique_ptr<juce::Component> make (const ControlRow& row, int index);

    ControlTable rows;
    StageSequencerAudioProcessor& processor;
    ControlLooks looks;
    std::vector<std::vector<std::unique_ptr<juce::Component>>> controls;   // by row, then by copy
};
} // namespace quorva

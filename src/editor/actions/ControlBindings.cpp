#include "../StageSequencerAudioProcessorEditor.h"

namespace quorva
{
namespace
{
    /** Model types of setGlobalValue. */
    enum GlobalType { directionType, rateType, lengthType, accentAmountType, accentModeType, scaleOnType, rootType,
                      scaleType, pitchRangeLowType, pitchRangeHighType, transposeLengthType, transposeRateType };

    /** Model types of setStageValue and setStageToggle. */
    enum StageValueType { pitchType, pulsesType, probabilityType, gateType, ratchetType, velocityType, conditionType,
                          accAmountType, accCyclesType };
    enum StageToggleType { onToggle, accentToggle, tieToggle, slideToggle, skipToggle };

    /** Combo boxes number their items from 1; the model counts from 0. */
    double choiceOf (const juce::ComboBox& combo) noexcept     { return combo.getSelectedId() - 1; }
}

void StageSequencerAudioProcessorEditor::bindGlobalControls()
{
    auto& p = processor;

    directionCombo.onChange = [this, &p] { p.setGlobalValue (directionType, choiceOf (directionCombo)); };
    rateCombo.onChange = [this, &p] { p.setGlobalValue (rateType, choiceOf (rateCombo)); };
    lengthSlider.onValueChange = [this, &p] { p.setGlobalValue (lengthType, lengthSlider.getValue()); };
    accentAmountSlider.onValueChange = [this, &p] { p.setGlobalValue (accentAmountType, accentAmountSlider.getValue()); };
    accentModeCombo.onChange = [this, &p] { p.setGlobalValue (accentModeType, choiceOf (accentModeCombo)); };
    scaleOnToggle.onClick = [this, &p] { p.setGlobalValue (scaleOnType, scaleOnToggle.getToggleState() ? 1.0 : 0.0); };
    rootCombo.onChange = [this, &p] { p.setGlobalValue (rootType, choiceOf (rootCombo)); };
    scaleCombo.onChange = [this, &p] { p.setGlobalValue (scaleType, choiceOf (scaleCombo)); };

    pitchRangeSlider.onValueChange = [this, &p]
    {
        p.setGlobalValue (pitchRangeLowType, pitchRangeSlider.getMinValue());
        p.setGlobalValue (pitchRangeHighType, pitchRangeSlider.getMaxValue());
    };

    transposeLengthSlider.onValueChange = [this, &p] { p.setGlobalValue (transposeLengthType, transposeLengthSlider.getValue()); };
    transposeRateCombo.onChange = [this, &p] { p.setGlobalValue (transposeRateType, choiceOf (transposeRateCombo)); };

    randomButton.onClick = [&p] { p.randomizePitches(); };
    mutateButton.onClick = [&p] { p.mutatePattern(); };
    resetAllButton.onClick = [&p] { p.resetAll(); };
}

void StageSequencerAudioProcessorEditor::bindTransposeKnob (int k)
{
    auto& knob = transposeKnobs[(size_t) k];
    knob.onValueChange = [this, k, &knob] { processor.setTransposeStep (k, (int) knob.getValue()); };
}

void StageSequencerAudioProcessorEditor::bindStageControls (int s)
{
    const auto i = (size_t) s;

    auto bindValue = [this, s] (juce::Slider& slider, int type, double divisor)
    {
        slider.onValueChange = [this, s, type, divisor, &slider] { processor.setStageValue (s, type, slider.getValue() / divisor); };
    };

    bindValue (pitchSliders[i], pitchType, 1.0);
    bindValue (pulsesKnobs[i], pulsesType, 1.0);
    bindValue (probabilityKnobs[i], probabilityType, 100.0);
    bindValue (gateKnobs[i], gateType, 100.0);
    bindValue (ratchetKnobs[i], ratchetType, 1.0);
    bindValue (velocityKnobs[i], velocityType, 1.0);
    bindValue (accentAmountKnobs[i], accAmountType, 1.0);
    bindValue (accentCycleKnobs[i], accCyclesType, 1.0);

    auto& condition = conditionCombos[i];
    condition.onChange = [this, s, &condition] { processor.setStageValue (s, conditionType, choiceOf (condition)); };

    auto& onOff = stageOnToggles[i];
    onOff.onClick = [this, s, &onOff]
    {
        const bool on = onOff.getToggleState();
        onOff.setButtonText (on ? "ON" : "OFF");
        processor.setStageToggle (s, onToggle, on);
    };

    auto bindToggle = [this, s] (ResettableToggleButton& toggle, int type)
    {
        toggle.onClick = [this, s, type, &toggle] { processor.setStageToggle (s, type, toggle.getToggleState()); };
    };

    bindToggle (accentToggles[i], accentToggle);
    bindToggle (tieToggles[i], tieToggle);
    bindToggle (slideToggles[i], slideToggle);
    bindToggle (skipToggles[i], skipToggle);
}
} // namespace quorva

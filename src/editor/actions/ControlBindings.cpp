#include "../StageSequencerAudioProcessorEditor.h"

namespace quorva
{
namespace
{
    /** Combo boxes number their items from 1; the model counts from 0. */
    double choiceOf (const juce::ComboBox& combo) noexcept     { return combo.getSelectedId() - 1; }
}

void StageSequencerAudioProcessorEditor::bindGlobalControls()
{
    auto& p = processor;

    directionCombo.onChange = [this, &p] { p.setGlobalValue (GlobalValueType::direction, choiceOf (directionCombo)); };
    rateCombo.onChange = [this, &p] { p.setGlobalValue (GlobalValueType::rate, choiceOf (rateCombo)); };
    lengthSlider.onValueChange = [this, &p] { p.setGlobalValue (GlobalValueType::mainLength, lengthSlider.getValue()); };
    accentAmountSlider.onValueChange = [this, &p] { p.setGlobalValue (GlobalValueType::accentAmount, accentAmountSlider.getValue()); };
    accentModeCombo.onChange = [this, &p] { p.setGlobalValue (GlobalValueType::accumulatorMode, choiceOf (accentModeCombo)); };
    scaleOnToggle.onClick = [this, &p] { p.setGlobalValue (GlobalValueType::scaleQuantize, scaleOnToggle.getToggleState() ? 1.0 : 0.0); };
    rootCombo.onChange = [this, &p] { p.setGlobalValue (GlobalValueType::scaleRoot, choiceOf (rootCombo)); };
    scaleCombo.onChange = [this, &p] { p.setGlobalValue (GlobalValueType::scaleType, choiceOf (scaleCombo)); };

    pitchRangeSlider.onValueChange = [this, &p]
    {
        p.setGlobalValue (GlobalValueType::pitchRangeLow, pitchRangeSlider.getMinValue());
        p.setGlobalValue (GlobalValueType::pitchRangeHigh, pitchRangeSlider.getMaxValue());
    };

    transposeLengthSlider.onValueChange = [this, &p] { p.setGlobalValue (GlobalValueType::transposeLength, transposeLengthSlider.getValue()); };
    transposeRateCombo.onChange = [this, &p] { p.setGlobalValue (GlobalValueType::transposeRate, choiceOf (transposeRateCombo)); };

    swingSlider.onValueChange = [this, &p] { p.setGlobalValue (GlobalValueType::swing, swingSlider.getValue()); };
    humanizeSlider.onValueChange = [this, &p] { p.setGlobalValue (GlobalValueType::humanize, humanizeSlider.getValue()); };
    outputChannelCombo.onChange = [this, &p] { p.setGlobalValue (GlobalValueType::outputChannel, outputChannelCombo.getSelectedId()); };

    randomButton.onClick = [&p] { p.performEdit ("RANDOM", [&p] { p.randomizePitches(); }); };
    mutateButton.onClick = [&p] { p.performEdit ("MUTATE", [&p] { p.mutatePattern(); }); };
    resetAllButton.onClick = [&p] { p.performEdit ("RESET ALL", [&p] { p.resetAll(); }); };
}

void StageSequencerAudioProcessorEditor::bindPlayPanel()
{
    auto& p = processor;

    clockCombo.onChange = [this, &p] { p.setGlobalValue (GlobalValueType::clock, choiceOf (clockCombo)); };
    runButton.onClick = [this, &p]
    {
        const bool on = runButton.getToggleState();
        runButton.setButtonText (runButtonText (on));
        p.setGlobalValue (GlobalValueType::run, on ? 1.0 : 0.0);
    };
    ownTempoSlider.onValueChange = [this, &p] { p.setGlobalValue (GlobalValueType::ownTempo, ownTempoSlider.getValue()); };
    latchToggle.onClick = [this, &p] { p.setGlobalValue (GlobalValueType::latch, latchToggle.getToggleState() ? 1.0 : 0.0); };
    keysCombo.onChange = [this, &p] { p.setGlobalValue (GlobalValueType::keys, choiceOf (keysCombo)); };
    keyChannelCombo.onChange = [this, &p] { p.setGlobalValue (GlobalValueType::keyChannel, choiceOf (keyChannelCombo)); };
    referenceKeySlider.onValueChange = [this, &p] { p.setGlobalValue (GlobalValueType::referenceKey, referenceKeySlider.getValue()); };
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

    bindValue (pitchSliders[i], StageValueType::pitch, 1.0);
    bindValue (pulsesKnobs[i], StageValueType::pulses, 1.0);
    bindValue (probabilityKnobs[i], StageValueType::probability, 100.0);
    bindValue (gateKnobs[i], StageValueType::gate, 100.0);
    bindValue (ratchetKnobs[i], StageValueType::ratchet, 1.0);
    bindValue (velocityKnobs[i], StageValueType::velocity, 1.0);
    bindValue (accentAmountKnobs[i], StageValueType::accAmount, 1.0);
    bindValue (accentCycleKnobs[i], StageValueType::accCycles, 1.0);

    auto& condition = conditionCombos[i];
    condition.onChange = [this, s, &condition] { processor.setStageValue (s, StageValueType::condition, choiceOf (condition)); };

    auto& onOff = stageOnToggles[i];
    onOff.onClick = [this, s, &onOff]
    {
        const bool on = onOff.getToggleState();
        onOff.setButtonText (on ? "ON" : "OFF");
        processor.setStageToggle (s, StageToggleType::on, on);
    };

    auto bindToggle = [this, s] (ResettableToggleButton& toggle, int type)
    {
        toggle.onClick = [this, s, type, &toggle] { processor.setStageToggle (s, type, toggle.getToggleState()); };
    };

    bindToggle (accentToggles[i], StageToggleType::accent);
    bindToggle (tieToggles[i], StageToggleType::tie);
    bindToggle (slideToggles[i], StageToggleType::slide);
    bindToggle (skipToggles[i], StageToggleType::skip);
}
} // namespace quorva

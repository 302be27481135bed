#include "StageSequencerAudioProcessorEditor.h"

#include "EditorLayout.h"
#include "../state/GlobalFields.h"

namespace quorva
{
namespace
{
    const juce::Colour playingThumb { 0xffd2faff };
    const juce::Colour thumb { 0xff46bee6 };
    constexpr float playingChainStepAlpha = 1.0f, chainStepAlpha = 0.78f;

    /** Model fractions shown as whole percent. */
    double percent (float fraction) noexcept    { return std::round (fraction * 100.0); }
}

void StageSequencerAudioProcessorEditor::timerCallback()
{
    const auto revision = (int) processor.getModelRevision();

    if (revision != lastSeenRevision)
    {
        refreshControlsFromModel();
        lastSeenRevision = revision;
    }

    const auto previous = display;
    display = readPlaybackDisplay();
    refreshEnabledStates();
    refreshUndoButtons();
    repaintChangedDisplay (previous);
}

void StageSequencerAudioProcessorEditor::refreshControlsFromModel()
{
    const auto& m = processor.getModel();

    for (int s = 0; s < stageCountMax; ++s)
    {
        const auto i = (size_t) s;
        show (pitchSliders[i], m.pitch[s]);
        show (pulsesKnobs[i], m.pulses[s]);
        show (probabilityKnobs[i], percent (m.probability[s]));
        show (gateKnobs[i], percent (m.gate[s]));
        show (ratchetKnobs[i], m.ratchet[s]);
        show (velocityKnobs[i], m.velocity[s]);

        const bool on = m.on[s];
        show (stageOnToggles[i], on);
        showText (stageOnToggles[i], on ? "ON" : "OFF");
        show (skipToggles[i], m.skip[s]);
        show (accentToggles[i], m.accent[s]);
        show (tieToggles[i], m.tie[s]);
        show (slideToggles[i], m.slide[s]);
        show (conditionCombos[i], conditionItemForCode (m.condition[s]));
        show (accentAmountKnobs[i], m.accAmount[s]);
        show (accentCycleKnobs[i], m.accCycles[s]);
    }

    show (directionCombo, m.direction + 1);
    show (rateCombo, m.rate + 1);
    show (lengthSlider, m.mainLength);
    show (accentAmountSlider, m.accentAmount);
    show (accentModeCombo, m.accumulatorMode + 1);
    show (swingSlider, m.swing);
    show (humanizeSlider, m.humanize);
    show (outputChannelCombo, m.outputChannel);

    show (clockCombo, m.clockSource + 1);
    show (runButton, m.run);
    showText (runButton, runButtonText (m.run));
    show (ownTempoSlider, m.ownTempo);
    show (latchToggle, m.latch);
    show (keysCombo, m.keyMode + 1);
    show (keyChannelCombo, m.keyChannel + 1);
    show (referenceKeySlider, m.referenceKey);

    for (int k = 0; k < stageCountMax; ++k)
        show (transposeKnobs[(size_t) k], m.transposeSteps[k]);

    show (transposeLengthSlider, m.transposeLength);
    show (transposeRateCombo, m.transposeRate + 1);

    show (scaleOnToggle, m.scaleQuantize);
    show (rootCombo, m.scaleRoot + 1);
    show (scaleCombo, m.scaleType + 1);

    if (pitchRangeSlider.getMinValue() != m.pitchRangeLow || pitchRangeSlider.getMaxValue() != m.pitchRangeHigh)
    {
        // Both ends at once: an end set alone is held back by the other end's old value.
        pitchRangeSlider.setMinAndMaxValues (m.pitchRangeLow, m.pitchRangeHigh, juce::dontSendNotification);
        coverControl (pitchRangeSlider);
    }

    const auto filledSlots = processor.getMemoryMask();

    for (int slot = 0; slot < numMemorySlots; ++slot)
    {
        auto& button = memoryButtons[(size_t) slot];
        const bool filled = (filledSlots & (1u << slot)) != 0;
        showText (button, "M" + juce::String (slot + 1) + (filled ? " *" : ""));
        show (button, slot == selectedMemorySlot);
    }

    show (chainToggle, m.memoryChainEnabled);

    for (int i = 0; i < stageCountMax; ++i)
    {
        show (chainStepCombos[(size_t) i], chainItemForSlot (m.chainSlot[i]));
        show (chainRepeatKnobs[(size_t) i], juce::jlimit (1, 8, (int) m.chainRepeats[i]));
    }
}

void StageSequencerAudioProcessorEditor::refreshEnabledStates()
{
    const auto& m = processor.getModel();
    const int length = display.mainLength;

    for (int s = 0; s < stageCountMax; ++s)
    {
        const auto i = (size_t) s;
        const bool editable = s < length;

        for (juce::Component* c : { (juce::Component*) &pitchSliders[i], (juce::Component*) &pulsesKnobs[i],
                                    (juce::Component*) &probabilityKnobs[i], (juce::Component*) &gateKnobs[i],
                                    (juce::Component*) &ratchetKnobs[i], (juce::Component*) &velocityKnobs[i],
                                    (juce::Component*) &stageOnToggles[i], (juce::Component*) &skipToggles[i],
                                    (juce::Component*) &accentToggles[i], (juce::Component*) &tieToggles[i],
                                    (juce::Component*) &slideToggles[i], (juce::Component*) &conditionCombos[i],
                                    (juce::Component*) &accentAmountKnobs[i], (juce::Component*) &accentCycleKnobs[i] })
            showEnabled (*c, editable);

        showThumbColour (pitchSliders[i], s == display.playingStage && editable ? playingThumb : thumb);
    }

    const int transposeLength = m.transposeLength;

    for (int k = 0; k < stageCountMax; ++k)
        showEnabled (transposeKnobs[(size_t) k], transposeLength > k);

    showEnabled (rootCombo, m.scaleQuantize);
    showEnabled (scaleCombo, m.scaleQuantize);

    // The own tempo acts only with Clock "Own", the key settings only with Keys on. PLAY/STOP and
    // LATCH stay switchable (a disabled switch would look the same, yet ignore clicks): they act
    // once the clock and key modes use them.
    const bool keysOn = m.keyMode != keysOff;
    showEnabled (ownTempoSlider, m.clockSource == clockOwn);
    showEnabled (keyChannelCombo, keysOn);
    showEnabled (referenceKeySlider, keysOn);

    const bool chainOn = m.memoryChainEnabled;
    const int chainStep = processor.getPlaybackState().chainPlayingStep;

    for (int i = 0; i < stageCountMax; ++i)
    {
        const auto index = (size_t) i;
        const float alpha = chainOn && i == chainStep ? playingChainStepAlpha : chainStepAlpha;
        showEnabled (chainStepCombos[index], chainOn);
        showEnabled (chainRepeatKnobs[index], chainOn && m.chainSlot[i] >= 1);
        showAlpha (chainStepCombos[index], alpha);
        showAlpha (chainRepeatKnobs[index], alpha);
    }
}

PlaybackDisplay StageSequencerAudioProcessorEditor::readPlaybackDisplay() const
{
    const auto& m = processor.getModel();
    const auto& playback = processor.getPlaybackState();

    PlaybackDisplay d;
    d.mainLength = juce::jlimit (1, stageCountMax, (int) m.mainLength);
    d.playingStage = playback.playingStage;
    d.transposeLength = juce::jlimit (1, stageCountMax, (int) m.transposeLength);
    d.transposeStep = playback.playingTransposeStep;
    d.chainEnabled = m.memoryChainEnabled;
    d.chainStep = playback.chainPlayingStep;
    d.chainRepeatCount = playback.chainRepeatCount;

    if (juce::isPositiveAndBelow (d.chainStep, stageCountMax))
        d.chainRepeatsOfStep = juce::jlimit (1, 8, (int) m.chainRepeats[d.chainStep]);

    if (juce::isPositiveAndBelow (d.playingStage, stageCountMax))
    {
        const auto& slider = pitchSliders[(size_t) d.playingStage];
        const auto bounds = slider.getBounds();
        d.glowCentre = { (float) (bounds.getX() + bounds.getWidth() / 2),
                         (float) bounds.getY() + slider.getPositionOfValue (slider.getValue()) };
    }

    return d;
}

/** Repaints only the cells and the glow that changed since the last tick; a change of the
    pattern length changes the cached stage columns, so it repaints everything. */
void StageSequencerAudioProcessorEditor::repaintChangedDisplay (const PlaybackDisplay& previous)
{
    if (previous.mainLength != display.mainLength)
    {
        repaint();
        return;
    }

    for (int k = 0; k < stageCountMax; ++k)
        if (previous.transposeCellLit (k) != display.transposeCellLit (k)
            || (k < previous.transposeLength) != (k < display.transposeLength))
            repaintDesignArea (layout::transposeCell (k));

    for (int i = 0; i < stageCountMax; ++i)
    {
        const bool lit = display.chainCellLit (i);

        if (lit != previous.chainCellLit (i)
            || (lit && (previous.chainRepeatCount != display.chainRepeatCount
                        || previous.chainRepeatsOfStep != display.chainRepeatsOfStep)))
            repaintDesignArea (layout::chainCell (i));
    }

    if (previous.showsGlow() != display.showsGlow() || previous.playingStage != display.playingStage
        || previous.glowCentre != display.glowCentre)
    {
        if (previous.showsGlow())
            repaintDesignArea (previous.glowArea().getSmallestIntegerContainer());

        if (display.showsGlow())
            repaintDesignArea (display.glowArea().getSmallestIntegerContainer());
    }
}

//============================================================================== quiet control updates
// Each sets a control without notification only when its state differs, and then repaints the
// control's whole window area: the toolkit rounds a scaled child's repaint area to whole pixels
// and would leave the antialiased pixels at its edges as they were.
void StageSequencerAudioProcessorEditor::show (juce::Slider& slider, double value)
{
    if (slider.getValue() != value)
    {
        slider.setValue (value, juce::dontSendNotification);
        coverControl (slider);
    }
}

void StageSequencerAudioProcessorEditor::show (juce::ComboBox& combo, int itemId)
{
    if (combo.getSelectedId() != itemId)
    {
        combo.setSelectedId (itemId, juce::dontSendNotification);
        coverControl (combo);
    }
}

void StageSequencerAudioProcessorEditor::show (juce::Button& button, bool on)
{
    if (button.getToggleState() != on)
    {
        button.setToggleState (on, juce::dontSendNotification);
        coverControl (button);
    }
}

void StageSequencerAudioProcessorEditor::showText (juce::Button& button, const juce::String& text)
{
    if (button.getButtonText() != text)
    {
        button.setButtonText (text);
        coverControl (button);
    }
}

void StageSequencerAudioProcessorEditor::showEnabled (juce::Component& control, bool enabled)
{
    if (control.isEnabled() != enabled)
    {
        control.setEnabled (enabled);
        coverControl (control);
    }
}

void StageSequencerAudioProcessorEditor::showAlpha (juce::Component& control, float alpha)
{
    if (std::abs (control.getAlpha() - alpha) > 0.5f / 255.0f)   // the toolkit keeps alpha as a byte
    {
        control.setAlpha (alpha);
        coverControl (control);
    }
}

void StageSequencerAudioProcessorEditor::showThumbColour (juce::Slider& slider, juce::Colour colour)
{
    if (slider.findColour (juce::Slider::thumbColourId) != colour)
    {
        slider.setColour (juce::Slider::thumbColourId, colour);
        coverControl (slider);
    }
}

void StageSequencerAudioProcessorEditor::coverControl (juce::Component& control)
{
    repaintDesignArea (control.getBounds());
}

void StageSequencerAudioProcessorEditor::repaintDesignArea (juce::Rectangle<int> designArea)
{
    const float s = layout::scaleForSize (getWidth(), getHeight());
    repaint (layout::toWindow (designArea.toFloat().expanded (2.0f), s));
}
} // namespace quorva

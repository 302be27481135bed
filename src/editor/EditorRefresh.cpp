/*
 * Keeps the editor in step with the processor from a timer. Each tick reloads the control values
 * if the model's revision has moved, takes a new snapshot of the playback state, updates enabled
 * states and highlights, and repaints only what differs from the previous snapshot. The order
 * matters, because the snapshot reads slider positions that the reload may just have changed, and
 * the enabled states read the snapshot.
 */
#include "StageSequencerAudioProcessorEditor.h"

#include "EditorLayout.h"

namespace quorva
{
namespace
{
    const juce::Colour playingThumb { 0xffd2faff };
    const juce::Colour thumb { 0xff46bee6 };
    constexpr float playingChainStepAlpha = 1.0f, chainStepAlpha = 0.78f;
}

void StageSequencerAudioProcessorEditor::timerCallback()
{
    // Read before the refresh, so a change arriving during it still differs from the remembered
    // revision and is picked up on the next tick.
    const auto revision = (int) processor.getModelRevision();

    if (revision != lastSeenRevision)
    {
        refreshControlsFromModel();
        lastSeenRevision = revision;
    }

    // The old snapshot is needed to repaint the places where something was lit and no longer is.
    const auto previous = display;
    display = readPlaybackDisplay();
    refreshEnabledStates();
    repaintChangedDisplay (previous);
}

void StageSequencerAudioProcessorEditor::refreshControlsFromModel()
{
    const auto& m = processor.getModel();
    fieldControls.refresh (m, quietly);

    const auto filledSlots = processor.getMemoryMask();

    for (int slot = 0; slot < numMemorySlots; ++slot)
    {
        auto& button = memoryButtons[(size_t) slot];
        // One bit per slot, lowest first: a mask of 5 marks M1 and M3 with a star.
        const bool filled = (filledSlots & (1u << slot)) != 0;
        quietly.showText (button, "M" + juce::String (slot + 1) + (filled ? " *" : ""));
        quietly.show (button, slot == selectedMemorySlot);
    }

    quietly.show (chainToggle, m.memoryChainEnabled);

    for (int i = 0; i < stageCountMax; ++i)
    {
        quietly.show (chainStepCombos[(size_t) i], chainItemForSlot (m.chainSlot[i]));
        // Limits only what is shown; a stored 0 appears as 1 and the model keeps its value.
        quietly.show (chainRepeatKnobs[(size_t) i], juce::jlimit (1, 8, (int) m.chainRepeats[i]));
    }
}

void StageSequencerAudioProcessorEditor::refreshEnabledStates()
{
    const auto& m = processor.getModel();
    fieldControls.refreshEditable (m, quietly);

    for (int s = 0; s < stageCountMax; ++s)
        quietly.showThumbColour (pitchSliders[(size_t) s], s == display.playingStage && s < display.mainLength ? playingThumb : thumb);

    const bool chainOn = m.memoryChainEnabled;
    const int chainStep = processor.getPlaybackState().chainPlayingStep;

    for (int i = 0; i < stageCountMax; ++i)
    {
        const auto index = (size_t) i;
        const float alpha = chainOn && i == chainStep ? playingChainStepAlpha : chainStepAlpha;
        quietly.showEnabled (chainStepCombos[index], chainOn);
        // An empty chain step has nothing to repeat, so its knob needs a slot of 1 or more as well
        // as the chain being on.
        quietly.showEnabled (chainRepeatKnobs[index], chainOn && m.chainSlot[i] >= 1);
        quietly.showAlpha (chainStepCombos[index], alpha);
        quietly.showAlpha (chainRepeatKnobs[index], alpha);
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

    // The step is used as an array index, so a value such as -1 must be ruled out first.
    if (juce::isPositiveAndBelow (d.chainStep, stageCountMax))
        d.chainRepeatsOfStep = juce::jlimit (1, 8, (int) m.chainRepeats[d.chainStep]);

    if (juce::isPositiveAndBelow (d.playingStage, stageCountMax))
    {
        const auto& slider = pitchSliders[(size_t) d.playingStage];
        const auto bounds = slider.getBounds();
        // The slider reports the position relative to its own top edge, so its y is added to get
        // editor coordinates.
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
        // The repeat counter is compared only for a lit cell, so counting repaints one cell and
        // not the whole row.
        const bool lit = display.chainCellLit (i);

        if (lit != previous.chainCellLit (i)
            || (lit && (previous.chainRepeatCount != display.chainRepeatCount
                        || previous.chainRepeatsOfStep != display.chainRepeatsOfStep)))
            repaintDesignArea (layout::chainCell (i));
    }

    if (previous.showsGlow() != display.showsGlow() || previous.playingStage != display.playingStage
        || previous.glowCentre != display.glowCentre)
    {
        // Clears the glow at its old place before the new place is marked; when only the pitch
        // moves, both areas are needed.
        if (previous.showsGlow())
            repaintDesignArea (previous.glowArea().getSmallestIntegerContainer());

        if (display.showsGlow())
            repaintDesignArea (display.glowArea().getSmallestIntegerContainer());
    }
}

/** Repaints a control's whole window area: the toolkit rounds a scaled child's repaint area to whole
    pixels and would leave the antialiased pixels at its edges as they were. */
void StageSequencerAudioProcessorEditor::coverControl (juce::Component& control)
{
    repaintDesignArea (control.getBounds());
}

void StageSequencerAudioProcessorEditor::repaintDesignArea (juce::Rectangle<int> designArea)
{
    const float s = layout::scaleForSize (getWidth(), getHeight());
    // The margin is added in design units, before scaling. At scale 0.5 transpose cell 0 grows to
    // 181, 206, 80 by 54 and becomes the window area 90, 103, 41 by 27.
    repaint (layout::toWindow (designArea.toFloat().expanded (2.0f), s));
}
} // namespace quorva

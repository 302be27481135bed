/*
 * Words a pitch tip, adding the scale's note only when it differs, and gives a slider its tip.
 */
#include "PitchNotes.h"

#include "NoteNames.h"

namespace quorva
{
juce::String pitchTooltip (int note, int soundingNote)
{
    const juce::String tip (pitchTooltipText);

    if (soundingNote == note)
        return tip;

    return tip + "; SCALE ON plays it as " + noteNameWithNumber (soundingNote);
}

void showSliderTooltip (juce::Slider& slider, const juce::String& tip)
{
    if (slider.getTooltip() == tip)
        return;

    slider.setTooltip (tip);

    // Pointing at the value box asks that child label for its tip, not the slider.
    for (auto* part : slider.getChildren())
        if (auto* label = dynamic_cast<juce::Label*> (part))
            label->setTooltip (tip);
}
} // namespace quorva

#include "PitchNotes.h"

namespace quorva
{
void showNoteNames (juce::Slider& slider)
{
    slider.textFromValueFunction = [] (double note) { return noteNameWithNumber (juce::roundToInt (note)); };
    slider.valueFromTextFunction = [&slider] (const juce::String& text)
    {
        return (double) noteFromText (text, juce::roundToInt (slider.getValue()));
    };
    slider.updateText();
}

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

    for (auto* part : slider.getChildren())
        if (auto* label = dynamic_cast<juce::Label*> (part))
            label->setTooltip (tip);
}
} // namespace quorva

#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace quorva
{
constexpr const char* pitchTooltipText = "Pitch - the stage's MIDI note (60 = C4)";

/** A stage pitch's tip: what the stage holds, and what sounds when the scale moves it there. */
juce::String pitchTooltip (int note, int soundingNote);

/** Gives the slider and its value box the tip, so that pointing at the value tells the same. */
void showSliderTooltip (juce::Slider& slider, const juce::String& tip);
} // namespace quorva

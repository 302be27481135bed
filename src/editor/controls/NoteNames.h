#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace quorva
{
/** A MIDI note as a musician reads it, with its number: "C4 (60)", middle C in octave 4. */
inline juce::String noteNameWithNumber (int note)
{
    return juce::MidiMessage::getMidiNoteName (note, true, true, 4) + " (" + juce::String (note) + ")";
}

/** The note a typed text names: a number ("62"), the shown form ("D4 (62)", whose number counts)
    or a name with its octave ("D4", "eb3", "F#-1"). Anything else gives `fallback`. The result is
    not limited to 0..127; the control that reads it clamps. */
inline int noteFromText (const juce::String& typed, int fallback)
{
    const auto text = typed.trim();
    const auto inParentheses = text.fromFirstOccurrenceOf ("(", false, false).upToFirstOccurrenceOf (")", false, false).trim();
    const auto isNumber = [] (const juce::String& s)
    {
        return s.isNotEmpty() && s.trimCharactersAtStart ("-").containsOnly ("0123456789") && s.lastIndexOfChar ('-') <= 0
            && s != "-";
    };

    if (isNumber (inParentheses))
        return inParentheses.getIntValue();

    if (isNumber (text))
        return text.getIntValue();

    const auto letter = juce::CharacterFunctions::toUpperCase (text[0]);
    const auto letters = juce::String ("C D EF G A B");
    const int pitchClass = letter == ' ' ? -1 : letters.indexOfChar (letter);

    if (pitchClass < 0)
        return fallback;

    int accidental = 0;
    auto octave = text.substring (1);

    if (octave.startsWithChar ('#'))
        accidental = 1;
    else if (octave.startsWithChar ('b'))
        accidental = -1;

    if (accidental != 0)
        octave = octave.substring (1);

    if (! isNumber (octave.trim()))
        return fallback;

    return (octave.trim().getIntValue() + 1) * 12 + pitchClass + accidental;
}
} // namespace quorva

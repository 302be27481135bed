/*
 * Builds the table that the editor's field controls are made from. Each row ties one field, as an
 * `EditedField` that reads and writes it, to a control kind, a panel, a box in the design space
 * and a tooltip. Chained calls then add what that control needs on top: a label, a value box, a
 * caption, number-to-text functions or a rule for when it can be edited. The small functions
 * before the table are handed to rows as plain function pointers and keep no state. Single values
 * come from `globalValue`, repeated ones from `stageValue` and `stepValue`.
 */
#include "EditorControls.h"

#include "PlaybackDisplay.h"
#include "controls/NoteNames.h"
#include "controls/PitchNotes.h"

namespace quorva
{
namespace
{
    using Kind = ControlKind;
    using Panel = EditorPanel;

    // Keeps the ROOT and SCALE lists editable only while the scale is switched on. `editableWhen`
    // takes a plain function pointer, so the rule must keep this exact signature and cannot
    // capture anything. The index is left unnamed because both fields are single values and have
    // no stage or step.
    bool scaleOn (const PatternModel& m, int)              { return m.scaleQuantize; }
    // Used by the own tempo slider alone. The run and latch toggles carry no such rule, so
    // switching the clock source does not grey them out through their rows.
    bool ownClock (const PatternModel& m, int)             { return m.clockSource == clockOwn; }
    // Tests for anything other than off instead of listing the modes, so the key channel and the
    // reference key are editable both for transposing and for triggering, and a mode added later
    // would count as on too.
    bool keysOn (const PatternModel& m, int)               { return m.keyMode != keysOff; }
    // Steps count from 0 while the length counts from 1, hence the strict comparison: with a
    // length of 3, steps 0, 1 and 2 can be edited and step 3 onwards cannot. This is the one rule
    // here that uses its index, so the same row gives a different answer for each copy of the
    // knob.
    bool withinTransposeLength (const PatternModel& m, int step)   { return step < m.transposeLength; }
    // Goes to the `caption` overload that takes a function, so the stage switch changes its
    // wording with its state, unlike the fixed captions such as SKIP. Returning a bare pointer is
    // sound because string literals live as long as the program.
    const char* onOffText (bool on)                        { return on ? "ON" : "OFF"; }

    // Slider values are doubles but notes are whole numbers, so the value is rounded to the
    // nearest note before it is named: 60.0 and 59.9999 both give the text of note 60. The pitch
    // sliders and the reference key share it, always paired with `noteFromTyped`, since
    // `valueText` takes both directions together.
    juce::String noteText (double note)                    { return noteNameWithNumber (juce::roundToInt (note)); }
    // The way back from the value box to a number. The slider's present value goes along, rounded
    // to a whole note in the same way as in `noteText`, and the result becomes a double again
    // because that is what `valueText` expects of its second function.
    double noteFromTyped (const juce::String& text, double current)   { return noteFromText (text, juce::roundToInt (current)); }

    /** The rates by length within each kind (straight, triplet, dotted), rather than in host order. */
    const std::vector<int> rateDisplayOrder { 3, 0, 1, 2, -1, 4, 5, 6, 7, -1, 8, 9, 10, 11 };
}

// Every call builds a new table. The chained setters return a reference to the temporary row, and
// the finished row is copied into the vector, so a setter must change the row in place and return
// that same row. Rows keep bare pointers to their field's table entry and texts, which therefore
// have to outlive the table. Don't call this while another file's globals are being initialised:
// `rateDisplayOrder` is a vector filled at run time, and C++ does not fix the order of such
// initialisation between source files.
ControlTable editorControls()
{
    // Row order is creation order, so moving a row changes more than the reading. For repeated
    // controls only the first copy's box is given and must line up with the panel art: the
    // transpose knob spans 191 to 251 inside cell 0, which spans 183 to 259, and cells repeat
    // every 82 units. Entries of `itemOrder` are choice indices, so the rate list shows choice 3
    // first, then 0, 1, 2 and a separator, while the stored values stay the same. The pitch range
    // is one row with two fields, its upper end added by `highEnd`.
    return {
        //============================================================================== global
        ControlRow (Kind::list, globalValue (directionField), Panel::global, { 28, 97, 120, 25 },
                    "Direction - the order the stages play in (Walker steps at random to a neighbour or stays)")
            .labelled ("DIRECTION", { 28, 78, 120, 15 }),
        ControlRow (Kind::list, globalValue (rateField), Panel::global, { 158, 97, 85, 25 },
                    "Rate - the length of one clock pulse (T triplet, D dotted)")
            .labelled ("RATE", { 158, 78, 85, 15 }).itemOrder (rateDisplayOrder),
        ControlRow (Kind::slider, globalValue (mainLengthField), Panel::global, { 253, 95, 145, 30 },
                    "Length - how many stages the pattern plays (1-8)")
            .labelled ("LENGTH", { 253, 78, 145, 15 }).textBox (45, 22),
        ControlRow (Kind::slider, globalValue (accentAmountField), Panel::global, { 408, 95, 120, 30 },
                    "Accent + - velocity added to the notes of stages with ACC on")
            .labelled ("ACCENT +", { 408, 78, 120, 15 }).textBox (45, 22),
        ControlRow (Kind::list, globalValue (accumulatorModeField), Panel::global, { 253, 142, 145, 24 },
                    "Accumulator mode - ACC AMT counts in semitones (ACC ST) or in steps of the scale (ACC SCALE, with SCALE ON)")
            .labelled ("ACC MODE", { 253, 125, 145, 15 }),

        //============================================================================== scale and pitch range
        ControlRow (Kind::toggle, globalValue (scaleQuantizeField), Panel::scale, { 565, 96, 100, 28 },
                    "Scale quantize - every note moves to the nearest note of the scale; the root also transposes the pattern")
            .caption ("SCALE ON"),
        ControlRow (Kind::list, globalValue (scaleRootField), Panel::scale, { 677, 97, 70, 25 },
                    "Root of the scale - with SCALE ON it also transposes the pattern (C leaves it as it is)")
            .labelled ("ROOT", { 677, 78, 70, 15 }).editableWhen (scaleOn),
        ControlRow (Kind::list, globalValue (scaleTypeField), Panel::scale, { 755, 97, 229, 25 },
                    "Scale the notes are moved to while SCALE ON")
            .labelled ("SCALE", { 755, 78, 234, 15 }).editableWhen (scaleOn),
        ControlRow (Kind::rangeSlider, globalValue (pitchRangeLowField), Panel::pitchRange, { 1026, 78, 62, 88 },
                    "Pitch range - the lowest and highest pitch RANDOM and MUTATE choose; it does not limit what plays")
            .highEnd (globalValue (pitchRangeHighField)),

        //============================================================================== transpose sequencer
        ControlRow (Kind::compactList, globalValue (transposeRateField), Panel::transpose, { 939, 219, 75, 25 },
                    "Transpose rate - how long each transpose step lasts")
            .labelled ("RATE", { 939, 201, 75, 15 }),
        ControlRow (Kind::slider, globalValue (transposeLengthField), Panel::transpose, { 843, 217, 90, 30 },
                    "Transpose length - how many transpose steps are used (1-8)")
            .labelled ("LENGTH", { 848, 201, 80, 15 }).textBox (40, 22),

        //============================================================================== MOD lane
        ControlRow (Kind::toggle, globalValue (modOutField), Panel::mod, { 1037, 219, 62, 25 },
                    "MOD out - each stage's MOD value goes out as a controller change with its note")
            .caption ("MOD OUT"),
        ControlRow (Kind::slider, globalValue (modControllerField), Panel::mod, { 1105, 217, 68, 30 },
                    "MOD CC - the controller number the MOD values are sent on (74 is commonly the filter cutoff)")
            .labelled ("MOD CC", { 1105, 201, 68, 15 }).textBox (30, 22),
        ControlRow (Kind::toggle, globalValue (modGlideField), Panel::mod, { 1179, 219, 50, 25 },
                    "MOD glide - a stage with SLIDE on moves the controller smoothly to its value, like its pitch glide")
            .caption ("GLIDE"),

        //============================================================================== groove and output
        ControlRow (Kind::slider, globalValue (swingField), Panel::global, { 28, 141, 80, 26 },
                    "Swing - every second pulse starts later (50% plays straight)")
            .labelled ("SWING", { 28, 125, 80, 15 }).textBox (34, 22).suffix ("%"),
        ControlRow (Kind::slider, globalValue (humanizeField), Panel::global, { 112, 141, 74, 26 },
                    "Velocity humanize - each note's velocity moves at random by up to this much")
            .labelled ("HUMANIZE", { 112, 125, 74, 15 }).textBox (26, 22),
        ControlRow (Kind::compactList, globalValue (outputChannelField), Panel::global, { 190, 142, 53, 24 },
                    "MIDI channel of the notes the sequencer sends")
            .labelled ("MIDI CH", { 190, 125, 53, 15 }),

        //============================================================================== play: own clock and keys
        ControlRow (Kind::list, globalValue (clockSourceField), Panel::play, { 1254, 91, 110, 25 },
                    "Clock - follow the host's transport (Host) or run the sequencer's own clock (Own, started by PLAY)")
            .labelled ("CLOCK", { 1254, 76, 110, 15 }),
        ControlRow (Kind::toggle, globalValue (runField), Panel::play, { 1372, 91, 102, 25 },
                    "Run - starts and stops the own clock (Clock Own), lit while switched on; with Keys Trigger the keys start it")
            .caption (runButtonText),
        ControlRow (Kind::slider, globalValue (ownTempoField), Panel::play, { 1254, 134, 160, 28 },
                    "Own tempo in bpm - the own clock's tempo when the host gives none")
            .labelled ("OWN TEMPO", { 1254, 119, 160, 15 }).textBox (45, 22).editableWhen (ownClock),
        ControlRow (Kind::toggle, globalValue (latchField), Panel::play, { 1420, 137, 54, 22 },
                    "Latch - with Keys Trigger the pattern plays on after the keys are released, until PLAY or LATCH is switched off")
            .caption ("LATCH"),
        ControlRow (Kind::list, globalValue (keyModeField), Panel::play, { 1254, 179, 120, 25 },
                    "Keys - notes on the key channel transpose the pattern (Transpose) or also play it while held (Trigger)")
            .labelled ("KEYS", { 1254, 164, 120, 15 }),
        ControlRow (Kind::list, globalValue (keyChannelField), Panel::play, { 1382, 179, 92, 25 },
                    "Key channel - the MIDI channel the keys are read from (Omni: every channel)")
            .labelled ("KEY CH", { 1382, 164, 92, 15 }).editableWhen (keysOn),
        ControlRow (Kind::slider, globalValue (referenceKeyField), Panel::play, { 1254, 222, 220, 28 },
                    "Reference key - the key that leaves the pattern as it is; other keys transpose it by their distance")
            .labelled ("REF KEY", { 1254, 207, 220, 15 }).textBox (60, 22).valueText (noteText, noteFromTyped).editableWhen (keysOn),

        //============================================================================== transpose steps
        ControlRow (Kind::knob, stepValue (transposeStepField), Panel::transpose, { 191, 213, 60, 43 },
                    "Transpose step - semitones added to the pattern while this step plays")
            .textBox (52, 16).suffix (" st").componentId ("transposeKnob").editableWhen (withinTransposeLength),

        //============================================================================== each stage
        ControlRow (Kind::verticalSlider, stageValue (fieldPitch), Panel::stages, layout::pitchSlider (0),
                    pitchTooltipText)
            .labelled ("PITCH", { 18, 427, 176, 13 }).textBox (76, 16).valueText (noteText, noteFromTyped),
        ControlRow (Kind::knob, stageValue (fieldMod), Panel::stages, { 152, 478, 38, 52 },
                    "MOD - the controller value sent with the stage's note while MOD OUT is on (0-127)")
            .labelled ("MOD", { 146, 464, 48, 12 }).textBox (34, 16),
        ControlRow (Kind::knob, stageValue (fieldPulses), Panel::stages, { 30, 584, 70, 52 },
                    "Pulses - how many clock pulses the stage lasts")
            .labelled ("PULSES", { 18, 570, 88, 12 }).textBox (45, 16),
        ControlRow (Kind::knob, stageValue (fieldProbability), Panel::stages, { 112, 584, 70, 52 },
                    "Probability - the chance that the stage sounds each time it comes round")
            .labelled ("PROB", { 106, 570, 88, 12 }).textBox (55, 16).suffix ("%"),
        ControlRow (Kind::knob, stageValue (fieldGate), Panel::stages, { 30, 654, 70, 52 },
                    "Gate - note length as a share of the pulse (of each ratchet repeat)")
            .labelled ("GATE", { 18, 640, 88, 12 }).textBox (55, 16).suffix ("%"),
        ControlRow (Kind::knob, stageValue (fieldRatchet), Panel::stages, { 112, 654, 70, 52 },
                    "Ratchet - how many notes the stage plays in each pulse (1-4)")
            .labelled ("RATCHET", { 106, 640, 88, 12 }).textBox (45, 16),
        ControlRow (Kind::knob, stageValue (fieldVelocity), Panel::stages, { 30, 724, 70, 52 },
                    "Velocity of the stage's notes")
            .labelled ("VELOCITY", { 18, 710, 88, 12 }).textBox (50, 16),
        ControlRow (Kind::toggle, stageValue (fieldOn), Panel::stages, { 22, 855, 32, 22 },
                    "Stage ON/OFF - OFF is a silent/rest stage that keeps timing")
            .caption (onOffText),
        ControlRow (Kind::toggle, stageValue (fieldSkip), Panel::stages, { 158, 855, 32, 22 },
                    "Skip - the stage is left out of the pattern and takes no time")
            .caption ("SKIP"),
        ControlRow (Kind::toggle, stageValue (fieldAccent), Panel::stages, { 56, 855, 32, 22 },
                    "Accent - the stage's notes get the ACCENT + velocity on top")
            .caption ("ACC"),
        ControlRow (Kind::toggle, stageValue (fieldTie), Panel::stages, { 90, 855, 32, 22 },
                    "Tie - the previous note holds on through this stage")
            .caption ("TIE"),
        ControlRow (Kind::toggle, stageValue (fieldSlide), Panel::stages, { 124, 855, 32, 22 },
                    "Slide - the note glides in from the previous one by pitch bend (set the synth's bend range to 12)")
            .caption ("SLIDE"),
        ControlRow (Kind::compactList, stageValue (fieldCondition), Panel::stages, { 112, 738, 70, 24 },
                    "Condition - the pattern cycles the stage sounds in: A:B plays in cycle A of every B")
            .labelled ("CONDITION", { 106, 710, 88, 12 }),
        ControlRow (Kind::knob, stageValue (fieldAccAmount), Panel::stages, { 30, 794, 70, 52 },
                    "Accumulator amount - added to the pitch at each visit of the stage (semitones or scale steps, see ACC MODE)")
            .labelled ("ACC AMT", { 18, 780, 88, 12 }).textBox (42, 18),
        ControlRow (Kind::knob, stageValue (fieldAccCycles), Panel::stages, { 112, 794, 70, 52 },
                    "Accumulator cycles - after this many visits the stage's accumulator starts again from 0")
            .labelled ("ACC CYC", { 106, 780, 88, 12 }).textBox (42, 18),
    };
}
} // namespace quorva

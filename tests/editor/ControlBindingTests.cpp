/*
 * Drives an open editor from both sides and checks that the controls, the processor's model and
 * the host parameters agree. In one direction a test moves a control and reads the result from the
 * model and the parameter; in the other it changes a parameter or the model and reads the control
 * after tick(). Both depend on order: user edits must arrive without a tick, while outside changes
 * are expected on screen only after one. The helpers at the top turn a parameter's plain value
 * into the number its control displays, so one loop can compare sliders, lists and buttons alike.
 */
#include "EditorFixture.h"

#include <set>

namespace quorva::test
{
namespace
{
    /** Counts the change gestures the processor reports to its host. */
    struct GestureCounter : juce::AudioProcessorListener
    {
        // These two overrides are empty because the JUCE listener declares them pure virtual. A
        // gesture is reported as a begin and an end, so counting the begins counts each gesture
        // once.
        void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
        void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int) override   { ++gestures; }

        int gestures = 0;
    };

    // The synchronous notification runs the control's callback before this returns, so a test can
    // read the model on its next line without pumping messages.
    void setSlider (juce::Slider& slider, double value)     { slider.setValue (value, juce::sendNotificationSync); }
    // Takes an item id, not an index. Ids start at 1, since JUCE uses 0 for "nothing selected", so
    // the fifth choice is id 5 and arrives in the model as 4.
    void choose (juce::ComboBox& combo, int itemId)         { combo.setSelectedId (itemId, juce::sendNotificationSync); }

    enum class Shows { value, lowEnd, highEnd };

    /** A control of the editor and the host parameter whose value it shows. */
    struct ShownParameter
    {
        // Not owned: the pointer is valid only while the editor that holds the control is open.
        const juce::Component* control;
        int parameter;
        int offset = 0;     // tells apart the values written to the same control of each stage
        Shows shows = Shows::value;
    };

    /** What a control shows: a slider's value or one of its ends, a combo box's item, a button's state. */
    double shownBy (const juce::Component& control, Shows shows)
    {
        // The ends exist only for a slider with two thumbs, so lowEnd and highEnd may be asked
        // only of a range slider; for lists and buttons `shows` is ignored.
        if (auto* slider = dynamic_cast<const juce::Slider*> (&control))
            return shows == Shows::lowEnd ? slider->getMinValue() : shows == Shows::highEnd ? slider->getMaxValue() : slider->getValue();

        if (auto* combo = dynamic_cast<const juce::ComboBox*> (&control))
            return combo->getSelectedId();

        // The cast is to a reference, so a control of another kind throws std::bad_cast and fails
        // the test instead of comparing as 0.
        return dynamic_cast<const juce::Button&> (control).getToggleState() ? 1.0 : 0.0;
    }

    /** Every control inside `parent` that shows a value: sliders, combo boxes and buttons that keep a state. */
    std::set<const juce::Component*> valueControlsIn (const juce::Component& parent)
    {
        std::set<const juce::Component*> found;

        for (auto* child : parent.getChildren())
        {
            // Needed for the last condition below: a plain button counts only if a click flips its
            // state, so push buttons such as RANDOM would not be expected to show a parameter.
            auto* button = dynamic_cast<juce::Button*> (child);

            // A control that counts is not searched further, which keeps the inner parts of
            // sliders and lists, such as their text boxes, out of the set. Anything else is
            // treated as a container and searched in turn.
            if (dynamic_cast<juce::Slider*> (child) != nullptr || dynamic_cast<juce::ComboBox*> (child) != nullptr
                || dynamic_cast<juce::ToggleButton*> (child) != nullptr || (button != nullptr && button->getClickingTogglesState()))
                found.insert (child);
            else
                found.merge (valueControlsIn (*child));
        }

        return found;
    }

    /** A legal value of the parameter other than its default, a different one for each offset as far
        as the range allows, on the grid its control shows (whole numbers, hundredths of fractions). */
    float valueAwayFromDefault (const ParameterDefinition& definition, int offset)
    {
        // Fractions move in hundredths because their controls show whole percents; a finer step
        // could be rounded away on screen and look like a wrong value.
        const float step = definition.kind == ParameterKind::floating ? 0.01f : 1.0f;
        // Counts both ends of the range: a switch from 0 to 1 has 2 points, a fraction from 0 to 1
        // has 101. The range must hold at least two points, or the modulo by points - 1 below
        // divides by zero.
        const int points = juce::roundToInt ((definition.maxValue - definition.minValue) / step) + 1;
        const int defaultPoint = juce::roundToInt ((definition.defaultValue - definition.minValue) / step);
        // The distance added to the default's point runs from 1 to points - 1, so the wrap cannot
        // land on the default again. For a range 1..8 with default 1, offset 0 gives 2, offset 6
        // gives 8 and offset 7 starts over at 2. A switch has only one other value, so there each
        // offset gives the same one.
        return definition.minValue + step * (float) ((defaultPoint + 1 + offset % (points - 1)) % points);
    }

    /** What the control of a parameter shows for a plain value: choices count items from 1, fractions show as percent. */
    double shownFor (const ParameterDefinition& definition, float plainValue)
    {
        // The rounding for fractions removes the float error that an exact comparison would trip
        // over: 0.29f times 100 is slightly below 29. Integers and switches are shown as they are
        // and leave through the return after the switch.
        switch (definition.kind)
        {
            case ParameterKind::choice:     return plainValue + 1.0;
            case ParameterKind::floating:   return std::round (plainValue * 100.0);
            case ParameterKind::integer:
            case ParameterKind::toggle:     break;
        }

        return plainValue;
    }
}

using ControlBindingTest = EditorTest;

// The cases run in order on one editor and later ones build on earlier ones: the resets undo a
// value set before them, and "stage back on" needs "stage off". Each action has to change the
// current value, because the loop also expects the model revision to rise. Inserting or moving a
// case can therefore break one further down.
TEST_F (ControlBindingTest, EachControlMakesItsCallAndReachesModelAndHostParameter)
{
    auto& e = *editor;
    const auto& m = model();
    namespace P = ParameterIndex;

    // One user action with two places to look for its result. `expected` is the plain value that
    // model and parameter share, not what the control shows.
    struct Case
    {
        const char* what;
        std::function<void()> userAction;
        std::function<double()> modelValue;
        // An index into the processor's parameter list, as parameterValue() reads it.
        int parameter;
        double expected;
    };

    // List cases mostly expect the item id minus 1, but the output channel's id is the channel
    // itself (10 gives 10), and the key channel's list starts with Omni, so id 11 gives channel
    // 10. Percent knobs are set in percent and stored as fractions: the gate knob set to 0 ends at
    // 0.05. "clock Own" comes before the tempo cases and "keys Trigger" before the key cases
    // because those settings enable the controls used next.
    const Case cases[] = {
        { "direction Walker", [&] { choose (e.directionCombo, 5); }, [&] { return m.direction.load(); }, P::direction, 4 },
        { "rate 1/4", [&] { choose (e.rateCombo, 4); }, [&] { return m.rate.load(); }, P::rate, 3 },
        { "rate 1/8", [&] { choose (e.rateCombo, 1); }, [&] { return m.rate.load(); }, P::rate, 0 },
        { "rate 1/32D", [&] { choose (e.rateCombo, 12); }, [&] { return m.rate.load(); }, P::rate, 11 },
        { "length", [&] { setSlider (e.lengthSlider, 5); }, [&] { return m.mainLength.load(); }, P::length, 5 },
        { "accent amount", [&] { setSlider (e.accentAmountSlider, 33); }, [&] { return m.accentAmount.load(); }, P::accentAmount, 33 },
        { "accumulator mode", [&] { choose (e.accentModeCombo, 2); }, [&] { return m.accumulatorMode.load(); }, P::accumulatorMode, 1 },
        { "scale on", [&] { click (e.scaleOnToggle); }, [&] { return m.scaleQuantize.load(); }, P::scaleOn, 1 },
        { "root E", [&] { choose (e.rootCombo, 5); }, [&] { return m.scaleRoot.load(); }, P::scaleRoot, 4 },
        { "scale Blues", [&] { choose (e.scaleCombo, 13); }, [&] { return m.scaleType.load(); }, P::scaleType, 12 },
        { "range high alone", [&] { e.pitchRangeSlider.setMaxValue (100, juce::sendNotificationSync, false); },
          [&] { return m.pitchRangeHigh.load(); }, P::pitchRangeHigh, 100 },
        { "range low", [&] { e.pitchRangeSlider.setMinValue (30, juce::sendNotificationSync, false); },
          [&] { return m.pitchRangeLow.load(); }, P::pitchRangeLow, 30 },
        { "transpose length", [&] { setSlider (e.transposeLengthSlider, 3); }, [&] { return m.transposeLength.load(); }, P::transposeLength, 3 },
        { "transpose rate 2 Bars", [&] { choose (e.transposeRateCombo, 4); }, [&] { return m.transposeRate.load(); }, P::transposeRate, 3 },
        { "transpose step 3", [&] { setSlider (e.transposeKnobs[2], -7); }, [&] { return m.transposeSteps[2].load(); }, P::transposeStep (2), -7 },
        { "pitch 4", [&] { setSlider (e.pitchSliders[3], 64); }, [&] { return m.pitch[3].load(); }, P::stage (3, fieldPitch), 64 },
        { "pulses 2", [&] { setSlider (e.pulsesKnobs[1], 6); }, [&] { return m.pulses[1].load(); }, P::stage (1, fieldPulses), 6 },
        { "probability 0 %", [&] { setSlider (e.probabilityKnobs[0], 0); }, [&] { return m.probability[0].load(); }, P::stage (0, fieldProbability), 0.0 },
        { "gate at its 5 % floor", [&] { setSlider (e.gateKnobs[5], 0); }, [&] { return m.gate[5].load(); }, P::stage (5, fieldGate), 0.05 },
        { "ratchet", [&] { setSlider (e.ratchetKnobs[6], 3); }, [&] { return m.ratchet[6].load(); }, P::stage (6, fieldRatchet), 3 },
        { "velocity", [&] { setSlider (e.velocityKnobs[4], 99); }, [&] { return m.velocity[4].load(); }, P::stage (4, fieldVelocity), 99 },
        { "condition 3:4", [&] { choose (e.conditionCombos[2], 5); }, [&] { return choiceForConditionCode (m.condition[2]); }, P::stage (2, fieldCondition), 4 },
        { "acc amount", [&] { setSlider (e.accentAmountKnobs[4], -3); }, [&] { return m.accAmount[4].load(); }, P::stage (4, fieldAccAmount), -3 },
        { "acc cycles", [&] { setSlider (e.accentCycleKnobs[4], 6); }, [&] { return m.accCycles[4].load(); }, P::stage (4, fieldAccCycles), 6 },
        { "stage off", [&] { click (e.stageOnToggles[3]); }, [&] { return m.on[3].load(); }, P::stage (3, fieldOn), 0 },
        { "accent", [&] { click (e.accentToggles[1]); }, [&] { return m.accent[1].load(); }, P::stage (1, fieldAccent), 1 },
        { "tie", [&] { click (e.tieToggles[1]); }, [&] { return m.tie[1].load(); }, P::stage (1, fieldTie), 1 },
        { "slide", [&] { click (e.slideToggles[1]); }, [&] { return m.slide[1].load(); }, P::stage (1, fieldSlide), 1 },
        { "skip", [&] { click (e.skipToggles[1]); }, [&] { return m.skip[1].load(); }, P::stage (1, fieldSkip), 1 },
        { "root reset by double-click", [&] { e.rootCombo.mouseDoubleClick (doubleClickAtCentre (e.rootCombo)); }, [&] { return m.scaleRoot.load(); }, P::scaleRoot, 0 },
        { "rate reset by double-click", [&] { e.rateCombo.mouseDoubleClick (doubleClickAtCentre (e.rateCombo)); }, [&] { return m.rate.load(); }, P::rate, 1 },
        { "velocity reset by double-click", [&] { e.velocityKnobs[4].mouseDoubleClick (doubleClickAtCentre (e.velocityKnobs[4])); },
          [&] { return m.velocity[4].load(); }, P::stage (4, fieldVelocity), 100 },
        { "pulses reset by Alt-click", [&] { e.pulsesKnobs[1].mouseDown (altClickAtCentre (e.pulsesKnobs[1])); },
          [&] { return m.pulses[1].load(); }, P::stage (1, fieldPulses), 1 },
        { "stage back on by double-click", [&] { e.stageOnToggles[3].mouseDoubleClick (doubleClickAtCentre (e.stageOnToggles[3])); },
          [&] { return m.on[3].load(); }, P::stage (3, fieldOn), 1 },
        { "swing", [&] { setSlider (e.swingSlider, 66); }, [&] { return m.swing.load(); }, P::swing, 66 },
        { "swing reset by double-click", [&] { e.swingSlider.mouseDoubleClick (doubleClickAtCentre (e.swingSlider)); },
          [&] { return m.swing.load(); }, P::swing, 50 },
        { "humanize", [&] { setSlider (e.humanizeSlider, 12); }, [&] { return m.humanize.load(); }, P::humanize, 12 },
        { "humanize reset by double-click", [&] { e.humanizeSlider.mouseDoubleClick (doubleClickAtCentre (e.humanizeSlider)); },
          [&] { return m.humanize.load(); }, P::humanize, 0 },
        { "output channel 10", [&] { choose (e.outputChannelCombo, 10); }, [&] { return m.outputChannel.load(); }, P::outputChannel, 10 },
        { "output channel reset by double-click", [&] { e.outputChannelCombo.mouseDoubleClick (doubleClickAtCentre (e.outputChannelCombo)); },
          [&] { return m.outputChannel.load(); }, P::outputChannel, 1 },
        { "clock Own", [&] { choose (e.clockCombo, 2); }, [&] { return m.clockSource.load(); }, P::playClock, 1 },
        { "run", [&] { click (e.runButton); }, [&] { return m.run.load(); }, P::playRun, 1 },
        { "own tempo", [&] { setSlider (e.ownTempoSlider, 140); }, [&] { return m.ownTempo.load(); }, P::playTempo, 140 },
        { "own tempo reset by double-click", [&] { e.ownTempoSlider.mouseDoubleClick (doubleClickAtCentre (e.ownTempoSlider)); },
          [&] { return m.ownTempo.load(); }, P::playTempo, 120 },
        { "keys Trigger", [&] { choose (e.keysCombo, 3); }, [&] { return m.keyMode.load(); }, P::playKeys, 2 },
        { "latch", [&] { click (e.latchToggle); }, [&] { return m.latch.load(); }, P::playLatch, 1 },
        { "key channel 10", [&] { choose (e.keyChannelCombo, 11); }, [&] { return m.keyChannel.load(); }, P::playKeyChannel, 10 },
        { "key channel back to Omni by double-click", [&] { e.keyChannelCombo.mouseDoubleClick (doubleClickAtCentre (e.keyChannelCombo)); },
          [&] { return m.keyChannel.load(); }, P::playKeyChannel, 0 },
        { "reference key", [&] { setSlider (e.referenceKeySlider, 48); }, [&] { return m.referenceKey.load(); }, P::playReferenceKey, 48 },
        { "reference key typed as a name", [&] { setSlider (e.referenceKeySlider, e.referenceKeySlider.getValueFromText ("D#5")); },
          [&] { return m.referenceKey.load(); }, P::playReferenceKey, 75 },
        { "reference key reset by Alt-click", [&] { e.referenceKeySlider.mouseDown (altClickAtCentre (e.referenceKeySlider)); },
          [&] { return m.referenceKey.load(); }, P::playReferenceKey, 60 },
        { "stopped by double-click", [&] { e.runButton.mouseDoubleClick (doubleClickAtCentre (e.runButton)); },
          [&] { return m.run.load(); }, P::playRun, 0 },
    };

    for (const auto& c : cases)
    {
        tick();     // the controls are enabled as the settings before the action allow
        // Read after the tick and right before the action, so that only the action can account for
        // a rise.
        const auto revisionBefore = processor().getModelRevision();
        c.userAction();
        // A tolerance is needed because 0.05 held as a float is not the double 0.05.
        EXPECT_NEAR (c.modelValue(), c.expected, 1.0e-6) << c.what;
        // No audio block has run since the action, so the edit must have reached the host
        // parameter as part of the action itself. The value passes through the normalised 0..1
        // form and back, which is another source of tiny float errors.
        EXPECT_NEAR (parameterValue (c.parameter), c.expected, 1.0e-6) << c.what;
        EXPECT_GT (processor().getModelRevision(), revisionBefore) << c.what;
    }

    // The texts follow from the last cases that touched these buttons: stage 4 was switched back
    // on and Run was stopped.
    EXPECT_EQ (e.stageOnToggles[3].getButtonText(), "ON");
    EXPECT_EQ (e.runButton.getButtonText(), "PLAY");
    // The reverse of the typed-name case above, where "D#5" was read as 75.
    EXPECT_EQ (e.referenceKeySlider.getTextFromValue (75), "D#5 (75)");
}

TEST_F (ControlBindingTest, StageOffTextChangesAtOnceAndRangeSendsBothEnds)
{
    // No tick follows this click, so the new text has to come from the click's own handling and
    // not from the refresh.
    click (editor->stageOnToggles[0]);
    EXPECT_EQ (editor->stageOnToggles[0].getButtonText(), "OFF");

    // A drag of the high end alone sends the low end too, and the model keeps low <= high.
    processor().setGlobalValue (8, 70);
    // This step is silent, so the model does not hear of the 20 here; if it holds 20 afterwards,
    // the value came with the high end's callback. The low end must move first: without nudging, a
    // high end set to 40 would stop at a low end still standing at 48.
    editor->pitchRangeSlider.setMinValue (20, juce::dontSendNotification, false);
    editor->pitchRangeSlider.setMaxValue (40, juce::sendNotificationSync, false);
    EXPECT_EQ (model().pitchRangeLow.load(), 20);
    EXPECT_EQ (model().pitchRangeHigh.load(), 40);

    // The range's double-click returns both ends to 48..72 in one callback.
    editor->pitchRangeSlider.mouseDoubleClick (doubleClickAtCentre (editor->pitchRangeSlider));
    EXPECT_EQ (model().pitchRangeLow.load(), 48);
    EXPECT_EQ (model().pitchRangeHigh.load(), 72);
}

// Host automation, a preset or a state load changes the model behind the editor's back: each control
// shows its parameter's new value after one refresh. The control table and the hand-made chain
// controls are every control that shows a value; a control added to the editor otherwise fails the test.
TEST_F (ControlBindingTest, EveryControlShowsAnOutsideChangeAfterOneRefresh)
{
    const auto& e = *editor;
    namespace P = ParameterIndex;

    // Starts with the chain switch, which has no row in the control table; the loops below add the
    // table's controls and then the chain's lists and knobs.
    std::vector<ShownParameter> table { { &e.chainToggle, P::chainOn } };
    const auto& rows = e.fieldControls.getRows();

    for (size_t r = 0; r < rows.size(); ++r)
    {
        // A field with several copies has one control per copy, such as one per stage. The copy
        // number doubles as the offset, so neighbouring stages receive different values where the
        // range allows it, and a control bound to the wrong stage is noticed.
        for (int i = 0; i < rows[r].field.copies; ++i)
        {
            const auto* control = &e.fieldControls.control (r, i);
            // A row with a high field is one slider for two parameters, so it adds two entries for
            // the same control. The low end goes in first, and both use the same offset: 48
            // becomes 49 and 72 becomes 73, so the ends do not cross on the way.
            const bool range = rows[r].high.exists();
            table.push_back ({ control, rows[r].field.hostParameter (i), i, range ? Shows::lowEnd : Shows::value });

            if (range)
                table.push_back ({ control, rows[r].high.hostParameter (i), i, Shows::highEnd });
        }
    }

    for (int s = 0; s < stageCountMax; ++s)
    {
        table.push_back ({ &e.chainStepCombos[(size_t) s], P::chainMemory (s), s });
        table.push_back ({ &e.chainRepeatKnobs[(size_t) s], P::chainRepeats (s), s });
    }

    // The preset list, the memory slot buttons and the MIDI export's bar count show no parameter: the
    // preset folder, the slot selected in this editor and a setting of the editor's own.
    std::set<const juce::Component*> listed { &e.presetCombo, &e.midiExport.barsCombo };

    for (const auto& button : e.memoryButtons)
        listed.insert (&button);

    // A set, so the range slider's two entries count as one control.
    for (const auto& row : table)
        listed.insert (row.control);

    for (const auto* control : valueControlsIn (e))
        EXPECT_EQ (listed.count (control), 1u) << "a control without a row, at " << control->getBounds().toString();

    std::vector<double> expected;

    for (const auto& row : table)
    {
        // Relies on the definitions and the processor's parameters being in the same order, as one
        // index is used for both.
        const auto& definition = parameterTable()[(size_t) row.parameter];
        const float written = valueAwayFromDefault (definition, row.offset);
        // Kept for the second pass after this loop, in the order of the table.
        expected.push_back (shownFor (definition, written));
        // If the control already showed the new value, the check after the tick would pass even
        // with a dead refresh, so the test stops here instead.
        ASSERT_NE (shownBy (*row.control, row.shows), expected.back()) << definition.id;

        auto* parameter = dynamic_cast<juce::RangedAudioParameter*> (processor().getParameters()[row.parameter]);
        // The host side works in normalised values, so the plain value is converted first. The
        // order then is write, one audio block, one refresh, as with automation during playback.
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (written));
        host.processBlock (64);
        tick();
        EXPECT_EQ (shownBy (*row.control, row.shows), expected.back()) << definition.id;
    }

    // Each control still shows its own parameter, not one written after it.
    for (size_t r = 0; r < table.size(); ++r)
        EXPECT_EQ (shownBy (*table[r].control, table[r].shows), expected[r]) << parameterTable()[(size_t) table[r].parameter].id;
}

// A load that moves the pitch range past its old ends shows both loaded ends, in an open editor and
// in one opened on it, and the next touch of one end sends the other as loaded.
TEST_F (ControlBindingTest, LoadedPitchRangeShowsBothEndsAndTheNextTouchKeepsThem)
{
    // The reference is valid only until the editor is closed further down; after that the slider
    // has to be reached through `editor` again.
    auto& range = editor->pitchRangeSlider;
    tick();
    // The loads below are chosen against these ends. If the defaults moved, they might no longer
    // lie outside the range on screen.
    ASSERT_EQ (range.getMinValue(), 48.0);
    ASSERT_EQ (range.getMaxValue(), 72.0);

    // Neither order of setting the ends one by one without nudging would work for both loads.
    // Going from 48..72 to 80..100, a low end set first stops at 72; going on from 80..99 to
    // 20..30, a high end set first stops at 80.
    const std::pair<int, int> loads[] = { { 80, 100 },    // above the old high end
                                          { 20, 30 } };   // below the old low end

    for (const auto& [low, high] : loads)
    {
        loadStateWithPitchRange (low, high);
        tick();
        EXPECT_EQ (range.getMinValue(), low) << low << ".." << high;
        EXPECT_EQ (range.getMaxValue(), high) << low << ".." << high;

        // A touch of the high end only, to 99 and then to 29. Had the slider kept an old low end,
        // this callback would send it and overwrite the loaded one, in the model and in the host
        // parameter.
        range.setMaxValue (high - 1, juce::sendNotificationSync, false);
        EXPECT_EQ (model().pitchRangeLow.load(), low);
        EXPECT_EQ (model().pitchRangeHigh.load(), high - 1);
        EXPECT_EQ (parameterValue (ParameterIndex::pitchRangeLow), (float) low);
        EXPECT_EQ (parameterValue (ParameterIndex::pitchRangeHigh), (float) (high - 1));
    }

    // Closed before the load, so that the new editor first meets the range when it is built. No
    // tick follows openEditor(), so the construction alone must show both ends.
    editor.reset();
    loadStateWithPitchRange (80, 100);
    openEditor();
    EXPECT_EQ (editor->pitchRangeSlider.getMinValue(), 80.0);
    EXPECT_EQ (editor->pitchRangeSlider.getMaxValue(), 100.0);
}

TEST_F (ControlBindingTest, GenerativeButtonsChangeThePatternAndTheNextTickShowsIt)
{
    // A fixed seed makes each run draw the same patterns. Otherwise a mutation that happened to
    // change nothing could fail the comparison below now and then.
    processor().seedRandom (7);
    tick();

    click (editor->randomButton);
    tick();
    for (int s = 0; s < stageCountMax; ++s)
        EXPECT_EQ (editor->pitchSliders[(size_t) s].getValue(), model().pitch[s].load()) << s;

    const auto before = processor().capturePattern();
    click (editor->mutateButton);
    // Compares the processor's pattern directly, so no tick is needed here; the sliders are read
    // only after one.
    EXPECT_NE (processor().capturePattern(), before);

    click (editor->resetAllButton);
    tick();
    EXPECT_EQ (processor().capturePattern(), Pattern::initial());
    EXPECT_EQ (editor->pitchSliders[0].getValue(), Pattern::initial().pitch[0]);
}

TEST_F (ControlBindingTest, OpeningTheEditorSendsNothingAndTicksNeverCallBack)
{
    // The order matters: the value is stored while no editor is open and before the counter
    // listens, so anything counted later comes from opening or refreshing the editor. The stored
    // choice gives the new editor something to set in its list, which must not be sent back as an
    // edit.
    editor.reset();
    processor().setStageValue (0, 6, 1);        // choice "1:2"
    GestureCounter counter;
    processor().addListener (&counter);

    openEditor();
    // Flushes notifications that a control may have queued while it was being set up; without this
    // they would escape the count.
    deliverPendingMessages();
    tick();
    EXPECT_EQ (counter.gestures, 0);

    // A host automating a parameter reaches the control at the next tick, without any callback.
    auto* pitch = dynamic_cast<juce::RangedAudioParameter*> (processor().getParameters()[ParameterIndex::stage (2, fieldPitch)]);
    pitch->setValueNotifyingHost (pitch->convertTo0to1 (99.0f));
    host.processBlock (64);
    tick();
    EXPECT_EQ (editor->pitchSliders[2].getValue(), 99.0);
    EXPECT_EQ (counter.gestures, 0);

    // The counter lives on the stack and the processor outlives it, so it has to be unregistered
    // before the test returns.
    processor().removeListener (&counter);
}

TEST_F (ControlBindingTest, RefreshAppliesEnableColourAndTransparencyRules)
{
    processor().setGlobalValue (2, 3);          // length 3
    processor().setGlobalValue (10, 2);         // transpose length 2
    // The position is 0.51 quarter notes. At 0.25 per stage that is 2.04 stages in, just past the
    // start of the stage with index 2; the extra 0.01 keeps it off the boundary.
    host.playHead.ppq = 0.25 * 2 + 0.01;         // stage 3 plays
    host.processBlock (64);
    tick();

    for (int s = 0; s < stageCountMax; ++s)
    {
        EXPECT_EQ (editor->velocityKnobs[(size_t) s].isEnabled(), s < 3) << s;
        EXPECT_EQ (editor->skipToggles[(size_t) s].isEnabled(), s < 3) << s;
        EXPECT_EQ (editor->transposeKnobs[(size_t) s].isEnabled(), s < 2) << s;
        // Only the playing stage has the bright thumb; the others, in or beyond the length, share
        // the plain one.
        EXPECT_EQ (editor->pitchSliders[(size_t) s].findColour (juce::Slider::thumbColourId),
                   juce::Colour (s == 2 ? 0xffd2faff : 0xff46bee6)) << s;
    }

    EXPECT_FALSE (editor->rootCombo.isEnabled());
    EXPECT_FALSE (editor->scaleCombo.isEnabled());
    EXPECT_FALSE (editor->chainStepCombos[0].isEnabled());
    // JUCE keeps a component's alpha in one byte: 0.78 times 255 is stored as 199 and reads back
    // as about 0.7804, hence the tolerance.
    EXPECT_NEAR (editor->chainStepCombos[0].getAlpha(), 0.78f, 0.003f);

    // Together these calls wake the scale lists and the chain. Only the second chain step gets a
    // memory, so the first one's repeat knob stays off although its list is enabled.
    processor().setGlobalValue (5, 1);
    processor().setGlobalValue (12, 1);
    processor().setChainStepMemory (1, 3);
    tick();
    EXPECT_TRUE (editor->rootCombo.isEnabled());
    EXPECT_TRUE (editor->chainStepCombos[0].isEnabled());
    EXPECT_FALSE (editor->chainRepeatKnobs[0].isEnabled());   // step set to "OFF"
    EXPECT_TRUE (editor->chainRepeatKnobs[1].isEnabled());
    EXPECT_EQ (editor->chainStepCombos[1].getText(), "M3");

    // Stages beyond the length keep the plain thumb even when they are the one published.
    processor().setGlobalValue (2, 1);
    // No audio block runs after the length changes, so the published stage is still index 2 while
    // only stage 1 is within the length.
    tick();
    EXPECT_EQ (editor->pitchSliders[2].findColour (juce::Slider::thumbColourId), juce::Colour (0xff46bee6));
}

// The PLAY panel wakes what acts: the own tempo with Clock "Own", the key settings with Keys on;
// the switches stay switchable. PLAY/STOP shows Run as the host switched it.
TEST_F (ControlBindingTest, PlayPanelEnablesWhatActsAndShowsRun)
{
    auto& e = *editor;
    // The order of the flags is own tempo, key channel, reference key; the expected vectors below
    // follow it.
    const auto enabled = [&]
    {
        return std::vector<bool> { e.ownTempoSlider.isEnabled(), e.keyChannelCombo.isEnabled(), e.referenceKeySlider.isEnabled() };
    };

    tick();
    EXPECT_EQ (enabled(), std::vector<bool> ({ false, false, false }));

    // The casts give the pointers one common type, which the braced list needs. These four must
    // stay enabled in the default state, as they are what switches the others on.
    for (const juce::Component* c : { (juce::Component*) &e.clockCombo, (juce::Component*) &e.runButton,
                                      (juce::Component*) &e.keysCombo, (juce::Component*) &e.latchToggle })
        EXPECT_TRUE (c->isEnabled());

    processor().setGlobalValue (GlobalValueType::keys, 1);
    tick();
    EXPECT_EQ (enabled(), std::vector<bool> ({ false, true, true }));

    // The opposite combination of the one before, which shows that the tempo depends on the clock
    // alone and the key settings on the keys alone.
    processor().setGlobalValue (GlobalValueType::clock, 1);
    processor().setGlobalValue (GlobalValueType::keys, 0);
    tick();
    EXPECT_EQ (enabled(), std::vector<bool> ({ true, false, false }));

    auto* run = dynamic_cast<juce::RangedAudioParameter*> (processor().getParameters()[ParameterIndex::playRun]);

    // On first, then off, so both steps are real changes from the stopped default.
    for (const bool on : { true, false })
    {
        run->setValueNotifyingHost (on ? 1.0f : 0.0f);
        host.processBlock (64);
        tick();
        EXPECT_EQ (e.runButton.getToggleState(), on);
        EXPECT_EQ (e.runButton.getButtonText(), on ? "STOP" : "PLAY");
    }
}

TEST_F (ControlBindingTest, OutOfRangeStoredValuesShowTheirNearestItem)
{
    editor.reset();
    processor().setChainStepMemory (0, 6);
    openEditor();
    tick();
    EXPECT_EQ (editor->chainStepCombos[0].getText(), "M6");
    EXPECT_EQ (conditionItemForCode (2), 2);
    // The two lists treat strays differently: condition codes 9 and -1 both fall to item 1, while
    // a chain slot is held to the nearer end, so 9 gives item 7 and -3 gives item 1.
    EXPECT_EQ (conditionItemForCode (9), 1);
    EXPECT_EQ (conditionItemForCode (-1), 1);
    EXPECT_EQ (chainItemForSlot (9), 7);
    EXPECT_EQ (chainItemForSlot (-3), 1);
}
} // namespace quorva::test

namespace quorva::test
{
// A control for a field is one row of the control table: made, laid out, labelled, refreshed, bound
// and given its tip from that row alone. The chain switch is hand-made, so the table has no row for it.
TEST_F (ControlBindingTest, ARowAddedToTheTableMakesAWorkingControl)
{
    // In design units, like the other rows, and on a free spot of the panel.
    const layout::Box box { 1130, 140, 60, 22 };
    const char* const tip = "Chain - a second switch for it";
    auto rows = editorControls();
    rows.push_back (ControlRow (ControlKind::toggle, globalValue (memoryChainEnabledField), EditorPanel::pitchRange, box, tip)
                        .caption ("CHAIN"));

    // Closing first matters: assigning over the old pointer would build the new editor while the
    // old one was still open on the same processor. The editor is then built by hand because
    // openEditor() does not pass on a list of rows.
    editor.reset();
    editor = std::make_unique<StageSequencerAudioProcessorEditor> (host.processor, temp.folders, rows);
    editor->setVisible (true);
    tick();

    auto& added = editor->fieldControls.of<ResettableToggleButton> (memoryChainEnabledField);
    EXPECT_EQ (added.getParentComponent(), &editor->scaledContent);
    EXPECT_TRUE (added.isVisible());
    // Bounds are relative to the scaled content, whose transform does the scaling, so the design
    // rectangle comes back unchanged at any window size.
    EXPECT_EQ (added.getBounds(), box);
    EXPECT_EQ (added.getButtonText(), "CHAIN");
    EXPECT_EQ (added.getTooltip(), tip);

    auto* chainOn = dynamic_cast<juce::RangedAudioParameter*> (processor().getParameters()[ParameterIndex::chainOn]);
    chainOn->setValueNotifyingHost (1.0f);
    host.processBlock (64);
    tick();
    EXPECT_TRUE (added.getToggleState());

    GestureCounter counter;
    processor().addListener (&counter);
    // The host has just switched the chain on, so this click switches it off. Another switch for
    // the same parameter sits on the editor, and a count of exactly one shows that it did not
    // answer with a gesture of its own.
    click (added);
    processor().removeListener (&counter);
    EXPECT_FALSE (model().memoryChainEnabled.load());
    EXPECT_EQ (parameterValue (ParameterIndex::chainOn), 0.0f);
    EXPECT_EQ (counter.gestures, 1);
}
} // namespace quorva::test

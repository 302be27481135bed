#include "StageSequencerAudioProcessorEditor.h"

#include "EditorLayout.h"
#include "EmbeddedImages.h"
#include "UiSettings.h"
#include "controls/NoteNames.h"

namespace quorva
{
namespace
{
    constexpr int refreshIntervalMs = 33;
    constexpr int memoryRadioGroup = 7001;
    const juce::Colour versionTextColour { 0xd1d3d3d3 };

    /** One slider's fixed configuration: style, text box, range, double-click value, suffix and
        tooltip (set before the text box is made, so hovering over the value shows it too). */
    struct SliderSetup
    {
        juce::Slider::SliderStyle style;
        int textBoxWidth, textBoxHeight;
        double minimum, maximum, defaultValue;
        const char* suffix;
        const char* tooltip;
    };

    constexpr auto knob = juce::Slider::RotaryHorizontalVerticalDrag;
    constexpr auto horizontal = juce::Slider::LinearHorizontal;

    const SliderSetup lengthSetup         { horizontal, 45, 22, 1, 8, 8, "", "Length - how many stages the pattern plays (1-8)" };
    const SliderSetup accentAmountSetup   { horizontal, 45, 22, 0, 64, 20, "", "Accent + - velocity added to the notes of stages with ACC on" };
    const SliderSetup transposeLengthSetup{ horizontal, 45, 22, 1, 8, 8, "", "Transpose length - how many transpose steps are used (1-8)" };
    const SliderSetup transposeSetup      { knob, 52, 16, -24, 24, 0, " st", "Transpose step - semitones added to the pattern while this step plays" };
    const SliderSetup pitchSetup          { juce::Slider::LinearVertical, 55, 16, 0, 127, 60, "", "Pitch - the stage's MIDI note (60 = C4)" };
    const SliderSetup pulsesSetup         { knob, 45, 16, 1, 8, 1, "", "Pulses - how many clock pulses the stage lasts" };
    const SliderSetup probabilitySetup    { knob, 55, 16, 0, 100, 100, "%", "Probability - the chance that the stage sounds each time it comes round" };
    const SliderSetup gateSetup           { knob, 55, 16, 5, 100, 75, "%", "Gate - note length as a share of the pulse (of each ratchet repeat)" };
    const SliderSetup ratchetSetup        { knob, 45, 16, 1, 4, 1, "", "Ratchet - how many notes the stage plays in each pulse (1-4)" };
    const SliderSetup velocitySetup       { knob, 50, 16, 1, 127, 100, "", "Velocity of the stage's notes" };
    const SliderSetup accentAmountKnobSetup { knob, 42, 18, -8, 8, 0, "",
                                              "Accumulator amount - added to the pitch at each visit of the stage (semitones or scale steps, see ACC MODE)" };
    const SliderSetup accentCycleSetup    { knob, 42, 18, 1, 8, 4, "", "Accumulator cycles - after this many visits the stage's accumulator starts again from 0" };
    const SliderSetup chainRepeatSetup    { knob, 32, 18, 1, 8, 1, "", "Chain repeats - how many pattern cycles this chain step plays" };
    const SliderSetup swingSetup          { horizontal, 34, 22, 50, 75, 50, "%", "Swing - every second pulse starts later (50% plays straight)" };
    const SliderSetup humanizeSetup       { horizontal, 26, 22, 0, 50, 0, "",
                                            "Velocity humanize - each note's velocity moves at random by up to this much" };
    const SliderSetup ownTempoSetup       { horizontal, 30, 22, 20, 300, 120, "", "Own tempo in bpm - the own clock's tempo when the host gives none" };
    const SliderSetup referenceKeySetup   { horizontal, 52, 22, 0, 127, 60, "",
                                            "Reference key - the key that leaves the pattern as it is; other keys transpose it by their distance" };

    void configureSlider (juce::Slider& slider, const SliderSetup& setup, double startValue)
    {
        const bool linear = setup.style == horizontal;
        slider.setTooltip (setup.tooltip);
        slider.setSliderStyle (setup.style);
        slider.setTextBoxStyle (linear ? juce::Slider::TextBoxRight : juce::Slider::TextBoxBelow,
                                false, setup.textBoxWidth, setup.textBoxHeight);
        slider.setRange (setup.minimum, setup.maximum, 1.0);
        slider.setDoubleClickReturnValue (true, setup.defaultValue);
        slider.setValue (startValue, juce::dontSendNotification);
        slider.setTextValueSuffix (setup.suffix);
    }

    void configureCombo (ResettableComboBox& combo, const juce::StringArray& items, int defaultId, int startId,
                         const juce::String& tooltip)
    {
        combo.setTooltip (tooltip);
        combo.addItemList (items, 1);
        combo.defaultId = defaultId;
        combo.setSelectedId (startId, juce::dontSendNotification);
    }

    void configureToggle (ResettableToggleButton& toggle, const juce::String& text, bool defaultState, bool startState,
                          const juce::String& tooltip)
    {
        toggle.setButtonText (text);
        toggle.setTooltip (tooltip);
        toggle.defaultState = defaultState;
        toggle.setToggleState (startState, juce::dontSendNotification);
    }

    void configureButton (juce::TextButton& button, const juce::String& text, const juce::String& tooltip)
    {
        button.setButtonText (text);
        button.setTooltip (tooltip);
    }
}

//==============================================================================
StageSequencerAudioProcessorEditor::StageSequencerAudioProcessorEditor (StageSequencerAudioProcessor& p, UserFolders f)
    : juce::AudioProcessorEditor (p), processor (p), folders (std::move (f))
{
    setOpaque (true);
    setResizable (true, true);
    setResizeLimits (layout::minimumWidth, layout::minimumHeight, layout::maximumWidth, layout::maximumHeight);
    getConstrainer()->setFixedAspectRatio (layout::designAspect);

    const int width = uiSettings::loadEditorWidth (folders);
    setSize (width, layout::heightForWidth (width));

    configureHeader();
    configureGlobalControls();
    configurePlayPanel();
    configureTransposeKnobs();

    for (int s = 0; s < stageCountMax; ++s)
        configureStageControls (s);

    configureMemoryPanel();
    configureUndoControls();

    for (auto* child : getChildren())
        if (auto* slider = dynamic_cast<juce::Slider*> (child))
        {
            slider->setColour (juce::Slider::textBoxOutlineColourId, juce::Colours::transparentBlack);
            slider->setColour (juce::Slider::textBoxBackgroundColourId, juce::Colours::transparentBlack);
        }

    moveControlsIntoScaledContent();
    loadLogos();

    display = readPlaybackDisplay();
    startTimer (refreshIntervalMs);
}

StageSequencerAudioProcessorEditor::~StageSequencerAudioProcessorEditor()
{
    uiSettings::saveEditorWidth (folders, getWidth());
    stopTimer();

    for (auto* child : scaledContent.getChildren())
        if (&child->getLookAndFeel() == &knobLookAndFeel || &child->getLookAndFeel() == &sliderLookAndFeel
            || &child->getLookAndFeel() == &compactComboLook)
            child->setLookAndFeel (nullptr);
}

//============================================================================== construction
void StageSequencerAudioProcessorEditor::configureHeader()
{
    presetCombo.setTextWhenNothingSelected ("USER PRESETS");
    presetCombo.setTooltip ("Internal QUORVA user presets");
    configureButton (prevPresetButton, "<", "Previous preset");
    configureButton (nextPresetButton, ">", "Next preset");
    configureButton (savePresetButton, "SAVE", "Save current QUORVA state as an internal preset");
    configureButton (deletePresetButton, "DELETE", "Delete selected user preset");
    configureButton (aboutButton, "ABOUT", "About QUORVA SEQ");
    configureButton (makerLinkButton, {}, "Visit " + makerHostName());
    makerLinkButton.setAlpha (0.0f);

    // Major and minor of the project version: "v1.0" for every 1.0.x release.
    versionLabel.setText ("v" + juce::String (JucePlugin_VersionString).upToLastOccurrenceOf (".", false, false),
                          juce::dontSendNotification);
    versionLabel.setFont (juce::Font (10.0f));
    versionLabel.setJustificationType (juce::Justification::centredLeft);
    versionLabel.setColour (juce::Label::textColourId, versionTextColour);

    for (juce::Component* c : { (juce::Component*) &presetCombo, (juce::Component*) &prevPresetButton, (juce::Component*) &nextPresetButton,
                                (juce::Component*) &savePresetButton, (juce::Component*) &deletePresetButton, (juce::Component*) &aboutButton,
                                (juce::Component*) &makerLinkButton, (juce::Component*) &versionLabel })
        addAndMakeVisible (c);

    addAndMakeVisible (midiExport);

    presetBar.refreshPresetList (processor.getCurrentPresetName());
}

void StageSequencerAudioProcessorEditor::configureGlobalControls()
{
    const auto& m = processor.getModel();

    configureCombo (directionCombo, { "Forward", "Backward", "Ping-Pong", "Random", "Walker" }, 1, m.direction + 1,
                    "Direction - the order the stages play in (Walker steps at random to a neighbour or stays)");

    const std::pair<const char*, int> rates[] = { { "1/4", 4 }, { "1/8", 1 }, { "1/16", 2 }, { "1/32", 3 }, { nullptr, 0 },
                                                  { "1/4T", 5 }, { "1/8T", 6 }, { "1/16T", 7 }, { "1/32T", 8 }, { nullptr, 0 },
                                                  { "1/4D", 9 }, { "1/8D", 10 }, { "1/16D", 11 }, { "1/32D", 12 } };
    for (const auto& [text, id] : rates)
        if (text == nullptr)
            rateCombo.addSeparator();
        else
            rateCombo.addItem (text, id);
    rateCombo.defaultId = 2;
    rateCombo.setTooltip ("Rate - the length of one clock pulse (T triplet, D dotted)");
    rateCombo.setSelectedId (m.rate + 1, juce::dontSendNotification);

    configureSlider (lengthSlider, lengthSetup, m.mainLength);
    configureSlider (accentAmountSlider, accentAmountSetup, m.accentAmount);
    configureCombo (accentModeCombo, { "ACC ST", "ACC SCALE" }, 1, m.accumulatorMode + 1,
                    "Accumulator mode - ACC AMT counts in semitones (ACC ST) or in steps of the scale (ACC SCALE, with SCALE ON)");
    configureButton (mutateButton, "MUTATE", "Mutate - one or two small random changes to the pitch or probability of the stages in use");
    configureToggle (scaleOnToggle, "SCALE ON", false, m.scaleQuantize,
                     "Scale quantize - every note moves to the nearest note of the scale; the root also transposes the pattern");
    configureCombo (rootCombo, { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" }, 1, m.scaleRoot + 1,
                    "Root of the scale - with SCALE ON it also transposes the pattern (C leaves it as it is)");
    configureCombo (scaleCombo, { "Chromatic", "Major", "Natural Minor", "Harmonic Minor", "Melodic Minor", "Dorian", "Phrygian",
                                  "Lydian", "Mixolydian", "Locrian", "Major Pentatonic", "Minor Pentatonic", "Blues" },
                    1, m.scaleType + 1, "Scale the notes are moved to while SCALE ON");

    pitchRangeSlider.setTooltip ("Pitch range - the lowest and highest pitch RANDOM and MUTATE choose; it does not limit what plays");
    pitchRangeSlider.setSliderStyle (juce::Slider::TwoValueVertical);
    pitchRangeSlider.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    pitchRangeSlider.setRange (0.0, 127.0, 1.0);
    pitchRangeSlider.defaultMin = 48.0;
    pitchRangeSlider.defaultMax = 72.0;
    pitchRangeSlider.setMinAndMaxValues (m.pitchRangeLow, m.pitchRangeHigh, juce::dontSendNotification);

    for (auto* slider : { &lengthSlider, &accentAmountSlider, &transposeLengthSlider, (juce::Slider*) &pitchRangeSlider })
        slider->setLookAndFeel (&sliderLookAndFeel);

    configureButton (randomButton, "RANDOM", "Random - new random pitches from the pitch range for the stages in use");
    configureButton (resetAllButton, "RESET ALL", "Reset all - the pattern and its settings back to their defaults (the memories stay)");

    configureCombo (transposeRateCombo, { "1/4", "1/2", "1 Bar", "2 Bars" }, 3, m.transposeRate + 1,
                    "Transpose rate - how long each transpose step lasts");
    configureSlider (transposeLengthSlider, transposeLengthSetup, m.transposeLength);

    configureSlider (swingSlider, swingSetup, m.swing);
    configureSlider (humanizeSlider, humanizeSetup, m.humanize);

    for (int channel = 1; channel <= 16; ++channel)
        outputChannelCombo.addItem (juce::String (channel), channel);

    outputChannelCombo.defaultId = 1;
    outputChannelCombo.setSelectedId (m.outputChannel, juce::dontSendNotification);
    outputChannelCombo.setTooltip ("MIDI channel of the notes the sequencer sends");
    outputChannelCombo.setLookAndFeel (&compactComboLook);

    for (auto* slider : { &swingSlider, &humanizeSlider })
        slider->setLookAndFeel (&sliderLookAndFeel);

    bindGlobalControls();

    for (juce::Component* c : { (juce::Component*) &directionCombo, (juce::Component*) &rateCombo, (juce::Component*) &lengthSlider,
                                (juce::Component*) &accentAmountSlider, (juce::Component*) &accentModeCombo, (juce::Component*) &mutateButton,
                                (juce::Component*) &scaleOnToggle, (juce::Component*) &rootCombo, (juce::Component*) &scaleCombo,
                                (juce::Component*) &pitchRangeSlider, (juce::Component*) &randomButton, (juce::Component*) &resetAllButton,
                                (juce::Component*) &transposeRateCombo, (juce::Component*) &transposeLengthSlider })
        addAndMakeVisible (c);

    for (juce::Component* c : { (juce::Component*) &swingSlider, (juce::Component*) &humanizeSlider, (juce::Component*) &outputChannelCombo })
        addAndMakeVisible (c);
}

void StageSequencerAudioProcessorEditor::configurePlayPanel()
{
    const auto& m = processor.getModel();

    configureCombo (clockCombo, Choices::clockSource(), 1, m.clockSource + 1,
                    "Clock - follow the host's transport (Host) or run the sequencer's own clock (Own, started by PLAY)");
    configureToggle (runButton, runButtonText (m.run), false, m.run,
                     "Run - starts and stops the own clock (Clock Own), lit while switched on; with Keys Trigger the keys start it");
    configureSlider (ownTempoSlider, ownTempoSetup, m.ownTempo);
    configureToggle (latchToggle, "LATCH", false, m.latch,
                     "Latch - with Keys Trigger the pattern plays on after the keys are released, until PLAY or LATCH is switched off");
    configureCombo (keysCombo, Choices::keyMode(), 1, m.keyMode + 1,
                    "Keys - notes on the key channel transpose the pattern (Transpose) or also play it while held (Trigger)");

    configureCombo (keyChannelCombo, Choices::keyChannel(), 1, m.keyChannel + 1,
                    "Key channel - the MIDI channel the keys are read from (Omni: every channel)");

    referenceKeySlider.textFromValueFunction = [] (double note) { return noteNameWithNumber (juce::roundToInt (note)); };
    referenceKeySlider.valueFromTextFunction = [this] (const juce::String& text)
    {
        return (double) noteFromText (text, juce::roundToInt (referenceKeySlider.getValue()));
    };
    configureSlider (referenceKeySlider, referenceKeySetup, m.referenceKey);

    for (auto* combo : { &clockCombo, &keysCombo, &keyChannelCombo })
        combo->setLookAndFeel (&compactComboLook);

    for (auto* slider : { &ownTempoSlider, &referenceKeySlider })
        slider->setLookAndFeel (&sliderLookAndFeel);

    bindPlayPanel();

    for (juce::Component* c : { (juce::Component*) &clockCombo, (juce::Component*) &runButton, (juce::Component*) &ownTempoSlider,
                                (juce::Component*) &latchToggle, (juce::Component*) &keysCombo, (juce::Component*) &keyChannelCombo,
                                (juce::Component*) &referenceKeySlider })
        addAndMakeVisible (c);
}

void StageSequencerAudioProcessorEditor::configureTransposeKnobs()
{
    for (int k = 0; k < stageCountMax; ++k)
    {
        auto& knobSlider = transposeKnobs[(size_t) k];
        configureSlider (knobSlider, transposeSetup, processor.getModel().transposeSteps[k]);
        bindTransposeKnob (k);
        addAndMakeVisible (knobSlider);
        knobSlider.setComponentID ("transposeKnob");
        knobSlider.setLookAndFeel (&knobLookAndFeel);
    }
}

void StageSequencerAudioProcessorEditor::configureStageControls (int s)
{
    const auto& m = processor.getModel();
    const auto i = (size_t) s;

    configureSlider (pitchSliders[i], pitchSetup, m.pitch[s]);
    configureSlider (pulsesKnobs[i], pulsesSetup, m.pulses[s]);
    configureSlider (probabilityKnobs[i], probabilitySetup, std::round (m.probability[s] * 100.0));
    configureSlider (gateKnobs[i], gateSetup, std::round (m.gate[s] * 100.0));
    configureSlider (ratchetKnobs[i], ratchetSetup, m.ratchet[s]);
    configureSlider (velocityKnobs[i], velocitySetup, m.velocity[s]);
    configureToggle (stageOnToggles[i], m.on[s] ? "ON" : "OFF", true, m.on[s], "Stage ON/OFF - OFF is a silent/rest stage that keeps timing");
    configureToggle (skipToggles[i], "SKIP", false, m.skip[s], "Skip - the stage is left out of the pattern and takes no time");
    configureToggle (accentToggles[i], "ACC", false, m.accent[s], "Accent - the stage's notes get the ACCENT + velocity on top");
    configureToggle (tieToggles[i], "TIE", false, m.tie[s], "Tie - the previous note holds on through this stage");
    configureToggle (slideToggles[i], "SLIDE", false, m.slide[s],
                     "Slide - the note glides in from the previous one by pitch bend (set the synth's bend range to 12)");
    configureCombo (conditionCombos[i], { "Always", "1:2", "1:4", "2:4", "3:4", "4:4", "2:3", "3:3" }, 1, conditionItemForCode (m.condition[s]),
                    "Condition - the pattern cycles the stage sounds in: A:B plays in cycle A of every B");
    configureSlider (accentAmountKnobs[i], accentAmountKnobSetup, m.accAmount[s]);
    configureSlider (accentCycleKnobs[i], accentCycleSetup, m.accCycles[s]);

    conditionCombos[i].setLookAndFeel (&compactComboLook);
    pitchSliders[i].setLookAndFeel (&sliderLookAndFeel);
    bindStageControls (s);

    for (juce::Component* c : { (juce::Component*) &pitchSliders[i], (juce::Component*) &pulsesKnobs[i], (juce::Component*) &probabilityKnobs[i],
                                (juce::Component*) &gateKnobs[i], (juce::Component*) &ratchetKnobs[i], (juce::Component*) &velocityKnobs[i],
                                (juce::Component*) &stageOnToggles[i], (juce::Component*) &skipToggles[i], (juce::Component*) &accentToggles[i],
                                (juce::Component*) &tieToggles[i], (juce::Component*) &slideToggles[i], (juce::Component*) &conditionCombos[i],
                                (juce::Component*) &accentAmountKnobs[i], (juce::Component*) &accentCycleKnobs[i] })
        addAndMakeVisible (c);

    for (auto* knobSlider : { &pulsesKnobs[i], &probabilityKnobs[i], &gateKnobs[i], &ratchetKnobs[i], &velocityKnobs[i],
                              &accentAmountKnobs[i], &accentCycleKnobs[i] })
        knobSlider->setLookAndFeel (&knobLookAndFeel);
}

void StageSequencerAudioProcessorEditor::configureMemoryPanel()
{
    const auto& m = processor.getModel();

    for (int slot = 0; slot < numMemorySlots; ++slot)
    {
        auto& button = memoryButtons[(size_t) slot];
        button.setButtonText ("M" + juce::String (slot + 1));
        button.setTooltip ("Memory slot - select it; a stored pattern (*) takes over at the next pattern cycle");
        button.setClickingTogglesState (true);
        button.setRadioGroupId (memoryRadioGroup, juce::dontSendNotification);
        button.setToggleState (slot == selectedMemorySlot, juce::dontSendNotification);
        addAndMakeVisible (button);
    }

    configureButton (memorySaveButton, "SAVE", "Save the current pattern into the selected M1-M6 memory slot");
    configureButton (memoryClearButton, "CLEAR", "Clear only the selected M1-M6 memory slot");
    configureButton (memoryCopyButton, "COPY", "Copy the selected M1-M6 memory slot");
    configureButton (memoryPasteButton, "PASTE", "Paste the copied memory into the selected M1-M6 slot");
    memoryPasteButton.setEnabled (processor.clipboardValid());
    configureToggle (chainToggle, "CHAIN", false, m.memoryChainEnabled, "Chain - play the memories of the chain steps one after another");

    for (auto* button : { &memorySaveButton, &memoryClearButton, &memoryCopyButton, &memoryPasteButton })
        addAndMakeVisible (button);
    addAndMakeVisible (chainToggle);

    for (int i = 0; i < stageCountMax; ++i)
    {
        auto& combo = chainStepCombos[(size_t) i];
        configureCombo (combo, { "OFF", "M1", "M2", "M3", "M4", "M5", "M6" }, 1, chainItemForSlot (m.chainSlot[i]),
                        "Chain step - the memory this step plays (OFF leaves the step out)");
        configureSlider (chainRepeatKnobs[(size_t) i], chainRepeatSetup, m.chainRepeats[i]);
        addAndMakeVisible (combo);
        addAndMakeVisible (chainRepeatKnobs[(size_t) i]);
    }

    bindMemoryPanel();
}

void StageSequencerAudioProcessorEditor::moveControlsIntoScaledContent()
{
    juce::Array<juce::Component*> controls;

    for (auto* child : getChildren())
        if (child != resizableCorner.get())
            controls.add (child);

    for (auto* control : controls)
        removeChildComponent (control);

    scaledContent.setInterceptsMouseClicks (false, true);
    addAndMakeVisible (scaledContent);

    for (auto* control : controls)
        scaledContent.addAndMakeVisible (control);

    resized();
}

void StageSequencerAudioProcessorEditor::loadLogos()
{
    makerLogo.setImage (makerLogoImage(), juce::RectanglePlacement::stretchToFit);
    productLogo.setImage (productLogoImage(), juce::RectanglePlacement::centred);

    for (auto* logo : { &makerLogo, &productLogo })
    {
        logo->setInterceptsMouseClicks (false, false);
        addAndMakeVisible (logo);
        logo->toFront (false);
    }

    if (resizableCorner != nullptr)
        resizableCorner->toFront (false);

    resized();
}

//============================================================================== layout
void StageSequencerAudioProcessorEditor::resized()
{
    using namespace layout;

    prevPresetButton.setBounds (prevPreset);
    presetCombo.setBounds (layout::presetCombo);
    nextPresetButton.setBounds (nextPreset);
    savePresetButton.setBounds (savePreset);
    deletePresetButton.setBounds (deletePreset);
    aboutButton.setBounds (about);
    midiExport.setBounds (layout::midiExport);
    makerLinkButton.setBounds (makerLink);
    versionLabel.setBounds (version);
    undoButton.setBounds (layout::undo);
    redoButton.setBounds (layout::redo);

    directionCombo.setBounds (direction);
    rateCombo.setBounds (rate);
    lengthSlider.setBounds (length);
    accentAmountSlider.setBounds (accentAmount);
    accentModeCombo.setBounds (accentMode);
    mutateButton.setBounds (mutate);
    scaleOnToggle.setBounds (scaleOn);
    rootCombo.setBounds (root);
    scaleCombo.setBounds (scaleType);
    pitchRangeSlider.setBounds (pitchRange);
    randomButton.setBounds (randomize);
    resetAllButton.setBounds (layout::resetAll);
    transposeLengthSlider.setBounds (transposeLength);
    transposeRateCombo.setBounds (transposeRate);
    swingSlider.setBounds (layout::swing);
    humanizeSlider.setBounds (layout::humanize);
    outputChannelCombo.setBounds (layout::outputChannel);
    clockCombo.setBounds (layout::clockSource);
    runButton.setBounds (layout::run);
    ownTempoSlider.setBounds (layout::ownTempo);
    latchToggle.setBounds (layout::latch);
    keysCombo.setBounds (layout::keys);
    keyChannelCombo.setBounds (layout::keyChannel);
    referenceKeySlider.setBounds (layout::referenceKey);

    for (int m = 0; m < numMemorySlots; ++m)
        memoryButtons[(size_t) m].setBounds (memoryButton (m));

    memorySaveButton.setBounds (memorySave);
    memoryClearButton.setBounds (memoryClear);
    chainToggle.setBounds (layout::chainToggle);
    memoryCopyButton.setBounds (memoryCopy);
    memoryPasteButton.setBounds (memoryPaste);

    for (int k = 0; k < stageCountMax; ++k)
    {
        const auto i = (size_t) k;
        transposeKnobs[i].setBounds (transposeKnob (k));
        chainStepCombos[i].setBounds (chainStepCombo (k));
        chainRepeatKnobs[i].setBounds (chainRepeatKnob (k));

        pitchSliders[i].setBounds (pitchSlider (k));
        pulsesKnobs[i].setBounds (pulsesKnob (k));
        probabilityKnobs[i].setBounds (probabilityKnob (k));
        gateKnobs[i].setBounds (gateKnob (k));
        ratchetKnobs[i].setBounds (ratchetKnob (k));
        velocityKnobs[i].setBounds (velocityKnob (k));
        conditionCombos[i].setBounds (conditionCombo (k));
        accentAmountKnobs[i].setBounds (accentAmountKnob (k));
        accentCycleKnobs[i].setBounds (accentCycleKnob (k));
        stageOnToggles[i].setBounds (stageToggle (k, onOffPosition));
        accentToggles[i].setBounds (stageToggle (k, accentPosition));
        tieToggles[i].setBounds (stageToggle (k, tiePosition));
        slideToggles[i].setBounds (stageToggle (k, slidePosition));
        skipToggles[i].setBounds (stageToggle (k, skipPosition));
    }

    staticLayer = {};   // redrawn at the new size by the next paint

    const float s = scaleForSize (getWidth(), getHeight());
    scaledContent.setBounds (0, 0, designWidth, designHeight);
    scaledContent.setTransform (juce::AffineTransform::scale (s));

    makerLogo.setBounds (makerLogoBounds (s));
    productLogo.setBounds (productLogoBounds (s));
    makerLogo.toFront (false);
    productLogo.toFront (false);

    if (resizableCorner != nullptr)
    {
        if (! resizableCorner->getTransform().isIdentity())
            resizableCorner->setTransform ({});
        resizableCorner->toFront (false);
    }
}
} // namespace quorva

/*
 * Builds the editor window and lays it out. The constructor restores the stored width, sets up the
 * header, the table's field controls, the generative buttons and the memory panel, and then moves
 * those controls under one child that carries the scale transform. The logos come after that move,
 * so they stay direct children of the window and are placed in window pixels. resized() runs
 * several times during construction, so it may rely only on constructed members, not on finished
 * setup. The timer starts last, and the width is stored when the editor is destroyed.
 */
#include "StageSequencerAudioProcessorEditor.h"

#include "EditorLayout.h"
#include "EmbeddedImages.h"
#include "UiSettings.h"

namespace quorva
{
namespace
{
    // One tick every 33 ms gives about 30 refreshes a second.
    constexpr int refreshIntervalMs = 33;
    // JUCE treats group id 0 as "no group", so this has to be non-zero and differ from the id of
    // any other radio group under the same parent.
    constexpr int memoryRadioGroup = 7001;
    // The first byte is the alpha: 0xd1 is 209 of 255, so the text is about 82 % opaque.
    const juce::Colour versionTextColour { 0xd1d3d3d3 };

    /** A chain step's repeat knob: a plain rotary with its count below. */
    void configureChainRepeatKnob (juce::Slider& knob, double startValue)
    {
        knob.setTooltip ("Chain repeats - how many pattern cycles this chain step plays");
        knob.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
        knob.setTextBoxStyle (juce::Slider::TextBoxBelow, false, 32, 18);
        // The range has to be set before the value: a new slider runs from 0 to 10 and would clamp
        // a larger start value. The interval of 1.0 keeps the counts whole.
        knob.setRange (chainRepeatsField.lo, chainRepeatsField.hi, 1.0);
        knob.setDoubleClickReturnValue (true, chainRepeatsField.initial);
        knob.setValue (startValue, juce::dontSendNotification);
    }

    // The item ids count from 1 because JUCE reserves id 0 for "nothing selected". Both defaultId
    // and startId are therefore ids from 1 to the number of items, not list indices. The start
    // choice is set without notification, so filling the box does not count as a user's change.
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
        // The default is only stored here; what the button shows at first is startState, which
        // usually comes from the model.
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
StageSequencerAudioProcessorEditor::StageSequencerAudioProcessorEditor (StageSequencerAudioProcessor& p, UserFolders f,
                                                                        ControlTable controls)
    : juce::AudioProcessorEditor (p), processor (p), folders (std::move (f)),
      fieldControls (std::move (controls), p, { knobLookAndFeel, sliderLookAndFeel, compactComboLook })
{
    // An opaque component promises JUCE that paint() covers its whole area, since nothing behind
    // it is drawn. Any change to the painting has to keep that promise.
    setOpaque (true);
    // The second argument asks for the corner grip, which becomes a child of the editor.
    // moveControlsIntoScaledContent() therefore has to leave it out.
    setResizable (true, true);
    setResizeLimits (layout::minimumWidth, layout::minimumHeight, layout::maximumWidth, layout::maximumHeight);
    getConstrainer()->setFixedAspectRatio (layout::designAspect);

    // Only the width is stored; the height is derived from it so that the window opens in the
    // design's proportions. setSize() already calls resized(), before any control has been
    // configured.
    const int width = uiSettings::loadEditorWidth (folders);
    setSize (width, layout::heightForWidth (width));

    configureHeader();
    fieldControls.addTo (*this);
    configureGenerativeButtons();
    configureMemoryPanel();

    // This loop sees direct children only, so it has to run after all the sliders were added and
    // before they move into scaledContent.
    for (auto* child : getChildren())
        if (auto* slider = dynamic_cast<juce::Slider*> (child))
        {
            slider->setColour (juce::Slider::textBoxOutlineColourId, juce::Colours::transparentBlack);
            slider->setColour (juce::Slider::textBoxBackgroundColourId, juce::Colours::transparentBlack);
        }

    moveControlsIntoScaledContent();
    loadLogos();

    // A first reading is taken before the timer runs, so getPlaybackDisplay() has current content
    // even before the first tick.
    display = readPlaybackDisplay();
    startTimer (refreshIntervalMs);
}

StageSequencerAudioProcessorEditor::~StageSequencerAudioProcessorEditor()
{
    // Only the width at closing is kept; resizing in between writes nothing to disk.
    uiSettings::saveEditorWidth (folders, getWidth());
    // Stopped here, while the members a tick would use still exist.
    stopTimer();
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
    // An alpha of 0 hides the button but leaves it clickable. It forms the link area under the
    // maker's logo, which lets clicks pass through.
    makerLinkButton.setAlpha (0.0f);

    // Major and minor of the project version: "v1.0" for every 1.0.x release.
    versionLabel.setText ("v" + juce::String (JucePlugin_VersionString).upToLastOccurrenceOf (".", false, false),
                          juce::dontSendNotification);
    versionLabel.setFont (juce::Font (10.0f));
    versionLabel.setJustificationType (juce::Justification::centredLeft);
    versionLabel.setColour (juce::Label::textColourId, versionTextColour);

    // The casts give the braced list one common element type; without them the compiler could not
    // deduce it from a mix of combo box, buttons and label.
    for (juce::Component* c : { (juce::Component*) &presetCombo, (juce::Component*) &prevPresetButton, (juce::Component*) &nextPresetButton,
                                (juce::Component*) &savePresetButton, (juce::Component*) &deletePresetButton, (juce::Component*) &aboutButton,
                                (juce::Component*) &makerLinkButton, (juce::Component*) &versionLabel })
        addAndMakeVisible (c);

    addAndMakeVisible (midiExport);

    presetBar.refreshPresetList (processor.getCurrentPresetName());
}

void StageSequencerAudioProcessorEditor::configureGenerativeButtons()
{
    configureButton (mutateButton, "MUTATE", "Mutate - one or two small random changes to the pitch or probability of the stages in use");
    configureButton (randomButton, "RANDOM", "Random - new random pitches from the pitch range for the stages in use");
    configureButton (resetAllButton, "RESET ALL", "Reset all - the pattern and its settings back to their defaults (the memories stay)");
    bindGenerativeButtons();

    for (auto* button : { &mutateButton, &randomButton, &resetAllButton })
        addAndMakeVisible (button);
}

void StageSequencerAudioProcessorEditor::configureMemoryPanel()
{
    // The start values below come from the processor's model, so reopening the window shows the
    // chain as it currently is.
    const auto& m = processor.getModel();

    for (int slot = 0; slot < numMemorySlots; ++slot)
    {
        auto& button = memoryButtons[(size_t) slot];
        button.setButtonText ("M" + juce::String (slot + 1));
        button.setTooltip ("Memory slot - select it; a stored pattern (*) takes over at the next pattern cycle");
        button.setClickingTogglesState (true);
        button.setRadioGroupId (memoryRadioGroup, juce::dontSendNotification);
        // Each button gets its state explicitly. With selectedMemorySlot at 0, M1 starts on and
        // the others off; from then on the radio group keeps a single one lit.
        button.setToggleState (slot == selectedMemorySlot, juce::dontSendNotification);
        addAndMakeVisible (button);
    }

    configureButton (memorySaveButton, "SAVE", "Save the current pattern into the selected M1-M6 memory slot");
    configureButton (memoryClearButton, "CLEAR", "Clear only the selected M1-M6 memory slot");
    configureButton (memoryCopyButton, "COPY", "Copy the selected M1-M6 memory slot");
    configureButton (memoryPasteButton, "PASTE", "Paste the copied memory into the selected M1-M6 slot");
    // The clipboard is held by the processor rather than the editor, so a memory copied earlier
    // can still be pasted after the window was closed and reopened.
    memoryPasteButton.setEnabled (processor.clipboardValid());
    configureToggle (chainToggle, "CHAIN", false, m.memoryChainEnabled, "Chain - play the memories of the chain steps one after another");

    for (auto* button : { &memorySaveButton, &memoryClearButton, &memoryCopyButton, &memoryPasteButton })
        addAndMakeVisible (button);
    addAndMakeVisible (chainToggle);

    for (int i = 0; i < stageCountMax; ++i)
    {
        auto& combo = chainStepCombos[(size_t) i];
        // The choices are written out by hand, so they must be changed together with
        // numMemorySlots. chainItemForSlot() turns the model's value into an item id, and the
        // combo's callback turns the id back by subtracting 1.
        configureCombo (combo, { "OFF", "M1", "M2", "M3", "M4", "M5", "M6" }, 1, chainItemForSlot (m.chainSlot[i]),
                        "Chain step - the memory this step plays (OFF leaves the step out)");
        configureChainRepeatKnob (chainRepeatKnobs[(size_t) i], m.chainRepeats[i]);
        addAndMakeVisible (combo);
        addAndMakeVisible (chainRepeatKnobs[(size_t) i]);
    }

    // The callbacks are attached once all the start values are in place, so the setup above cannot
    // reach the processor through them.
    bindMemoryPanel();
}

void StageSequencerAudioProcessorEditor::moveControlsIntoScaledContent()
{
    // The children are gathered first because removing one changes the list that getChildren()
    // returns, which would upset a loop running over it.
    juce::Array<juce::Component*> controls;

    for (auto* child : getChildren())
        if (child != resizableCorner.get())
            controls.add (child);

    for (auto* control : controls)
        removeChildComponent (control);

    // The container takes no clicks itself but lets its children have them. If it took them, its
    // empty areas would catch clicks meant for the window.
    scaledContent.setInterceptsMouseClicks (false, true);
    addAndMakeVisible (scaledContent);

    // Adding them in the gathered order keeps their stacking. The memory buttons also end up with
    // one common parent again, which JUCE's radio groups need.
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
        // Clicks fall through the images to what lies beneath, and the link button depends on
        // that.
        logo->setInterceptsMouseClicks (false, false);
        addAndMakeVisible (logo);
        logo->toFront (false);
    }

    if (resizableCorner != nullptr)
        resizableCorner->toFront (false);

    // The logos had no image or parent during the earlier layout passes, so one more pass places
    // and stacks them.
    resized();
}

//============================================================================== layout
void StageSequencerAudioProcessorEditor::resized()
{
    using namespace layout;

    prevPresetButton.setBounds (prevPreset);
    // Inside this method the member presetCombo hides the rectangle of the same name despite the
    // using directive, so the rectangle needs its namespace. The same holds for midiExport and
    // chainToggle.
    presetCombo.setBounds (layout::presetCombo);
    nextPresetButton.setBounds (nextPreset);
    savePresetButton.setBounds (savePreset);
    deletePresetButton.setBounds (deletePreset);
    aboutButton.setBounds (about);
    midiExport.setBounds (layout::midiExport);
    makerLinkButton.setBounds (makerLink);
    versionLabel.setBounds (version);

    fieldControls.layOut();
    mutateButton.setBounds (mutate);
    randomButton.setBounds (randomize);
    resetAllButton.setBounds (layout::resetAll);

    for (int m = 0; m < numMemorySlots; ++m)
        memoryButtons[(size_t) m].setBounds (memoryButton (m));

    memorySaveButton.setBounds (memorySave);
    memoryClearButton.setBounds (memoryClear);
    chainToggle.setBounds (layout::chainToggle);
    memoryCopyButton.setBounds (memoryCopy);
    memoryPasteButton.setBounds (memoryPaste);

    for (int i = 0; i < stageCountMax; ++i)
    {
        chainStepCombos[(size_t) i].setBounds (chainStepCombo (i));
        chainRepeatKnobs[(size_t) i].setBounds (chainRepeatKnob (i));
    }

    staticLayer = {};   // redrawn at the new size by the next paint

    // The controls keep their design coordinates at every window size; only this transform
    // changes. A design 1500 wide in a window 1050 wide, at the same proportions, is drawn at 0.7.
    const float s = scaleForSize (getWidth(), getHeight());
    scaledContent.setBounds (0, 0, designWidth, designHeight);
    scaledContent.setTransform (juce::AffineTransform::scale (s));

    // The logos are not under the transform, so their bounds have to include the scale.
    makerLogo.setBounds (makerLogoBounds (s));
    productLogo.setBounds (productLogoBounds (s));
    makerLogo.toFront (false);
    productLogo.toFront (false);

    if (resizableCorner != nullptr)
    {
        // The grip works in window pixels, so a transform left on it would shift and resize it.
        // Raising it after the logos keeps it on top, where it can be grabbed.
        if (! resizableCorner->getTransform().isIdentity())
            resizableCorner->setTransform ({});
        resizableCorner->toFront (false);
    }
}
} // namespace quorva

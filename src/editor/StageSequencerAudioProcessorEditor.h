/*
 * Declares the editor and, through the order of its members, fixes how it is built and torn down.
 * Members are constructed from top to bottom and destroyed in reverse, so what others refer to
 * stands above them: the looks before the controls, the processor and folders before the helpers
 * that take them, and the field controls before the named handles fetched from them. User actions
 * go from the controls to the processor, while the timer brings the model's state back. The method
 * bodies are spread over several sources, with the button and memory callbacks under actions/.
 */
#pragma once

#include "EditorControls.h"
#include "FieldControls.h"
#include "PlaybackDisplay.h"
#include "UserFolders.h"
#include "actions/AboutBox.h"
#include "actions/MidiExport.h"
#include "actions/PresetBar.h"
#include "controls/CompactComboLookAndFeel.h"
#include "controls/QuorvaKnobLookAndFeel.h"
#include "controls/QuorvaSliderLookAndFeel.h"
#include "controls/ResettableComboBox.h"
#include "controls/ResettableRangeSlider.h"
#include "controls/ResettableToggleButton.h"
#include "controls/TextLayoutCache.h"
#include "../processor/StageSequencerAudioProcessor.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>

namespace quorva
{
/** The plug-in's window: every control laid out once in a 1500 x 900 design space that is
    scaled uniformly to the window. Controls call into the processor; a 33 ms timer writes the
    model back into them without notification, so no callback loop can form. */
class StageSequencerAudioProcessorEditor : public juce::AudioProcessorEditor,
                                           private juce::Timer
{
public:
    // The defaults give the plug-in its normal folders and control table; a caller can pass
    // others, for example folders that keep a test away from the user's own files. Both are taken
    // by value and moved into the members.
    explicit StageSequencerAudioProcessorEditor (StageSequencerAudioProcessor& processor,
                                                 UserFolders folders = UserFolders::standard(),
                                                 ControlTable controls = editorControls());
    ~StageSequencerAudioProcessorEditor() override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void timerCallback() override;

    // One control per stage, indexed from 0 to stageCountMax - 1.
    template <typename Control> using PerStage = std::array<Control, stageCountMax>;

    //============================================================================== members, in construction order
    QuorvaKnobLookAndFeel knobLookAndFeel;
    // The looks are passed to fieldControls and have to outlive every control that uses them,
    // because a JUCE component does not own its look. Standing first, they are destroyed last.
    QuorvaSliderLookAndFeel sliderLookAndFeel;
    CompactComboLookAndFeel compactComboLook;
    // Parent of all controls except the logos and the corner grip. It has design size and carries
    // the scale transform; it does not own the controls, which remain members of the editor or of
    // fieldControls.
    juce::Component scaledContent;
    juce::ImageComponent makerLogo, productLogo;

    // Not owned: the processor has to outlive its editor.
    StageSequencerAudioProcessor& processor;
    // Used from the first layout, which reads the stored width, to the destructor, which writes
    // it.
    const UserFolders folders;

    juce::ComboBox presetCombo;
    juce::TextButton prevPresetButton, nextPresetButton, savePresetButton, deletePresetButton;

    int lastSeenRevision = 0;

    juce::TextButton aboutButton, makerLinkButton;
    juce::Label versionLabel;

    // Takes the combo box and buttons declared above, so it has to stay below them. The callback
    // lets the preset bar ask for a full repaint of the window.
    PresetBar presetBar { processor, folders, { presetCombo, prevPresetButton, nextPresetButton, savePresetButton, deletePresetButton },
                          [this] { repaint(); } };
    // Declared after its two buttons and so destroyed before them; its destructor still clears
    // their click callbacks.
    AboutBox aboutBox { aboutButton, makerLinkButton };
    MidiExportControl midiExport { processor, folders };

    /** The field controls, made from the control table. */
    FieldControls fieldControls;

    // The table's controls that the editor's own code and its callers address by name.
    ControlCopies<juce::Slider> pitchSliders = fieldControls.copiesOf<juce::Slider> (fieldPitch);
    // Each of these handles is fetched from fieldControls while the editor is being constructed,
    // so none may move above it. The template argument has to match the kind of control the table
    // makes for that field.
    ControlCopies<juce::Slider> pulsesKnobs = fieldControls.copiesOf<juce::Slider> (fieldPulses);
    ControlCopies<juce::Slider> probabilityKnobs = fieldControls.copiesOf<juce::Slider> (fieldProbability);
    ControlCopies<juce::Slider> gateKnobs = fieldControls.copiesOf<juce::Slider> (fieldGate);
    ControlCopies<juce::Slider> ratchetKnobs = fieldControls.copiesOf<juce::Slider> (fieldRatchet);
    ControlCopies<juce::Slider> velocityKnobs = fieldControls.copiesOf<juce::Slider> (fieldVelocity);
    ControlCopies<ResettableToggleButton> stageOnToggles = fieldControls.copiesOf<ResettableToggleButton> (fieldOn);
    ControlCopies<ResettableToggleButton> skipToggles = fieldControls.copiesOf<ResettableToggleButton> (fieldSkip);
    ControlCopies<ResettableToggleButton> accentToggles = fieldControls.copiesOf<ResettableToggleButton> (fieldAccent);
    ControlCopies<ResettableToggleButton> tieToggles = fieldControls.copiesOf<ResettableToggleButton> (fieldTie);
    ControlCopies<ResettableToggleButton> slideToggles = fieldControls.copiesOf<ResettableToggleButton> (fieldSlide);
    ControlCopies<ResettableComboBox> conditionCombos = fieldControls.copiesOf<ResettableComboBox> (fieldCondition);
    // These belong to the field fieldAccAmount and are distinct from the single accentAmountSlider
    // below, which edits accentAmountField.
    ControlCopies<juce::Slider> accentAmountKnobs = fieldControls.copiesOf<juce::Slider> (fieldAccAmount);
    ControlCopies<juce::Slider> accentCycleKnobs = fieldControls.copiesOf<juce::Slider> (fieldAccCycles);
    ControlCopies<juce::Slider> transposeKnobs = fieldControls.copiesOf<juce::Slider> (transposeStepField);

    // From here on the handles are plain references to single controls owned by fieldControls.
    // They are bound once, during construction, and cannot be pointed at another control later.
    ResettableComboBox& directionCombo = fieldControls.of<ResettableComboBox> (directionField);
    ResettableComboBox& rateCombo = fieldControls.of<ResettableComboBox> (rateField);
    juce::Slider& lengthSlider = fieldControls.of<juce::Slider> (mainLengthField);
    juce::Slider& accentAmountSlider = fieldControls.of<juce::Slider> (accentAmountField);
    // Note the field behind it: this combo edits accumulatorModeField, whatever its own name
    // suggests.
    ResettableComboBox& accentModeCombo = fieldControls.of<ResettableComboBox> (accumulatorModeField);
    juce::Slider& transposeLengthSlider = fieldControls.of<juce::Slider> (transposeLengthField);
    ResettableComboBox& transposeRateCombo = fieldControls.of<ResettableComboBox> (transposeRateField);
    ResettableToggleButton& scaleOnToggle = fieldControls.of<ResettableToggleButton> (scaleQuantizeField);
    ResettableComboBox& rootCombo = fieldControls.of<ResettableComboBox> (scaleRootField);
    ResettableComboBox& scaleCombo = fieldControls.of<ResettableComboBox> (scaleTypeField);
    // The range slider is looked up through the field of its low end; there is no second handle
    // for the high end.
    ResettableRangeSlider& pitchRangeSlider = fieldControls.of<ResettableRangeSlider> (pitchRangeLowField);
    juce::Slider& swingSlider = fieldControls.of<juce::Slider> (swingField);
    juce::Slider& humanizeSlider = fieldControls.of<juce::Slider> (humanizeField);
    ResettableComboBox& outputChannelCombo = fieldControls.of<ResettableComboBox> (outputChannelField);
    ResettableComboBox& clockCombo = fieldControls.of<ResettableComboBox> (clockSourceField);
    ResettableToggleButton& runButton = fieldControls.of<ResettableToggleButton> (runField);
    juce::Slider& ownTempoSlider = fieldControls.of<juce::Slider> (ownTempoField);
    ResettableToggleButton& latchToggle = fieldControls.of<ResettableToggleButton> (latchField);
    ResettableComboBox& keysCombo = fieldControls.of<ResettableComboBox> (keyModeField);
    ResettableComboBox& keyChannelCombo = fieldControls.of<ResettableComboBox> (keyChannelField);
    juce::Slider& referenceKeySlider = fieldControls.of<juce::Slider> (referenceKeyField);

    // These buttons trigger actions instead of holding a field's value, so they are not in the
    // control table and the editor places them itself.
    juce::TextButton mutateButton, randomButton, resetAllButton;

    std::array<juce::TextButton, numMemorySlots> memoryButtons;
    juce::TextButton memorySaveButton, memoryClearButton, memoryCopyButton, memoryPasteButton;
    // Counts from 0, so 0 is M1. It belongs to the editor, and a new window starts with M1
    // selected. SAVE, CLEAR, COPY and PASTE read it at the moment of the click.
    int selectedMemorySlot = 0;
    ResettableToggleButton chainToggle;
    PerStage<ResettableComboBox> chainStepCombos;
    PerStage<juce::Slider> chainRepeatKnobs;

    /** What the last tick published for painting: the cells, the glow and the repeat counter. */
    const PlaybackDisplay& getPlaybackDisplay() const noexcept    { return display; }

private:
    //============================================================================== construction
    void configureHeader();
    void configureGenerativeButtons();
    void configureMemoryPanel();
    // Has to run after the configure methods, since it moves just the children present at that
    // moment, and before loadLogos(), whose images must stay outside the scaled content.
    void moveControlsIntoScaledContent();
    void loadLogos();

    //============================================================================== bindings (actions/)
    void bindGenerativeButtons();
    void bindMemoryPanel();
    void selectMemorySlot (int slot);
    void copySelectedMemory();
    void pasteIntoSelectedMemory();

    //============================================================================== refresh
    void refreshControlsFromModel();
    void refreshEnabledStates();
    void repaintChangedDisplay (const PlaybackDisplay& previous);
    void repaintDesignArea (juce::Rectangle<int> designArea);
    void coverControl (juce::Component& control);
    PlaybackDisplay readPlaybackDisplay() const;

    //============================================================================== painting
    void paintStaticLayer (juce::Graphics& g) const;
    void paintLiveLayer (juce::Graphics& g) const;
    const juce::Image& staticLayerFor (float physicalScale);

    // JUCE shows tooltips only while a TooltipWindow exists. The shared pointer lets all open
    // editors in the process use one window, created with the first and deleted with the last.
    juce::SharedResourcePointer<juce::TooltipWindow> tooltipWindow;
    // Hands a control to coverControl() through a callback that captures this, so it must not be
    // used beyond the editor's lifetime.
    QuietUpdates quietly { [this] (juce::Component& control) { coverControl (control); } };
    PlaybackDisplay display;
    // Mutable so that the const paint methods can fill the cache while drawing.
    mutable TextLayoutCache panelText;
    // Cached picture of the parts that do not move. resized() empties it, which makes the next
    // paint draw it again.
    juce::Image staticLayer;
    PlaybackDisplay::StaticKey staticLayerKey;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StageSequencerAudioProcessorEditor)
};
} // namespace quorva

#pragma once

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
    explicit StageSequencerAudioProcessorEditor (StageSequencerAudioProcessor& processor,
                                                 UserFolders folders = UserFolders::standard());
    ~StageSequencerAudioProcessorEditor() override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void timerCallback() override;
    bool keyPressed (const juce::KeyPress& key) override;

    template <typename Control> using PerStage = std::array<Control, stageCountMax>;

    //============================================================================== members, in construction order
    QuorvaKnobLookAndFeel knobLookAndFeel;
    QuorvaSliderLookAndFeel sliderLookAndFeel;
    CompactComboLookAndFeel compactComboLook;
    juce::Component scaledContent;
    juce::ImageComponent makerLogo, productLogo;

    StageSequencerAudioProcessor& processor;
    const UserFolders folders;

    juce::ComboBox presetCombo;
    juce::TextButton prevPresetButton, nextPresetButton, savePresetButton, deletePresetButton;

    int lastSeenRevision = 0;

    juce::TextButton aboutButton, makerLinkButton;
    juce::Label versionLabel;
    juce::TextButton undoButton, redoButton;

    PresetBar presetBar { processor, folders, { presetCombo, prevPresetButton, nextPresetButton, savePresetButton, deletePresetButton },
                          [this] { repaint(); } };
    AboutBox aboutBox { aboutButton, makerLinkButton };
    MidiExportControl midiExport { processor, folders };

    PerStage<juce::Slider> pitchSliders, pulsesKnobs, probabilityKnobs, gateKnobs, ratchetKnobs, velocityKnobs;
    PerStage<ResettableToggleButton> stageOnToggles, skipToggles, accentToggles, tieToggles, slideToggles;
    PerStage<ResettableComboBox> conditionCombos;
    PerStage<juce::Slider> accentAmountKnobs, accentCycleKnobs;

    ResettableComboBox directionCombo, rateCombo;
    juce::Slider lengthSlider, accentAmountSlider;
    ResettableComboBox accentModeCombo;
    juce::TextButton mutateButton;
    PerStage<juce::Slider> transposeKnobs;
    juce::Slider transposeLengthSlider;
    ResettableComboBox transposeRateCombo;
    ResettableToggleButton scaleOnToggle;
    ResettableComboBox rootCombo, scaleCombo;
    ResettableRangeSlider pitchRangeSlider;
    juce::TextButton randomButton, resetAllButton;
    juce::Slider swingSlider, humanizeSlider;
    ResettableComboBox outputChannelCombo;

    ResettableComboBox clockCombo;
    ResettableToggleButton runButton;
    juce::Slider ownTempoSlider;
    ResettableToggleButton latchToggle;
    ResettableComboBox keysCombo, keyChannelCombo;
    juce::Slider referenceKeySlider;

    std::array<juce::TextButton, numMemorySlots> memoryButtons;
    juce::TextButton memorySaveButton, memoryClearButton, memoryCopyButton, memoryPasteButton;
    int selectedMemorySlot = 0;
    ResettableToggleButton chainToggle;
    PerStage<ResettableComboBox> chainStepCombos;
    PerStage<juce::Slider> chainRepeatKnobs;

    /** What the last tick published for painting: the cells, the glow and the repeat counter. */
    const PlaybackDisplay& getPlaybackDisplay() const noexcept    { return display; }

private:
    //============================================================================== construction
    void configureHeader();
    void configureGlobalControls();
    void configurePlayPanel();
    void configureTransposeKnobs();
    void configureStageControls (int stage);
    void configureMemoryPanel();
    void moveControlsIntoScaledContent();
    void loadLogos();

    //============================================================================== bindings (actions/)
    void bindGlobalControls();
    void bindPlayPanel();
    void bindTransposeKnob (int step);
    void bindStageControls (int stage);
    void bindMemoryPanel();
    void selectMemorySlot (int slot);
    void copySelectedMemory();
    void pasteIntoSelectedMemory();
    void configureUndoControls();
    void refreshUndoButtons();

    //============================================================================== refresh
    void refreshControlsFromModel();
    void refreshEnabledStates();
    void repaintChangedDisplay (const PlaybackDisplay& previous);
    void repaintDesignArea (juce::Rectangle<int> designArea);
    void show (juce::Slider& slider, double value);
    void show (juce::ComboBox& combo, int itemId);
    void show (juce::Button& button, bool on);
    void showText (juce::Button& button, const juce::String& text);
    void showEnabled (juce::Component& control, bool enabled);
    void showAlpha (juce::Component& control, float alpha);
    void showThumbColour (juce::Slider& slider, juce::Colour colour);
    void coverControl (juce::Component& control);
    PlaybackDisplay readPlaybackDisplay() const;

    //============================================================================== painting
    void paintStaticLayer (juce::Graphics& g) const;
    void paintLiveLayer (juce::Graphics& g) const;
    const juce::Image& staticLayerFor (float physicalScale);

    juce::SharedResourcePointer<juce::TooltipWindow> tooltipWindow;
    PlaybackDisplay display;
    mutable TextLayoutCache panelText;
    juce::Image staticLayer;
    PlaybackDisplay::StaticKey staticLayerKey;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StageSequencerAudioProcessorEditor)
};
} // namespace quorva

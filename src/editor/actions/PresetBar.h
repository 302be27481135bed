#pragma once

#include "PresetLibrary.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>

namespace quorva
{
/** What the preset bar's controls do: the combo lists the user presets, then the factory
    presets under a heading of their own, and loads the one picked; the arrows step through both
    with wrap-around; "SAVE" and "DELETE" ask through modal dialogs. A factory preset is never
    deleted or overwritten: saving while one is selected offers its name for a user preset.
    The controls belong to the editor, which must keep them alive for as long as this bar. */
class PresetBar
{
public:
    struct Controls
    {
        juce::ComboBox& presetCombo;
        juce::Button& prevPresetButton;
        juce::Button& nextPresetButton;
        juce::Button& savePresetButton;
        juce::Button& deletePresetButton;
    };

    /** Installs the controls' callbacks. onPresetLoaded runs after a preset was loaded (the
        editor repaints). */
    PresetBar (StageSequencerAudioProcessor& processor, const UserFolders& folders, Controls controls,
               std::function<void()> onPresetLoaded);

    /** Closes an open dialog; its completion then finds no bar and does nothing. */
    ~PresetBar();

    /** Rebuilds the list from the folder and selects nameToSelect when it is there (the user
        preset when both sections hold it; nothing when neither does), without loading anything;
        enables the arrows and "DELETE" to match. Runs again by itself when the one-time copy of
        the legacy presets has added presets, keeping the selected preset, or selecting the
        processor's current preset when none is. */
    void refreshPresetList (const juce::String& nameToSelect);

    void loadSelectedPreset();
    void deleteSelectedPreset();

    /** Saves under the sanitised name and selects it; a warning box tells of an invalid name
        or a failed write. */
    void savePreset (const juce::String& rawName);

    void selectPreviousPreset();
    void selectNextPreset();

    void openSaveDialog();
    void openDeleteDialog();

    static constexpr const char* factoryHeading = "FACTORY PRESETS";

    /** The user presets' names in list order; the factory presets follow them in the combo. */
    const juce::StringArray& getPresetNames() const noexcept    { return presetNames; }
    juce::AlertWindow* getSaveDialog() const noexcept           { return savePresetDialog.get(); }
    juce::AlertWindow* getDeleteDialog() const noexcept         { return deletePresetDialog.get(); }

private:
    using DialogMember = std::unique_ptr<juce::AlertWindow> PresetBar::*;

    struct ListedPreset
    {
        juce::String name;
        bool factory = false;
    };

    /** The preset listed under a combo item ID: user presets from 1, factory presets after them. */
    std::optional<ListedPreset> presetWithId (int itemId) const;
    std::optional<ListedPreset> selectedPreset() const;
    /** The selected preset's name; empty when none is selected. */
    juce::String selectedPresetName() const;
    int listedCount() const noexcept;
    void stepSelection (int direction);
    void showModal (DialogMember dialog, std::function<void (PresetBar&, int result)> onResult);
    static void showWarning (const juce::String& message);

    Controls controls;
    std::function<void()> onPresetLoaded;

    juce::StringArray presetNames;
    const juce::StringArray factoryNames;
    bool ignorePresetComboChange = false;
    std::unique_ptr<juce::AlertWindow> savePresetDialog, deletePresetDialog;

    // Last, so that a legacy copy it runs has stopped before the rest of the bar is gone.
    PresetLibrary library;

    JUCE_DECLARE_WEAK_REFERENCEABLE (PresetBar)
    JUCE_DECLARE_NON_COPYABLE (PresetBar)
};
} // namespace quorva

/*
 * Wires the editor's combo and buttons to the preset library. The combo's selected item ID is the
 * one record of what is selected: presetWithId turns it into a user or factory preset, and
 * loading, deleting and both dialogs start from that. The arrows only move the selection, and the
 * combo's change callback then loads the preset. Saving and deleting run after a modal dialog was
 * confirmed and end in refreshPresetList, which refills the combo without loading anything.
 */
#include "PresetBar.h"

#include "../../processor/StageSequencerAudioProcessor.h"
#include "../../state/FactoryPresets.h"

namespace quorva
{
namespace
{
    juce::StringArray factoryPresetNames()
    {
        juce::StringArray names;

        for (const auto& preset : factoryPresets())
            names.add (preset.name);

        return names;
    }
} // namespace

PresetBar::PresetBar (StageSequencerAudioProcessor& processor, const UserFolders& folders, Controls c,
                      std::function<void()> presetLoaded)
    : controls (c), onPresetLoaded (std::move (presetLoaded)), factoryNames (factoryPresetNames()),
      library (processor, folders, [this, owner = &processor]
      {
          // The selection is carried over by name because the copied presets shift the IDs: a
          // factory preset with ID 1 in a list without user presets has ID 4 once three were
          // added.
          const auto selected = selectedPresetName();
          refreshPresetList (selected.isNotEmpty() ? selected : owner->getCurrentPresetName());
      })
{
    controls.presetCombo.onChange = [this]
    {
        if (! ignorePresetComboChange)
            loadSelectedPreset();
    };

    controls.prevPresetButton.onClick = [this] { selectPreviousPreset(); };
    controls.nextPresetButton.onClick = [this] { selectNextPreset(); };
    controls.savePresetButton.onClick = [this] { openSaveDialog(); };
    controls.deletePresetButton.onClick = [this] { openDeleteDialog(); };
}

PresetBar::~PresetBar()
{
    // Cleared first, because the dialogs are destroyed after this body and their completions must
    // already find no bar.
    masterReference.clear();

    // The controls outlive this bar, and their callbacks hold its address.
    controls.presetCombo.onChange = nullptr;
    controls.prevPresetButton.onClick = nullptr;
    controls.nextPresetButton.onClick = nullptr;
    controls.savePresetButton.onClick = nullptr;
    controls.deletePresetButton.onClick = nullptr;
}

void PresetBar::refreshPresetList (const juce::String& nameToSelect)
{
    const auto names = library.listPresetNames();
    auto& combo = controls.presetCombo;

    const juce::ScopedValueSetter<bool> ignoring (ignorePresetComboChange, true);

    // Refilling a long list costs far more than comparing it.
    if (names != presetNames || combo.getNumItems() != names.size() + factoryNames.size())
    {
        // The item count in the test above forces the first fill when there are no user presets:
        // the names then equal the initial empty list although the combo is still empty.
        combo.clear (juce::dontSendNotification);
        presetNames = names;
        combo.addItemList (presetNames, 1);

        if (! factoryNames.isEmpty())
        {
            combo.addSectionHeading (factoryHeading);
            // IDs run on across the sections, and the heading takes none: three user presets have
            // 1 to 3, and the first factory preset has 4. presetWithId counts on this order.
            combo.addItemList (factoryNames, presetNames.size() + 1);
        }
    }

    // User preset names are file names, and factory preset names differ from each other: at
    // most one matches in each section, and the user's own comes first.
    const auto userIndex = presetNames.indexOf (nameToSelect);
    const auto factoryIndex = factoryNames.indexOf (nameToSelect);
    // With three user presets, the factory preset at index 2 gets ID 3 + 2 + 1 = 6. An ID of 0
    // clears the selection when neither section has the name.
    combo.setSelectedId (userIndex >= 0 ? userIndex + 1 : (factoryIndex >= 0 ? presetNames.size() + factoryIndex + 1 : 0),
                         juce::dontSendNotification);

    const auto selected = selectedPreset();
    // Follows what was really selected, not the name asked for: an unknown name turns "DELETE" off
    // while the arrows stay usable.
    controls.deletePresetButton.setEnabled (selected.has_value() && ! selected->factory);
    controls.prevPresetButton.setEnabled (listedCount() > 0);
    controls.nextPresetButton.setEnabled (listedCount() > 0);
}

int PresetBar::listedCount() const noexcept
{
    return presetNames.size() + factoryNames.size();
}

std::optional<PresetBar::ListedPreset> PresetBar::presetWithId (int itemId) const
{
    // No selection is ID 0, hence position -1, which fails both range checks below and gives
    // nothing.
    const auto position = itemId - 1;

    if (juce::isPositiveAndBelow (position, presetNames.size()))
        return ListedPreset { presetNames[position], false };

    // Takes the user presets off first: with three of them, ID 6 is position 5 and factory index
    // 2.
    if (juce::isPositiveAndBelow (position - presetNames.size(), factoryNames.size()))
        return ListedPreset { factoryNames[position - presetNames.size()], true };

    return {};
}

std::optional<PresetBar::ListedPreset> PresetBar::selectedPreset() const
{
    return presetWithId (controls.presetCombo.getSelectedId());
}

juce::String PresetBar::selectedPresetName() const
{
    const auto selected = selectedPreset();
    return selected.has_value() ? selected->name : juce::String();
}

void PresetBar::loadSelectedPreset()
{
    // The result holds a copy of the name, so it stays valid even if the list is refilled during
    // the load.
    const auto selected = selectedPreset();

    if (! selected.has_value()
        || ! (selected->factory ? library.loadFactoryPreset (selected->name) : library.loadPreset (selected->name)))
        return;

    // Picking from the combo or stepping with the arrows does not pass through refreshPresetList,
    // so the button is brought up to date here.
    controls.deletePresetButton.setEnabled (! selected->factory);

    if (onPresetLoaded != nullptr)
        onPresetLoaded();
}

void PresetBar::deleteSelectedPreset()
{
    // Checked again although openDeleteDialog did so, because this method can also be called
    // without the dialog.
    const auto selected = selectedPreset();

    if (! selected.has_value() || selected->factory)
        return;

    library.deletePreset (selected->name);
    // The empty name leaves nothing selected, so no neighbouring preset is loaded in place of the
    // deleted one.
    refreshPresetList ({});
}

void PresetBar::savePreset (const juce::String& rawName)
{
    const auto outcome = library.savePreset (rawName);

    switch (outcome.result)
    {
        // Selects the sanitised name, which is the one listed: "Bass/Lead" typed in appears as
        // "Bass_Lead".
        case PresetLibrary::SaveResult::saved:          refreshPresetList (outcome.name); break;
        case PresetLibrary::SaveResult::invalidName:    showWarning ("Please enter a valid preset name."); break;
        case PresetLibrary::SaveResult::writeFailed:    showWarning ("The preset could not be saved."); break;
    }
}

void PresetBar::selectPreviousPreset()  { stepSelection (-1); }
void PresetBar::selectNextPreset()      { stepSelection (1); }

void PresetBar::stepSelection (int direction)
{
    const int count = listedCount();

    if (count == 0)
        return;

    const int selectedId = controls.presetCombo.getSelectedId();
    // Adding count keeps the left side of the remainder from going negative. With 13 presets,
    // stepping back from ID 1 gives (0 - 1 + 13) % 13 = 12, so ID 13, and stepping on from ID 13
    // gives ID 1. Without a selection, forward starts at the first preset and back at the last.
    const int position = (selectedId >= 1 && selectedId <= count) ? (selectedId - 1 + direction + count) % count
                                                                  : (direction < 0 ? count - 1 : 0);

    // The synchronous notification runs the combo's onChange, so the preset is loaded before this
    // returns. With a single preset already selected the ID does not change and nothing is loaded
    // again.
    controls.presetCombo.setSelectedId (position + 1, juce::sendNotificationSync);
}

void PresetBar::openSaveDialog()
{
    savePresetDialog.reset();
    savePresetDialog = std::make_unique<juce::AlertWindow> ("Save QUORVA Preset", "Enter a name for this preset:",
                                                            juce::MessageBoxIconType::NoIcon);
    // A factory preset is saved as a user preset: its name is offered, to keep or change.
    const auto selected = selectedPreset();
    savePresetDialog->addTextEditor ("name", selected.has_value() && selected->factory ? selected->name : juce::String(), "Preset Name:");
    savePresetDialog->addButton ("Save", 1, juce::KeyPress (juce::KeyPress::returnKey));
    savePresetDialog->addButton ("Cancel", 0, juce::KeyPress (juce::KeyPress::escapeKey));

    showModal (&PresetBar::savePresetDialog, [] (PresetBar& bar, int result)
    {
        // The dialog still exists here, as showModal destroys it only after this callback.
        if (result == 1)
            bar.savePreset (bar.savePresetDialog->getTextEditorContents ("name"));
    });
}

void PresetBar::openDeleteDialog()
{
    const auto selected = selectedPreset();

    if (! selected.has_value() || selected->factory)
        return;

    deletePresetDialog.reset();
    deletePresetDialog = std::make_unique<juce::AlertWindow> ("Delete QUORVA Preset",
                                                              "Delete preset \"" + controls.presetCombo.getText() + "\"?",
                                                              juce::MessageBoxIconType::WarningIcon);
    // Unlike "Save", this button has no shortcut key, so Return does not delete.
    deletePresetDialog->addButton ("Delete", 1);
    deletePresetDialog->addButton ("Cancel", 0, juce::KeyPress (juce::KeyPress::escapeKey));

    // The dialog is passed as a pointer to member, so that the completion can look up which window
    // the bar holds by then.
    showModal (&PresetBar::deletePresetDialog, [] (PresetBar& bar, int result)
    {
        if (result == 1)
            bar.deleteSelectedPreset();
    });
}

void PresetBar::showModal (DialogMember dialog, std::function<void (PresetBar&, int)> onResult)
{
    // Alert-window buttons take keyboard focus, and a focused button clicks on Return: "Delete"
    // would confirm on Return and "Cancel" would swallow the save dialog's Return. Keys go to the
    // name field, or the window, whose shortcuts decide.
    for (auto* child : (this->*dialog)->getChildren())
        if (auto* button = dynamic_cast<juce::Button*> (child))
            button->setWantsKeyboardFocus (false);

    // The completion may come after this bar, or this dialog, is gone: a dialog destroyed before
    // it was answered also completes (with 0), possibly while a newer dialog of its kind is open.
    juce::WeakReference<PresetBar> bar (this);
    // Comparing plain addresses would not be enough, as a newer dialog may be given the address of
    // a destroyed one; this pointer turns null instead.
    juce::Component::SafePointer<juce::AlertWindow> shown ((this->*dialog).get());

    (this->*dialog)->enterModalState (true, juce::ModalCallbackFunction::create ([bar, shown, dialog, onResult] (int result)
    {
        auto* owner = bar.get();

        if (owner == nullptr || shown == nullptr || (owner->*dialog).get() != shown.getComponent())
            return;

        // The result is handled before the dialog is destroyed, since saving reads the name from
        // its text field. The bar owns the window, which is why enterModalState is told not to
        // delete it.
        onResult (*owner, result);
        (owner->*dialog).reset();
    }), false);
}

void PresetBar::showWarning (const juce::String& message)
{
    // The box is shown without waiting for an answer and keeps no link to the bar, which may go
    // while it is open.
    juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, "QUORVA SEQ", message);
}
} // namespace quorva

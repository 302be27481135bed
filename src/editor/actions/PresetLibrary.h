#pragma once

#include "../UserFolders.h"

#include <juce_core/juce_core.h>

namespace quorva
{
class StageSequencerAudioProcessor;

/** User presets on disk: one file per preset, named after the preset, holding the processor's
    whole state block. Message thread only; every operation runs synchronously. */
class PresetLibrary
{
public:
    static constexpr const char* presetExtension = ".quorvapreset";
    static constexpr const char* migrationMarkerName = ".quorva_legacy_presets_migrated_v1";
    static constexpr const char* migrationMarkerText = "QUORVA legacy preset migration completed.\r\n";
    static constexpr int maxPresetNameLength = 80;

    /** Larger than any state block the processor writes by far; a bigger file is not read. */
    static constexpr juce::int64 maxPresetFileSize = 16 * 1024 * 1024;

    PresetLibrary (StageSequencerAudioProcessor& processor, const UserFolders& folders);

    /** Trims white space, turns the characters that file systems refuse, control characters
        and code points that no character has into underscores, drops trailing dots and spaces,
        then keeps the first 80 characters. An empty result is no valid name. */
    static juce::String sanitisePresetName (const juce::String& rawName);

    /** The preset folder, created if missing, after the one-time copy of the legacy presets.
        An empty file when there is no folder to use. */
    juce::File getPresetFolder();

    /** The preset names in list order: the "*.quorvapreset" files directly in the folder,
        sorted by file name with every character folded to upper case. */
    juce::StringArray listPresetNames();

    enum class SaveResult { saved, invalidName, writeFailed };

    struct SaveOutcome
    {
        SaveResult result;
        juce::String name;  // the sanitised name
    };

    /** Stores the processor's state under the sanitised name, replacing a preset of that name
        in one step. The processor's current preset name becomes that name first, so the file
        carries it. */
    SaveOutcome savePreset (const juce::String& rawName);

    /** Hands the preset's bytes to the processor and makes the name its current preset name.
        False, with nothing changed, when the file cannot be read, is empty or is too large. */
    bool loadPreset (const juce::String& name);

    /** Deletes the preset's file (never a folder), and clears the processor's current preset
        name when it names this preset. */
    void deletePreset (const juce::String& name);

private:
    /** preset folder / (name + extension), or an empty file for a name that would leave the
        folder or when there is no folder. */
    juce::File presetFile (const juce::String& name);
    void migrateLegacyPresets (const juce::File& folder, const juce::File& marker);

    StageSequencerAudioProcessor& processor;
    juce::File presetFolder, legacyPresetFolder;
};
} // namespace quorva

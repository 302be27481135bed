#pragma once

#include "../UserFolders.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <unordered_map>

namespace quorva
{
class StageSequencerAudioProcessor;

/** User presets on disk: one file per preset, named after the preset, holding the processor's
    whole state block. Message thread only; every operation but the one-time copy of the legacy
    presets runs synchronously. */
class PresetLibrary
{
public:
    static constexpr const char* presetExtension = ".quorvapreset";
    static constexpr const char* migrationMarkerName = ".quorva_legacy_presets_migrated_v1";
    static constexpr const char* migrationMarkerText = "QUORVA legacy preset migration completed.\r\n";
    static constexpr int maxPresetNameLength = 80;

    /** A file name, extension included, may take this many bytes of UTF-8. */
    static constexpr int maxPresetNameBytes = 255 - (int) std::char_traits<char>::length (presetExtension);

    /** Larger than any state block the processor writes by far; a bigger file is not read. */
    static constexpr juce::int64 maxPresetFileSize = 16 * 1024 * 1024;

    /** onLegacyPresetsCopied runs on the message thread when the one-time copy of the legacy
        presets, which runs on a thread of its own, has added presets to the folder. */
    PresetLibrary (StageSequencerAudioProcessor& processor, const UserFolders& folders,
                   std::function<void()> onLegacyPresetsCopied = {});

    /** Stops a legacy copy under way (what it had not yet given a name is dropped; the next
        library copies it) and waits for it. */
    ~PresetLibrary();

    /** Trims white space, turns the characters that file systems refuse, control characters
        and code points that no character has into underscores, drops trailing dots and spaces,
        then keeps the first 80 characters, fewer when they take more than 242 bytes, so that
        the file name fits 255 bytes. An empty result is no valid name. */
    static juce::String sanitisePresetName (const juce::String& rawName);

    /** The preset folder, created if missing. Starts the one-time copy of the legacy presets
        when it has not been done yet; presets to copy are copied on a thread of its own and
        appear once that is done. An empty file when there is no folder to use. */
    juce::File getPresetFolder();

    /** Waits until a legacy copy under way has finished. */
    void waitForLegacyCopy();

    /** The preset names in list order: the "*.quorvapreset" files directly in the folder,
        sorted by file name with every character folded by foldedForOrder. A file whose name is
        not valid UTF-8 has no name that reaches it again and is left out. Reading the folder is
        all a repeated listing costs while its presets stay the same. */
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

    /** Loads the factory preset of that name as loadPreset loads a file; false, with nothing
        changed, when there is none. */
    bool loadFactoryPreset (const juce::String& name);

    /** Deletes the preset's file (never a folder), and clears the processor's current preset
        name when it names this preset. */
    void deletePreset (const juce::String& name);

private:
    struct ListedPreset
    {
        juce::String fileName, name;
        std::u32string orderKey;
    };

    /** preset folder / (name + extension), or an empty file for a name that would leave the
        folder or when there is no folder. */
    juce::File presetFile (const juce::String& name);
    /** What loading a preset does with its bytes, from a file or from the factory presets. */
    void applyPreset (const void* data, int size, const juce::String& name);
    void startLegacyCopy (juce::Array<juce::File> legacyPresets, const juce::File& folder, const juce::File& marker);
    static void writeMigrationMarker (const juce::File& marker);

    StageSequencerAudioProcessor& processor;
    juce::File presetFolder, legacyPresetFolder;

    std::function<void()> onLegacyPresetsCopied;
    std::thread legacyCopy;
    std::atomic<bool> legacyCopyRunning { false }, stopLegacyCopy { false };

    // The last listing: the folder's preset file names as read, the presets parsed from them
    // (none for a name that is not valid UTF-8) and the names in list order.
    juce::File listedFolder;
    std::vector<std::string> listedFileNames;
    std::unordered_map<std::string, std::optional<ListedPreset>> parsedPresets;
    juce::StringArray listedNames;

    JUCE_DECLARE_WEAK_REFERENCEABLE (PresetLibrary)
    JUCE_DECLARE_NON_COPYABLE (PresetLibrary)
};
} // namespace quorva

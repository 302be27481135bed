#include "PresetLibrary.h"

#include "PresetOrder.h"
#include "SafeFileIO.h"
#include "../../processor/StageSequencerAudioProcessor.h"
#include "../../state/FactoryPresets.h"

#include <algorithm>
#include <cstring>
#include <dirent.h>
#include <sys/stat.h>

namespace quorva
{
namespace
{
    bool mayNotAppearInName (juce::juce_wchar c)
    {
        return juce::CharPointer_ASCII ("<>:\"/\\|?*").indexOf (c) >= 0
            || c < 0x20 || (c >= 0x7f && c <= 0x9f)            // control characters
            || (c >= 0xd800 && c <= 0xdfff) || c > 0x10ffff;   // what malformed UTF-8 decodes to
    }

    /** The names of the entries directly in the folder that end in the preset extension and are
        no folders (a link counts as what it points to; a dangling one as a file), as the file
        system holds them. The entry types come with the listing, so plain files cost no look-up. */
    std::vector<std::string> presetFileNamesIn (const juce::File& folder)
    {
        std::vector<std::string> names;
        const auto folderPath = folder.getFullPathName().toStdString();
        const auto extensionLength = std::strlen (PresetLibrary::presetExtension);

        auto* directory = ::opendir (folderPath.c_str());

        if (directory == nullptr)
            return names;

        while (const auto* entry = ::readdir (directory))
        {
            const auto length = std::strlen (entry->d_name);

            if (length < extensionLength || std::strcmp (entry->d_name + length - extensionLength, PresetLibrary::presetExtension) != 0)
                continue;

            if (entry->d_type == DT_DIR)
                continue;

            if (entry->d_type != DT_REG)
            {
                struct stat status;

                if (::stat ((folderPath + "/" + entry->d_name).c_str(), &status) == 0 && S_ISDIR (status.st_mode))
                    continue;
            }

            names.emplace_back (entry->d_name, length);
        }

        ::closedir (directory);
        return names;
    }

    /** Whether the bytes are UTF-8 as the standard has it: every character written in its
        shortest form, no surrogate halves, nothing beyond the last code point. The toolkit reads
        other bytes too, into characters whose encoding leads to no file. */
    bool isWellFormedUtf8 (const std::string& bytes)
    {
        if (! juce::CharPointer_UTF8::isValidString (bytes.data(), (int) bytes.size()))
            return false;

        std::string encoded;

        for (juce::CharPointer_UTF8 p (bytes.c_str()); ! p.isEmpty();)
        {
            const auto c = p.getAndAdvance();

            if ((c >= 0xd800 && c <= 0xdfff) || c > 0x10ffff)
                return false;

            char buffer[8];
            juce::CharPointer_UTF8 out (buffer);
            out.write (c);
            encoded.append (buffer, (size_t) (out.getAddress() - buffer));
        }

        return encoded == bytes;
    }

    /** The file name as text, or nothing when no text would lead back to that file. */
    std::optional<juce::String> textOf (const std::string& fileName)
    {
        if (! isWellFormedUtf8 (fileName))
            return {};

        return juce::String::fromUTF8 (fileName.data(), (int) fileName.size());
    }

    /** The preset files in the folder whose names are text. */
    juce::Array<juce::File> presetFilesIn (const juce::File& folder)
    {
        juce::Array<juce::File> files;

        for (const auto& fileName : presetFileNamesIn (folder))
            if (const auto text = textOf (fileName))
                files.add (literalChildFile (folder, *text));

        return files;
    }

    /** The text's first characters that take at most maxBytes bytes of UTF-8. */
    juce::String keepBytes (const juce::String& text, int maxBytes)
    {
        int bytes = 0, characters = 0;

        for (auto p = text.getCharPointer(); ! p.isEmpty(); ++characters)
        {
            bytes += (int) juce::CharPointer_UTF8::getBytesRequiredFor (p.getAndAdvance());

            if (bytes > maxBytes)
                break;
        }

        return text.substring (0, characters);
    }
} // namespace

PresetLibrary::PresetLibrary (StageSequencerAudioProcessor& p, const UserFolders& folders, std::function<void()> legacyPresetsCopied)
    : processor (p), presetFolder (folders.presetFolder), legacyPresetFolder (folders.legacyPresetFolder),
      onLegacyPresetsCopied (std::move (legacyPresetsCopied))
{
}

PresetLibrary::~PresetLibrary()
{
    stopLegacyCopy = true;
    waitForLegacyCopy();
}

juce::String PresetLibrary::sanitisePresetName (const juce::String& rawName)
{
    juce::String name;

    const auto trimmed = rawName.trim();

    for (auto p = trimmed.getCharPointer(); ! p.isEmpty();)
    {
        const auto c = p.getAndAdvance();
        name += mayNotAppearInName (c) ? juce::juce_wchar ('_') : c;
    }

    return keepBytes (name.trimCharactersAtEnd (". ").substring (0, maxPresetNameLength), maxPresetNameBytes);
}

juce::File PresetLibrary::getPresetFolder()
{
    if (presetFolder == juce::File())
        return {};

    if (! presetFolder.isDirectory())
        presetFolder.createDirectory();

    const auto marker = presetFolder.getChildFile (migrationMarkerName);

    if (! marker.existsAsFile() && ! legacyCopyRunning)
    {
        // Reading the legacy folder is quick; copying from it may take long enough to stall the
        // host, so that runs on a thread of its own.
        auto legacyPresets = presetFilesIn (legacyPresetFolder);

        if (legacyPresets.isEmpty())
            writeMigrationMarker (marker);
        else
            startLegacyCopy (std::move (legacyPresets), presetFolder, marker);
    }

    return presetFolder;
}

void PresetLibrary::writeMigrationMarker (const juce::File& marker)
{
    replaceFileContent (marker, migrationMarkerText, std::strlen (migrationMarkerText));
}

void PresetLibrary::startLegacyCopy (juce::Array<juce::File> legacyPresets, const juce::File& folder, const juce::File& marker)
{
    waitForLegacyCopy();    // an earlier copy that could not write the marker
    legacyCopyRunning = true;

    legacyCopy = std::thread ([this, library = juce::WeakReference<PresetLibrary> (this), legacyPresets = std::move (legacyPresets), folder, marker]
    {
        const auto shouldStop = [this] { return stopLegacyCopy.load(); };
        const auto copied = copyFilesInto (legacyPresets, folder, maxPresetFileSize, shouldStop);

        // Whatever the copies returned: a preset that could not be copied now would not be later.
        if (! shouldStop())
            writeMigrationMarker (marker);

        legacyCopyRunning = false;

        if (copied > 0 && ! shouldStop())
            juce::MessageManager::callAsync ([library]
            {
                if (auto* owner = library.get(); owner != nullptr && owner->onLegacyPresetsCopied != nullptr)
                    owner->onLegacyPresetsCopied();
            });
    });
}

void PresetLibrary::waitForLegacyCopy()
{
    if (legacyCopy.joinable())
        legacyCopy.join();
}

juce::StringArray PresetLibrary::listPresetNames()
{
    const auto folder = getPresetFolder();

    if (folder == juce::File())
        return {};

    auto fileNames = presetFileNamesIn (folder);

    if (folder == listedFolder && fileNames == listedFileNames)
        return listedNames;

    if (folder != listedFolder)
        parsedPresets.clear();

    std::unordered_map<std::string, std::optional<ListedPreset>> parsed;
    std::vector<const ListedPreset*> presets;

    for (const auto& fileName : fileNames)
    {
        auto known = parsedPresets.find (fileName);
        auto& preset = parsed[fileName];

        if (known != parsedPresets.end())
            preset = std::move (known->second);
        else if (const auto text = textOf (fileName))
            preset = ListedPreset { *text,
                                    // A file named just the extension keeps its whole name.
                                    fileName.size() > std::strlen (presetExtension) ? text->dropLastCharacters ((int) std::strlen (presetExtension)) : *text,
                                    orderKey (*text) };

        if (preset)
            presets.push_back (&*preset);
    }

    // Names equal after folding keep a fixed order by their exact text.
    std::sort (presets.begin(), presets.end(), [] (const ListedPreset* a, const ListedPreset* b)
    {
        return a->orderKey != b->orderKey ? a->orderKey < b->orderKey : a->fileName.compare (b->fileName) < 0;
    });

    listedNames.clearQuick();
    listedNames.ensureStorageAllocated ((int) presets.size());

    for (const auto* preset : presets)
        listedNames.add (preset->name);

    listedFolder = folder;
    listedFileNames = std::move (fileNames);
    parsedPresets = std::move (parsed);
    return listedNames;
}

juce::File PresetLibrary::presetFile (const juce::String& name)
{
    const auto folder = getPresetFolder();

    if (folder == juce::File() || name.isEmpty())
        return {};

    const auto file = literalChildFile (folder, name + presetExtension);
    return file.getParentDirectory() == folder ? file : juce::File();
}

PresetLibrary::SaveOutcome PresetLibrary::savePreset (const juce::String& rawName)
{
    const auto name = sanitisePresetName (rawName);

    if (name.isEmpty())
        return { SaveResult::invalidName, name };

    processor.setCurrentPresetName (name);

    juce::MemoryBlock state;
    processor.getPresetState (state);

    const bool written = replaceFileContent (presetFile (name), state.getData(), state.getSize());
    return { written ? SaveResult::saved : SaveResult::writeFailed, name };
}

bool PresetLibrary::loadPreset (const juce::String& name)
{
    juce::MemoryBlock content;

    if (! readWholeFile (presetFile (name), maxPresetFileSize, content) || content.isEmpty())
        return false;

    applyPreset (content.getData(), (int) content.getSize(), name);
    return true;
}

bool PresetLibrary::loadFactoryPreset (const juce::String& name)
{
    const auto* preset = findFactoryPreset (name);

    if (preset == nullptr)
        return false;

    applyPreset (preset->data, preset->size, preset->name);
    return true;
}

void PresetLibrary::applyPreset (const void* data, int size, const juce::String& name)
{
    processor.setPresetState (data, size);
    processor.setCurrentPresetName (name);
    processor.announceParameterValues();
}

void PresetLibrary::deletePreset (const juce::String& name)
{
    const auto file = presetFile (name);

    if (processor.getCurrentPresetName() == name)
        processor.setCurrentPresetName ({});

    if (file != juce::File() && ! file.isDirectory())
        file.deleteFile();
}
} // namespace quorva

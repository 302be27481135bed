#include "PresetLibrary.h"

#include "SafeFileIO.h"
#include "../../processor/StageSequencerAudioProcessor.h"

#include <algorithm>
#include <cstring>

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

    /** Character by character with each one folded to upper case; names equal after folding
        keep a fixed order by their exact text. */
    bool sortsBefore (const juce::File& a, const juce::File& b)
    {
        const auto nameA = a.getFileName(), nameB = b.getFileName();
        auto p = nameA.getCharPointer(), q = nameB.getCharPointer();

        for (;;)
        {
            const auto c = juce::CharacterFunctions::toUpperCase (p.getAndAdvance());
            const auto d = juce::CharacterFunctions::toUpperCase (q.getAndAdvance());

            if (c != d)
                return c < d;

            if (c == 0)
                return nameA.compare (nameB) < 0;
        }
    }

    /** The "*.quorvapreset" files directly in the folder. JUCE's wildcard ignores case on every
        platform; the extension is matched the way the file system names files. */
    juce::Array<juce::File> presetFilesIn (const juce::File& folder)
    {
        auto files = folder.findChildFiles (juce::File::findFiles, false, juce::String ("*") + PresetLibrary::presetExtension);

        if (juce::File::areFileNamesCaseSensitive())
            files.removeIf ([] (const juce::File& file) { return ! file.getFileName().endsWith (PresetLibrary::presetExtension); });

        return files;
    }

    /** folder / fileName, taken literally: getChildFile would read a leading "~" as the home
        folder and resolve a name it then cannot find relative to the working folder. */
    juce::File childOf (const juce::File& folder, const juce::String& fileName)
    {
        return juce::File (folder.getFullPathName() + juce::File::getSeparatorString() + fileName);
    }

    bool somethingIsAt (const juce::File& file)
    {
        return file.exists() || file.isSymbolicLink();
    }
} // namespace

PresetLibrary::PresetLibrary (StageSequencerAudioProcessor& p, const UserFolders& folders)
    : processor (p), presetFolder (folders.presetFolder), legacyPresetFolder (folders.legacyPresetFolder)
{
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

    return name.trimCharactersAtEnd (". ").substring (0, maxPresetNameLength);
}

juce::File PresetLibrary::getPresetFolder()
{
    if (presetFolder == juce::File())
        return {};

    if (! presetFolder.isDirectory())
        presetFolder.createDirectory();

    const auto marker = presetFolder.getChildFile (migrationMarkerName);

    if (! marker.existsAsFile())
        migrateLegacyPresets (presetFolder, marker);

    return presetFolder;
}

void PresetLibrary::migrateLegacyPresets (const juce::File& folder, const juce::File& marker)
{
    if (legacyPresetFolder.isDirectory())
    {
        for (const auto& legacyFile : presetFilesIn (legacyPresetFolder))
        {
            const auto target = childOf (folder, legacyFile.getFileName());
            juce::MemoryBlock content;

            // Whatever already has the name, preset or not, stays as it is.
            if (! somethingIsAt (target) && readWholeFile (legacyFile, maxPresetFileSize, content))
                replaceFileContent (target, content.getData(), content.getSize());
        }
    }

    replaceFileContent (marker, migrationMarkerText, std::strlen (migrationMarkerText));
}

juce::StringArray PresetLibrary::listPresetNames()
{
    const auto folder = getPresetFolder();

    if (folder == juce::File())
        return {};

    auto files = presetFilesIn (folder);
    std::sort (files.begin(), files.end(), sortsBefore);

    juce::StringArray names;

    for (const auto& file : files)
        names.add (file.getFileNameWithoutExtension());

    return names;
}

juce::File PresetLibrary::presetFile (const juce::String& name)
{
    const auto folder = getPresetFolder();

    if (folder == juce::File() || name.isEmpty())
        return {};

    const auto file = childOf (folder, name + presetExtension);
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

    processor.setPresetState (content.getData(), (int) content.getSize());
    processor.setCurrentPresetName (name);
    return true;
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

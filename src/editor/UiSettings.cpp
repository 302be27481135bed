/*
 * Keeps the editor's few settings as attributes of one small XML element. Each load reads and
 * checks the whole file and falls back to a default when it or the value is unusable. Each save
 * reads the file again, merges the one changed value with the other known ones and replaces the
 * file. Nothing is cached between calls, so the file is the only shared state.
 */
#include "UiSettings.h"

#include "UserFolders.h"
#include "actions/MidiExport.h"
#include "actions/SafeFileIO.h"
#include "../state/DocumentReader.h"
#include "../state/ValueEncoding.h"

namespace quorva::uiSettings
{
namespace
{
    constexpr const char* fileName = "UI Settings.xml";
    constexpr const char* rootTag = "QUORVA_UI";
    constexpr const char* widthAttribute = "editorWidth";
    constexpr const char* exportBarsAttribute = "exportBars";
    constexpr const char* exportFolderAttribute = "exportFolder";

    /** The stored settings element; null when the file is missing, unreadable or foreign. */
    std::unique_ptr<juce::XmlElement> readSettings (const UserFolders& folders)
    {
        const auto file = getUiSettingsFile (folders);
        juce::MemoryBlock content;

        // The editor's constructor waits for this: a pipe or a huge file in the file's place must
        // not keep the host waiting.
        if (file.getFullPathName().isEmpty() || ! readWholeFile (file, maxSettingsFileSize, content))
            return {};

        // Being well-formed XML is not enough: a document with another root tag is treated like a
        // missing file.
        auto root = parseDocument (content.toString());
        return root != nullptr && root->hasTagName (rootTag) ? std::move (root) : nullptr;
    }

    /** Writes one setting, keeping the others the file holds. */
    bool saveSetting (const UserFolders& folders, const char* attribute, const juce::var& value)
    {
        const auto file = getUiSettingsFile (folders);

        // Replacing the target would remove an empty folder that stands in the file's place.
        if (file.getFullPathName().isEmpty() || file.isDirectory())
            return false;

        const auto stored = readSettings (folders);
        juce::XmlElement root (rootTag);

        // The new element is built from the known names alone, so any other attribute is dropped,
        // and a new setting has to be added to this list to survive the next save. Storing width
        // 1200 over a file with exportBars 8 gives both values; without a readable file only the
        // width is written.
        for (const auto* name : { widthAttribute, exportBarsAttribute, exportFolderAttribute })
        {
            if (juce::String (name) == attribute)
                root.setAttribute (name, value.toString());
            else if (stored != nullptr && stored->hasAttribute (name))
                root.setAttribute (name, stored->getStringAttribute (name));
        }

        return root.writeTo (file);
    }
} // namespace

juce::File getUiSettingsFile (const UserFolders& folders)
{
    if (folders.settingsFolder.getFullPathName().isEmpty())
        return {};

    // Loading comes through here as well, so even the first read creates the folder.
    folders.settingsFolder.createDirectory();
    return folders.settingsFolder.getChildFile (fileName);
}

int loadEditorWidth (const UserFolders& folders)
{
    const auto root = readSettings (folders);
    return root != nullptr ? readInt (*root, widthAttribute, defaultEditorWidth, minEditorWidth, maxEditorWidth)
                           : defaultEditorWidth;
}

bool saveEditorWidth (const UserFolders& folders, int width)
{
    return saveSetting (folders, widthAttribute, juce::jlimit (minEditorWidth, maxEditorWidth, width));
}

int loadExportBars (const UserFolders& folders)
{
    const auto root = readSettings (folders);
    const auto bars = root != nullptr ? root->getStringAttribute (exportBarsAttribute) : juce::String();
    // The digit check is needed because getIntValue() stops at the first other character and would
    // read "8x" as 8. A missing attribute passes it as empty text, but then counts as 0, which is
    // not on offer, so the default applies.
    return bars.containsOnly ("0123456789") && midiExport::isBarChoice (bars.getIntValue()) ? bars.getIntValue()
                                                                                         : midiExport::defaultBars;
}

bool saveExportBars (const UserFolders& folders, int bars)
{
    // A count that is not offered is refused before the file is touched.
    return midiExport::isBarChoice (bars) && saveSetting (folders, exportBarsAttribute, bars);
}

juce::File loadExportFolder (const UserFolders& folders)
{
    const auto root = readSettings (folders);
    const auto path = root != nullptr ? root->getStringAttribute (exportFolderAttribute) : juce::String();
    // Only the form of the path is checked, not whether the folder still exists.
    return juce::File::isAbsolutePath (path) ? juce::File (path) : juce::File();
}

bool saveExportFolder (const UserFolders& folders, const juce::File& folder)
{
    return folder != juce::File() && saveSetting (folders, exportFolderAttribute, folder.getFullPathName());
}
} // namespace quorva::uiSettings

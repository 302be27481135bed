#include "UiSettings.h"

#include "UserFolders.h"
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
} // namespace

juce::File getUiSettingsFile (const UserFolders& folders)
{
    if (folders.settingsFolder.getFullPathName().isEmpty())
        return {};

    folders.settingsFolder.createDirectory();
    return folders.settingsFolder.getChildFile (fileName);
}

int loadEditorWidth (const UserFolders& folders)
{
    const auto file = getUiSettingsFile (folders);
    juce::MemoryBlock content;

    // The editor's constructor waits for this: a pipe or a huge file in the file's place must
    // not keep the host waiting.
    if (file.getFullPathName().isEmpty() || ! readWholeFile (file, maxSettingsFileSize, content))
        return defaultEditorWidth;

    const auto root = parseDocument (content.toString());

    if (root == nullptr || ! root->hasTagName (rootTag))
        return defaultEditorWidth;

    return readInt (*root, widthAttribute, defaultEditorWidth, minEditorWidth, maxEditorWidth);
}

bool saveEditorWidth (const UserFolders& folders, int width)
{
    const auto file = getUiSettingsFile (folders);

    // Replacing the target would remove an empty folder that stands in the file's place.
    if (file.getFullPathName().isEmpty() || file.isDirectory())
        return false;

    juce::XmlElement root (rootTag);
    root.setAttribute (widthAttribute, juce::jlimit (minEditorWidth, maxEditorWidth, width));
    return root.writeTo (file);
}
} // namespace quorva::uiSettings

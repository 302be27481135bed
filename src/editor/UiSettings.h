#pragma once

#include <juce_core/juce_core.h>

namespace quorva
{
struct UserFolders;

/** The editor's remembered width: one value per user account, in "UI Settings.xml". */
namespace uiSettings
{
    constexpr int defaultEditorWidth = 1050;
    constexpr int minEditorWidth = 750;
    constexpr int maxEditorWidth = 1800;

    /** The file holds one short element; anything larger is not read. */
    constexpr juce::int64 maxSettingsFileSize = 4096;

    /** settingsFolder / "UI Settings.xml", creating the folder (failures ignored); an empty
        file when the settings folder has an empty path. */
    juce::File getUiSettingsFile (const UserFolders& folders);

    /** The stored width clamped to 750..1800, or 1050 when the file is missing, unreadable,
        no regular file, larger than 4 KiB, not a "QUORVA_UI" document or has no "editorWidth". */
    int loadEditorWidth (const UserFolders& folders);

    /** Writes the width clamped to 750..1800 through a temporary file that then replaces the
        file, so a reader never sees half a file. False when nothing was written. */
    bool saveEditorWidth (const UserFolders& folders, int width);
} // namespace uiSettings
} // namespace quorva

#pragma once

#include <juce_core/juce_core.h>

namespace quorva
{
struct UserFolders;

/** What the editor remembers per user account, in "UI Settings.xml": its width and the MIDI
    export's bar count and folder. */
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
        file, so a reader never sees half a file; the other settings stored stay. False when
        nothing was written. */
    bool saveEditorWidth (const UserFolders& folders, int width);

    /** The MIDI export's stored bar count when it is one of those offered (1, 2, 4, 8, 16, 32),
        else 4; read as the width is. */
    int loadExportBars (const UserFolders& folders);
    bool saveExportBars (const UserFolders& folders, int bars);

    /** The folder the last MIDI export was saved in; an empty file when none is stored or the
        stored path is not absolute. */
    juce::File loadExportFolder (const UserFolders& folders);
    bool saveExportFolder (const UserFolders& folders, const juce::File& folder);
} // namespace uiSettings
} // namespace quorva

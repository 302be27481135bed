/*
 * Renders the processor's current pattern to MIDI file bytes and hands them out in two ways. A
 * click on the button goes through the file chooser to saveChosenFile and saveTo, which replace
 * the chosen file. A drag goes through writeDragFile to writeDragExport, which puts the file into
 * a new numbered folder in the cache and then clears out old ones, before the system drag starts.
 * Both ways take the bar count from the combo at the moment of rendering and share renderMidiFile,
 * which plays a second processor loaded with a copy of the state.
 */
#include "MidiExport.h"

#include "PresetLibrary.h"
#include "SafeFileIO.h"
#include "../UiSettings.h"
#include "../../processor/ClipRender.h"
#include "../../processor/ClockMath.h"
#include "../../processor/StageSequencerAudioProcessor.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>

namespace quorva
{
namespace midiExport
{
namespace
{
    constexpr double fastestClipTempo = 999.0;
    constexpr const char* midiExtension = ".mid";
    constexpr const char* dragFolderPrefix = "export-";
    // The fixed width makes text order equal number order: 1 becomes "export-0000000000000001",
    // which sorts before "export-0000000000000010". Sixteen digits also fit in the 64-bit integer
    // that makeDragExportFolder reads them into.
    constexpr int dragFolderDigits = 16;

    /** A drag export's folder: the prefix and a number that grows with every export, so that
        the names sort in the order the exports were made whatever the clock says. */
    bool isDragExportFolder (const juce::File& folder)
    {
        const auto name = folder.getFileName();
        const auto number = name.fromFirstOccurrenceOf (dragFolderPrefix, false, false);

        // The prefix is tested separately because fromFirstOccurrenceOf finds it anywhere in a
        // name, so "my-export-" followed by sixteen digits would otherwise pass. What passes here
        // may later be deleted with its content, so links and names of another shape are kept out.
        return name.startsWith (dragFolderPrefix) && number.length() == dragFolderDigits && number.containsOnly ("0123456789")
            && folder.isDirectory() && ! folder.isSymbolicLink();
    }

    /** The export folders, oldest first. */
    juce::Array<juce::File> dragExportFolders (const juce::File& cacheFolder)
    {
        auto exports = cacheFolder.findChildFiles (juce::File::findDirectories, false, juce::String (dragFolderPrefix) + "*",
                                                   juce::File::FollowSymlinks::no);
        // The wildcard alone also lets in names such as "export-old", which have no number to
        // count on from and must not be removed.
        exports.removeIf ([] (const juce::File& folder) { return ! isDragExportFolder (folder); });
        std::sort (exports.begin(), exports.end(), [] (const juce::File& a, const juce::File& b) { return a.getFileName() < b.getFileName(); });
        return exports;
    }

    /** Creates the folder numbered one past the newest; a name taken meanwhile, by another
        instance for example, moves on to the next number. */
    juce::File makeDragExportFolder (const juce::File& cacheFolder)
    {
        const auto exports = dragExportFolders (cacheFolder);
        // Reads the number behind the prefix: after "export-0000000000000041" comes 42. An empty
        // cache starts at 1.
        auto number = exports.isEmpty() ? juce::int64 (1) : exports.getLast().getFileName().substring ((int) std::strlen (dragFolderPrefix)).getLargeIntValue() + 1;

        for (;; ++number)
        {
            const auto folder = literalChildFile (cacheFolder, dragFolderPrefix + juce::String (number).paddedLeft ('0', dragFolderDigits));

            // Creating the folder is also the test for whether the name is free: when two
            // instances try the same number, one succeeds and the other gets EEXIST.
            // juce::File::createDirectory would report success to both. The cache folder must
            // exist already, as mkdir makes no parents.
            if (::mkdir (folder.getFullPathName().toRawUTF8(), 0755) == 0)
                return folder;

            // Other errors, such as a missing write permission, would come back for the next
            // number too, so trying on could loop without end.
            if (errno != EEXIST)
                return {};
        }
    }

    /** An export folder's modification time is when its clip was written. A clock set back makes
        an export look younger, never older, so it is kept longer rather than removed early. */
    void removeOldDragExports (const juce::File& cacheFolder, const juce::File& newest, juce::Time now)
    {
        const auto exports = dragExportFolders (cacheFolder);
        const auto keepAfter = now - juce::RelativeTime::days (keptDragExportDays);

        // Leaves the last twenty alone whatever their age: with 23 folders only indexes 0 to 2 are
        // looked at, with 20 or fewer none. Those looked at must also be older than the limit to
        // go.
        for (int i = 0; i < exports.size() - keptDragExports; ++i)
            if (exports[i] != newest && exports[i].getLastModificationTime() < keepAfter)
                exports[i].deleteRecursively();
    }
} // namespace

bool isBarChoice (int bars) noexcept
{
    return std::find (barChoices.begin(), barChoices.end(), bars) != barChoices.end();
}

double clipTempo (juce::Optional<double> hostTempo) noexcept
{
    if (! hostTempo.hasValue() || ! isUsableTempo (*hostTempo))
        return ClipRenderSettings::defaultTempo;

    // A usable tempo above 999 is held at 999 rather than replaced by the default.
    return juce::jlimit (slowestMidiFileTempo, fastestClipTempo, *hostTempo);
}

juce::MemoryBlock renderMidiFile (StageSequencerAudioProcessor& processor, int bars)
{
    // The state travels as the same bytes a host would save, so the two processors share no data
    // while the clip is rendered.
    juce::MemoryBlock state;
    processor.getStateInformation (state);

    ClipRenderSettings settings;
    settings.bpm = clipTempo (processor.getHostTempo());
    // This holds the range only: 0 becomes 1 and 100 becomes 32, while 3 stays 3 although
    // isBarChoice refuses it.
    settings.bars = juce::jlimit (barChoices.front(), barChoices.back(), bars);

    StageSequencerAudioProcessor offline;
    offline.setStateInformation (state.getData(), (int) state.getSize());
    // prepareToPlay does not store the rate and block size in the base class, which a host's
    // wrapper normally sees to; without this call getSampleRate and getBlockSize would not return
    // the clip's values.
    offline.setRateAndBufferSizeDetails (settings.sampleRate, settings.blockSize);
    offline.prepareToPlay (settings.sampleRate, settings.blockSize);

    // The clip is the pattern as the host plays it from bar 1: neither a stopped own clock nor
    // keys that no one presses here may silence it.
    offline.getParameters()[ParameterIndex::playClock]->setValueNotifyingHost (0.0f);
    // Both parameters are set after the state was restored, since restoring it later could bring
    // their saved values back.
    offline.getParameters()[ParameterIndex::playKeys]->setValueNotifyingHost (0.0f);

    // Tempo and sample rate are the ones the clip was rendered with, so that its sample positions
    // and the file's timing agree.
    return midiFileBytes (renderClip (offline, settings), settings.bpm, settings.sampleRate, settings.endSample());
}

juce::String defaultFileName (const juce::String& presetName)
{
    // A name may be empty after sanitising even if it was not before: "..." loses its trailing
    // dots and gives "QUORVA SEQ.mid". "Bass/Lead" gives "Bass_Lead.mid".
    const auto name = PresetLibrary::sanitisePresetName (presetName);
    return (name.isEmpty() ? juce::String ("QUORVA SEQ") : name) + midiExtension;
}

juce::File withMidiExtension (const juce::File& file)
{
    // The extension is added, not exchanged: "clip.txt" becomes "clip.txt.mid", while "clip.MID"
    // stays as it is. Applying this twice changes nothing more, which saveChosenFile and saveTo
    // rely on.
    return file.getFileName().endsWithIgnoreCase (midiExtension)
             ? file
             : literalChildFile (file.getParentDirectory(), file.getFileName() + midiExtension);
}

juce::File writeDragExport (const juce::File& cacheFolder, const juce::String& fileName, const juce::MemoryBlock& bytes, juce::Time now)
{
    // Empty bytes are turned away before anything is created, so a clip that could not be rendered
    // leaves no folder behind. A cache folder that exists already counts as created.
    if (cacheFolder == juce::File() || bytes.isEmpty() || ! cacheFolder.createDirectory())
        return {};

    const auto folder = makeDragExportFolder (cacheFolder);

    if (folder == juce::File())
        return {};

    const auto file = literalChildFile (folder, fileName);

    // The parent is compared before writing, so a name that leads out of the new folder writes
    // nothing. The folder's time is set last because creating a file in it changes that time, and
    // removeOldDragExports measures age by it.
    if (file.getParentDirectory() != folder || ! replaceFileContent (file, bytes.getData(), bytes.getSize())
         || ! folder.setLastModificationTime (now))
    {
        // A failed export must not stay, or it would take one of the places of the exports kept.
        folder.deleteRecursively();
        return {};
    }

    // Runs only once the new file is in place, so a failed export costs no earlier one.
    removeOldDragExports (cacheFolder, folder, now);
    return file;
}
} // namespace midiExport

//==============================================================================
void MidiExportControl::DragButton::mouseDown (const juce::MouseEvent& e)
{
    // Clears the flag for each press, so that one left set by a press whose release never arrived
    // cannot block the next drag.
    draggedOut = false;
    juce::TextButton::mouseDown (e);
}

void MidiExportControl::DragButton::mouseDrag (const juce::MouseEvent& e)
{
    juce::TextButton::mouseDrag (e);

    if (! draggedOut && e.mouseWasDraggedSinceMouseDown() && onDragOut != nullptr)
    {
        // Set before the callback, because more drag events may arrive while it runs and must not
        // start a second export.
        draggedOut = true;
        onDragOut();
    }
}

void MidiExportControl::DragButton::mouseUp (const juce::MouseEvent& e)
{
    // A press that became a drag is no click.
    if (draggedOut)
    {
        draggedOut = false;
        // The base mouseUp is skipped since it could fire onClick and open the save dialog after a
        // drag; the pressed look that mouseDown gave the button must then be undone here.
        setState (buttonNormal);
        return;
    }

    juce::TextButton::mouseUp (e);
}

//==============================================================================
MidiExportControl::MidiExportControl (StageSequencerAudioProcessor& p, const UserFolders& f, bool native)
    : processor (p), folders (f), nativeDialog (native)
{
    exportButton.setButtonText ("EXPORT MIDI");
    exportButton.setTooltip ("Export the pattern as a MIDI clip - click to save it as a file, or drag it onto a DAW track");
    exportButton.onClick = [this] { openSaveDialog(); };
    exportButton.onDragOut = [this] { startDrag(); };

    // The bar count serves as the item ID, so getBars returns the selected ID as it is. This needs
    // counts above 0, the ID that stands for no selection.
    for (const auto bars : midiExport::barChoices)
        barsCombo.addItem (juce::String (bars) + (bars == 1 ? " BAR" : " BARS"), bars);

    barsCombo.setSelectedId (uiSettings::loadExportBars (folders), juce::dontSendNotification);
    barsCombo.setTooltip ("Length of the exported MIDI clip, from bar 1 at the host's tempo");
    barsCombo.onChange = [this] { uiSettings::saveExportBars (folders, getBars()); };

    addAndMakeVisible (exportButton);
    addAndMakeVisible (barsCombo);
}

MidiExportControl::~MidiExportControl() = default;

void MidiExportControl::resized()
{
    auto area = getLocalBounds();
    // At a width of 200 the button gets 110, the gap 4 and the combo the remaining 86.
    exportButton.setBounds (area.removeFromLeft (area.getWidth() * 11 / 20));
    area.removeFromLeft (4);
    barsCombo.setBounds (area);
}

int MidiExportControl::getBars() const noexcept
{
    return barsCombo.getSelectedId();
}

void MidiExportControl::openSaveDialog()
{
    // The remembered folder may have been deleted or unmounted since, in which case the default
    // export folder is offered.
    auto folder = uiSettings::loadExportFolder (folders);

    if (! folder.isDirectory())
        folder = folders.exportFolder;

    const auto offered = folder == juce::File() ? juce::File()
                                                : literalChildFile (folder, midiExport::defaultFileName (processor.getCurrentPresetName()));
    // The chooser is a member because it must live until its answer arrives; assigning a new one
    // ends an earlier one still open.
    fileChooser = std::make_unique<juce::FileChooser> ("Export MIDI clip", offered, "*.mid", nativeDialog);

    // The answer may come after this control is gone, which also ends the chooser.
    juce::Component::SafePointer<MidiExportControl> control (this);

    fileChooser->launchAsync (juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles
                                  | juce::FileBrowserComponent::warnAboutOverwriting,
                              [control] (const juce::FileChooser& chooser)
                              {
                                  // A cancelled chooser gives an empty file.
                                  const auto chosen = chooser.getResult();

                                  if (control != nullptr && chosen != juce::File())
                                      control->saveChosenFile (chosen);
                              });
}

void MidiExportControl::saveChosenFile (const juce::File& chosen)
{
    // Choosing "clip" turns into "clip.mid", which may exist without the user having been asked;
    // choosing "clip.mid" itself is saved at once.
    const auto file = midiExport::withMidiExtension (chosen);

    // The chooser asked about replacing the name it was given, not about the name with ".mid".
    if (file == chosen || ! file.exists())
    {
        saveTo (file);
        return;
    }

    juce::Component::SafePointer<MidiExportControl> control (this);

    juce::AlertWindow::showAsync (juce::MessageBoxOptions()
                                      .withIconType (juce::MessageBoxIconType::WarningIcon)
                                      .withTitle ("QUORVA SEQ")
                                      .withMessage ("\"" + file.getFileName() + "\" already exists. Replace it?")
                                      .withButton ("Replace")
                                      .withButton ("Cancel")
                                      .withAssociatedComponent (this),
                                  [control, file] (int result)
                                  {
                                      // The first of two buttons answers 1 and the second 0. The
                                      // file is captured by value, as the reference passed in may
                                      // be gone by now.
                                      if (control != nullptr && result == 1)
                                          control->saveTo (file);
                                  });
}

bool MidiExportControl::saveTo (const juce::File& chosen)
{
    const auto file = midiExport::withMidiExtension (chosen);
    // Rendered now and not when the dialog opened, so edits made in the meantime are in the clip.
    const auto bytes = midiExport::renderMidiFile (processor, getBars());

    // With no bytes the file is not touched, so an earlier clip of that name survives.
    if (bytes.isEmpty() || ! replaceFileContent (file, bytes.getData(), bytes.getSize()))
    {
        juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, "QUORVA SEQ",
                                                "The MIDI file could not be saved.");
        return false;
    }

    // Remembered only after a successful save, so a folder that could not be written to is not
    // offered next time.
    uiSettings::saveExportFolder (folders, file.getParentDirectory());
    return true;
}

juce::File MidiExportControl::writeDragFile()
{
    const auto file = midiExport::writeDragExport (folders.exportCacheFolder,
                                                   midiExport::defaultFileName (processor.getCurrentPresetName()),
                                                   midiExport::renderMidiFile (processor, getBars()));

    if (file == juce::File())
        juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, "QUORVA SEQ",
                                                "The MIDI file for the drag could not be written.");

    return file;
}

void MidiExportControl::startDrag()
{
    // The clip is written in full before the drag begins, since the drop target receives only a
    // path.
    const auto file = writeDragFile();

    // Passing false forbids the target to move the file out of the cache. After a failure no drag
    // starts, as writeDragFile has shown its warning already.
    if (file != juce::File())
        juce::DragAndDropContainer::performExternalDragDropOfFiles ({ file.getFullPathName() }, false, &exportButton);
}
} // namespace quorva

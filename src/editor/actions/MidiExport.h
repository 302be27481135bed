#pragma once

#include "../UserFolders.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

namespace quorva
{
class StageSequencerAudioProcessor;

/** The pattern as a MIDI clip: the current state played offline in a processor of its own and
    written as a Standard MIDI File, the same file quorva-render writes for that state. */
namespace midiExport
{
    constexpr std::array<int, 6> barChoices { 1, 2, 4, 8, 16, 32 };
    constexpr int defaultBars = 4;

    /** Drag exports kept in the cache folder whatever their age; older ones are removed as new
        ones are made, once they are keptDragExportDays old: a host may link to a dropped file
        where it lies rather than copy it. */
    constexpr int keptDragExports = 20;
    constexpr int keptDragExportDays = 7;

    bool isBarChoice (int bars) noexcept;

    /** The tempo a clip is played at: the host's, held within what a MIDI file and quorva-render
        take (the slowest tempo a file holds to 999 bpm), or 120 bpm when the host gave none. */
    double clipTempo (juce::Optional<double> hostTempo) noexcept;

    /** Copies the processor's whole state (pattern, memories, chain, transpose sequencer and
        every setting) into a new processor and plays it from bar 1 for `bars` bars at the
        processor's host tempo; returns the file's bytes. The playing processor is only read, as
        a host saving a project reads it. Message thread. */
    juce::MemoryBlock renderMidiFile (StageSequencerAudioProcessor& processor, int bars);

    /** The file name first offered: the preset name as a preset file would be named, or
        "QUORVA SEQ" without one, with ".mid". */
    juce::String defaultFileName (const juce::String& presetName);

    /** The file, with ".mid" added when it does not end in it (in any case). */
    juce::File withMidiExtension (const juce::File& file);

    /** Writes the bytes as `fileName` into a new folder of its own in the cache folder, so that
        every drag hands over a file nothing else replaces, then removes the export folders that
        are neither among the last keptDragExports made nor younger than keptDragExportDays at
        `now`. The file written; an empty file when there is no cache folder, the name is no
        plain file name or the write fails. */
    juce::File writeDragExport (const juce::File& cacheFolder, const juce::String& fileName, const juce::MemoryBlock& bytes,
                                juce::Time now = juce::Time::getCurrentTime());
} // namespace midiExport

/** "EXPORT MIDI" with its bar count: a click saves the clip where a file chooser says, a drag
    hands it to the desktop or a host's track as a file. The bar count and the folder saved in
    last are remembered in the UI settings file. */
class MidiExportControl : public juce::Component
{
public:
    /** nativeDialog: the platform's file chooser where it has one, else the toolkit's own. */
    MidiExportControl (StageSequencerAudioProcessor& processor, const UserFolders& folders, bool nativeDialog = true);
    ~MidiExportControl() override;

    void resized() override;

    int getBars() const noexcept;

    /** Opens the file chooser; its answer saves the clip. */
    void openSaveDialog();

    /** Saves to the file the chooser gave, ".mid" added when missing; asks first when that
        makes the name of a file that exists, which the chooser did not ask about. */
    void saveChosenFile (const juce::File& chosen);

    /** Writes the clip to the file, ".mid" added when missing, through a temporary file, and
        remembers its folder; a warning box tells of a failure, which leaves no file behind. */
    bool saveTo (const juce::File& chosen);

    /** Writes the clip into the cache folder for a drag; the file, or an empty one after a
        warning box told of the failure. */
    juce::File writeDragFile();

    juce::FileChooser* getFileChooser() const noexcept     { return fileChooser.get(); }

    /** A button that also starts an external drag of a file when the mouse drags off it. */
    class DragButton : public juce::TextButton
    {
    public:
        std::function<void()> onDragOut;

        void mouseDown (const juce::MouseEvent& e) override;
        void mouseDrag (const juce::MouseEvent& e) override;
        void mouseUp (const juce::MouseEvent& e) override;

    private:
        bool draggedOut = false;
    };

    DragButton exportButton;
    juce::ComboBox barsCombo;

private:
    void startDrag();

    StageSequencerAudioProcessor& processor;
    const UserFolders& folders;
    const bool nativeDialog;
    std::unique_ptr<juce::FileChooser> fileChooser;

    JUCE_DECLARE_NON_COPYABLE (MidiExportControl)
};
} // namespace quorva

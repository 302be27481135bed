// quorva-snapshot: draws the plug-in's editor, as a state file and a playing position leave it,
// into a PNG picture, without a host and without a display.

#include "common/CommandLine.h"
#include "common/OutputFile.h"
#include "common/StateFile.h"
#include "quorva-snapshot/EditorPanels.h"
#include "editor/EditorLayout.h"
#include "editor/StageSequencerAudioProcessorEditor.h"
#include "processor/StageSequencerAudioProcessor.h"

#include <iostream>
#include <optional>

using namespace quorva;

namespace
{
// By the 3/5 rule of the help text this gives a picture 630 high. The help text repeats the number
// by hand, so change both together.
constexpr int defaultWidth = 1050;

// The version macro must be a string literal, as it is joined to the text around it at compile
// time. Ranges, defaults and panel names are written out here and have to follow the parser, the
// layout limits and the panel table.
const char* const usage = "quorva-snapshot " QUORVA_VERSION R"( (QUORVA SEQ)

Usage: quorva-snapshot --out FILE [options]

Draws the QUORVA SEQ editor into a PNG picture, 5:3 at the given width, as a saved
state and a playing position leave it. Needs no host and no display.

Options:
  --out FILE             the PNG to write (required)
  --state FILE           the state to show: the plug-in's state block as a host or a preset
                         file stores it, or a plain XML document (at most 1 MiB); without it,
                         the pattern a new instance starts with
  --width N              width in pixels from 750 to 1800 (default 1050); the height is 3/5 of it
  --stage N              the playing stage, 1 to 8 (default 1)
  --transpose-step N     the playing transpose step, 1 to 8 (default 1)
  --chain-step N         the playing chain step, 1 to 8 (default none); shown when the state's
                         chain is on
  --panel NAME           only this part of the editor, cut out where the editor's layout puts it:
                         header, export (EXPORT MIDI), global, scale, pitch-range, play,
                         transpose, mod (MOD LANE), memory, stages, stage1 to stage8
  --help                 show this text

Numbers are decimal. The picture is written only over a regular file or where no file is.
Exit status 0 on success, 1 on any error (with a message).

Examples:
  quorva-snapshot --state minor.state --stage 3 --transpose-step 2 --out editor.png
  quorva-snapshot --state minor.state --width 1800 --panel memory --out memory.png
)";

// What the command line asked for, with the defaults for whatever it left out. Steps and stages
// stay counted from 1 here; `run` turns them into indices.
struct Options
{
    // A file left as the default `juce::File()` means that the option was not given.
    juce::File stateFile, pictureFile;
    int width = defaultWidth;
    int stage = 1, transposeStep = 1;
    std::optional<int> chainStep;
    // Empty means the whole editor.
    juce::String panel;
    bool help = false;
};

// Returns the exit status, so that callers can report and leave in one statement.
int fail (const juce::String& message)
{
    std::cerr << "quorva-snapshot: " << message << std::endl;
    return 1;
}

/** A whole decimal number from low to high: digits only, no sign, no spaces. */
std::optional<int> wholeNumberInRange (const juce::String& text, int low, int high)
{
    // The empty check is needed because `containsOnly` accepts an empty string. Four digits hold
    // at most 9999, so the conversion cannot overflow; "0003" reads as 3, while "00003" is
    // refused.
    if (text.isEmpty() || text.length() > 4 || ! text.containsOnly ("0123456789"))
        return {};

    const auto number = text.getIntValue();
    return number >= low && number <= high ? std::optional<int> (number) : std::nullopt;
}

// Stops at the first bad argument with `error` set. An option given twice keeps its last value.
bool parseOptions (const juce::StringArray& args, Options& options, juce::String& error)
{
    for (int i = 0; i < args.size(); ++i)
    {
        const auto& arg = args[i];

        if (arg == "--help" || arg == "-h")
        {
            // Parsing goes on after this, so a bad argument later in the line still ends in an
            // error instead of the help text.
            options.help = true;
            continue;
        }

        const bool takesFile = arg == "--out" || arg == "--state";
        const bool takesNumber = arg == "--width" || arg == "--stage" || arg == "--transpose-step" || arg == "--chain-step";
        const bool takesName = arg == "--panel";
        juce::String value;

        // Everything below relies on this call to turn away unknown options: the last `else` of
        // the loop would store any that got through as a chain step.
        if (! tools::takeOptionValue (args, i, takesFile || takesNumber || takesName, takesFile || takesName, value, error))
            return false;

        if (takesName)
        {
            // Refusing an unknown name here costs no editor, as the names come from the table
            // alone.
            if (! tools::editorPanelNames().contains (value))
            {
                error = tools::badValueMessage (arg, value, "one of " + tools::editorPanelNames().joinIntoString (", "));
                return false;
            }

            options.panel = value;
            continue;
        }

        if (takesFile)
        {
            (arg == "--out" ? options.pictureFile : options.stateFile) = tools::commandLineFile (value);
            continue;
        }

        // Only the width takes its limits from the layout; the other three numbers share 1 to 8,
        // so "--stage 9" is refused.
        const auto low = arg == "--width" ? layout::minimumWidth : 1;
        const auto high = arg == "--width" ? layout::maximumWidth : 8;
        const auto number = wholeNumberInRange (value, low, high);

        if (! number.has_value())
        {
            error = tools::badValueMessage (arg, value, "a whole number from " + juce::String (low) + " to " + juce::String (high));
            return false;
        }

        if (arg == "--width")               options.width = *number;
        else if (arg == "--stage")          options.stage = *number;
        else if (arg == "--transpose-step") options.transposeStep = *number;
        else                                options.chainStep = *number;
    }

    // Help is exempt, so that `--help` works alone.
    if (options.pictureFile == juce::File() && ! options.help)
    {
        error = "no picture to write: use --out FILE";
        return false;
    }

    return true;
}

// Checks the output path and reads the state before starting JUCE's GUI side, so these failures
// come early. The picture file is replaced last, once the PNG is complete in memory.
int run (Options& options)
{
    juce::String error;

    if (! tools::resolveOutputFile (options.pictureFile, "--out", error))
        return fail (error);

    juce::MemoryBlock state;

    if (options.stateFile != juce::File() && ! tools::readStateFile (options.stateFile, state, error))
        return fail (error);

    // Must be declared before the processor and the editor: locals are destroyed in reverse order,
    // and JUCE has to outlive both.
    const juce::ScopedJuceInitialiser_GUI gui;
    StageSequencerAudioProcessor processor;

    if (! state.isEmpty())
    {
        // `setStateInformation` returns nothing, so an unchanged model revision is the only sign
        // here that the state was not taken.
        const auto revision = processor.getModelRevision();
        processor.setStateInformation (state.getData(), (int) state.getSize());

        if (processor.getModelRevision() == revision)
            return fail ("the plug-in did not take the state in " + options.stateFile.getFullPathName());
    }

    // Converts to indices from 0: `--stage 3` is passed as 2 and `--chain-step 1` as 0. Without a
    // chain step, -1 is passed.
    processor.publishPlayingPosition (options.stage - 1, options.transposeStep - 1,
                                      options.chainStep.has_value() ? *options.chainStep - 1 : -1);

    // Declared outside the block because they are used after the editor is gone. The stream must
    // also end before `png` is written out, since it trims the block to its final size when
    // destroyed.
    juce::MemoryBlock png;
    juce::String pictureSize;

    {
        // Folders with no path: the editor neither reads nor writes the user's settings.
        StageSequencerAudioProcessorEditor editor (processor, UserFolders {});
        // The size comes first, as the picture area is taken from the editor's bounds.
        editor.setSize (options.width, layout::heightForWidth (options.width));
        editor.setVisible (true);
        // No message loop runs here, so the timer would never fire on its own; this call stands in
        // for one tick.
        editor.timerCallback();

        auto area = editor.getLocalBounds();

        if (options.panel.isNotEmpty())
        {
            const auto frame = tools::findEditorPanel (editor, options.panel, error);

            if (! frame.has_value())
                return fail (error);

            // A little room around the frame, so that its outline is whole.
            const auto scale = layout::scaleForSize (editor.getWidth(), editor.getHeight());
            // The room is 2 design units on each side, added before scaling to window pixels. The
            // intersection cuts off what falls outside the editor: the header starts at 0, 0, so
            // it gets no room at its left or top.
            area = layout::toWindow (frame->toFloat().expanded (2.0f), scale).getIntersection (area);
        }

        const auto picture = editor.createComponentSnapshot (area);
        pictureSize = juce::String (picture.getWidth()) + " x " + juce::String (picture.getHeight());
        juce::MemoryOutputStream stream (png, false);

        if (! juce::PNGImageFormat().writeImageToStream (picture, stream))
            return fail ("cannot encode the picture as PNG");
    }

    // Every earlier failure has returned by now, so none of them touches an existing picture.
    if (! tools::replaceFileWithData (options.pictureFile, png))
        return fail ("cannot write the picture " + options.pictureFile.getFullPathName());

    // The size is that of the picture as cut out, which for a panel is smaller than the editor's.
    std::cout << "wrote " << options.pictureFile.getFullPathName() << " (" << pictureSize << ")\n";
    return 0;
}
} // namespace

int main (int argc, char* argv[])
{
    juce::StringArray args;

    // Skips the program's own name. Reading the arguments as UTF-8 keeps file names with non-ASCII
    // letters intact.
    for (int i = 1; i < argc; ++i)
        args.add (juce::String::fromUTF8 (argv[i]));

    Options options;
    juce::String error;

    if (! parseOptions (args, options, error))
        return fail (error);

    // Has to come before `run`, because with `--help` the picture file may be unset.
    if (options.help)
    {
        std::cout << usage;
        return 0;
    }

    return run (options);
}

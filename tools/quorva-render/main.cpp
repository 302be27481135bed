// quorva-render: plays the built plug-in for a number of bars without a DAW, prints the MIDI it
// sends and writes it as a Standard MIDI File.

#include "common/CommandLine.h"
#include "common/OutputFile.h"
#include "common/StateFile.h"
#include "hosting/HostHarness.h"
#include "processor/ClipRender.h"
#include "state/FactoryPresets.h"

#include <charconv>
#include <cmath>
#include <iostream>
#include <optional>
#include <type_traits>

using namespace quorva;
using namespace quorva::hosting;
using namespace quorva::tools;

namespace
{
// Shared by position, which prints bars and beats, and sampleOfPosition, which reads them, so that
// a position copied from the listing can be given back to --keys.
constexpr int quartersPerBar = ClipRenderSettings::quartersPerBar;

// The ranges and defaults in this text are typed by hand. They repeat the limits in parseOptions,
// checkOptions and parseKeys and the defaults in Options, so a change there needs one here too.
const char* const usage = "quorva-render " QUORVA_VERSION R"( (QUORVA SEQ)

Usage: quorva-render [options]

Plays the QUORVA SEQ plug-in from bar 1 for a number of bars, prints every MIDI event
it sends (bar.beat.tick, absolute sample, message) and optionally writes them to a
Standard MIDI File.

Options:
  --bundle PATH        the .vst3 or .lv2 bundle to load (default: the VST3 module built
                       with this tool, else the installed one); an .lv2 bundle is loaded
                       from its own folder only
  --bars N             bars to play, 4 quarter notes each (default 4)
  --tempo BPM          tempo from 1 to 999 (default 120); with --out at least 3.5763, the
                       slowest tempo a MIDI file can hold
  --sample-rate HZ     sample rate (default 48000)
  --block-size N       samples per block (default 512)
  --out FILE           write the events as a Standard MIDI File (960 ticks per quarter note)
  --state FILE         load a saved state first: the plug-in's state block as a host or a
                       preset file stores it, or a plain XML document (at most 1 MiB)
  --preset NAME        load a factory preset first, by its name (see --list-presets);
                       not with --state
  --set ID=VALUE       set a parameter after the state; repeatable. VALUE is a number, or for
                       choices and switches their text (on/off for switches)
  --save-state FILE    write the plug-in's state block after the edits
  --keys LIST          play keys into the plug-in's MIDI input, on channel 1: a comma-separated
                       list of BAR.BEAT.TICK:note-on:NOTE[:VELOCITY] and BAR.BEAT.TICK:note-off:NOTE
                       (960 ticks per quarter note, velocity 100 unless given)
  --keys-file FILE     play the note events of a Standard MIDI File into the MIDI input, at
                       the file's own times from bar 1; with --keys, both
  --as-played [K]      with --out: write the plug-in's own AS PLAYED clip of the last K bars
                       it played (all of them without K), taken from its recording of what
                       it sent, in place of the events listed
  --list               list the parameter ids with their ranges and defaults, then exit
  --list-presets       list the factory presets' names, then exit
  --help               show this text

Numbers are decimal. The files are written before the listing is printed, and only over a
regular file or where no file is. Exit status 0 on success, 1 on any error (with a message).

Examples:
  quorva-render
  quorva-render --bars 2 --set stage3_pitch=64 --set global_rate=1/8T --out pattern.mid
  quorva-render --set scale_on=on --set scale_type="Natural Minor" --save-state minor.state
  quorva-render --state minor.state --tempo 96 --out minor.mid
  quorva-render --preset "Bass Acid Slide" --bars 8 --out acid.mid
  quorva-render --set play_keys=Transpose --keys "2.1.000:note-on:65,3.1.000:note-off:65"
  quorva-render --preset "Bass Acid Slide" --bars 16 --as-played 8 --out last8.mid

The host's transport plays from bar 1 and stops after the last bar; the clock is then set to
"Host", so that the plug-in ends what still sounds also when it played on its own clock.
)";

// What the command line asks for: filled by parseOptions, checked by checkOptions, then read by
// run. An empty file or string means that the option was not given.
struct Options
{
    juce::File bundle;
    // The editor's MIDI export plays with the same defaults, so both write the same file.
    int bars = ClipRenderSettings{}.bars;
    double tempo = ClipRenderSettings{}.bpm;
    double sampleRate = ClipRenderSettings{}.sampleRate;
    int blockSize = ClipRenderSettings{}.blockSize;
    juce::File midiFile, stateFile, saveStateFile, keysFile;
    juce::String factoryPreset;
    juce::StringArray edits;
    juce::String keys;
    bool help = false, list = false, listPresets = false;
    bool asPlayed = false;
    int asPlayedBars = 0;   // 0: all the bars played
};

// Returns the exit status as well as printing, so that a caller can end with `return fail (...)`.
int fail (const juce::String& message)
{
    std::cerr << "quorva-render: " << message << std::endl;
    return 1;
}

// Reads a number with both limits included; empty when the text is no number, lies outside them
// or, with `whole`, has a fraction. For 1 to 10000 and `whole`, "4" passes while "0" and "4.5" do
// not (floor (4.5) is 4).
std::optional<double> numberInRange (const juce::String& text, double low, double high, bool whole)
{
    const auto number = parseNumber (text);

    if (! number.has_value() || *number < low || *number > high || (whole && std::floor (*number) != *number))
        return {};

    return number;
}

/** The VST3 module loaded without --bundle: the one built with this tool where it exists, else
    an installed one, first under the tool's own prefix (bin/../lib/vst3), then in the folders
    where hosts look for it. */
juce::File defaultBundle()
{
    const juce::String bundleName ("QUORVA SEQ.vst3");
    // Two steps up from the executable: for /usr/local/bin/quorva-render the prefix is /usr/local,
    // so the first installed place tried is /usr/local/lib/vst3.
    const auto prefix = juce::File::getSpecialLocation (juce::File::currentExecutableFile).getParentDirectory().getParentDirectory();
    juce::Array<juce::File> candidates;

   #ifdef QUORVA_DEFAULT_BUNDLE
    candidates.add (juce::File (QUORVA_DEFAULT_BUNDLE));
   #endif
    candidates.add (prefix.getChildFile ("lib/vst3").getChildFile (bundleName));
    candidates.add (juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (".vst3").getChildFile (bundleName));
    candidates.add (juce::File ("/usr/local/lib/vst3").getChildFile (bundleName));
    candidates.add (juce::File ("/usr/lib/vst3").getChildFile (bundleName));

    // A VST3 module is a bundle folder here, hence the test for a directory. The order of the list
    // decides: the first one found is taken. With none found the empty file tells parseOptions to
    // report it.
    for (const auto& candidate : candidates)
        if (candidate.isDirectory())
            return candidate;

    return {};
}

// Walks the arguments by index, because an option's value is the argument after it and moves `i`
// on. False with `error` set at the first argument that cannot be used; `options` may then be
// partly filled.
bool parseOptions (const juce::StringArray& args, Options& options, juce::String& error)
{
    for (int i = 0; i < args.size(); ++i)
    {
        const auto& arg = args[i];

        if (arg == "--help" || arg == "-h")    { options.help = true; continue; }
        if (arg == "--list")                   { options.list = true; continue; }
        if (arg == "--list-presets")           { options.listPresets = true; continue; }

        // The one option whose value may be left out, so it is handled before the general path.
        // The next argument is taken as K unless it starts with "--": "--as-played 8" gives 8,
        // "--as-played --out x.mid" leaves 0 for all bars, and "--as-played -1" is refused as out
        // of range.
        if (arg == "--as-played")
        {
            options.asPlayed = true;

            if (i + 1 < args.size() && ! args[i + 1].startsWith ("--"))
            {
                const auto bars = numberInRange (args[++i], 1, 10000, true);

                if (! bars.has_value())
                {
                    error = badValueMessage (arg, args[i], "a whole number from 1 to 10000");
                    return false;
                }

                options.asPlayedBars = (int) *bars;
            }

            continue;
        }

        // A new option with a value needs an entry here and a branch in the chain below. An
        // argument in neither list reaches takeOptionValue with both flags false, and the chain
        // has no branch of its own for it.
        const bool takesFile = arg == "--bundle" || arg == "--out" || arg == "--state" || arg == "--save-state"
                            || arg == "--keys-file";
        const bool takesValue = takesFile || arg == "--bars" || arg == "--tempo" || arg == "--sample-rate"
                             || arg == "--block-size" || arg == "--set" || arg == "--preset" || arg == "--keys";
        juce::String value;

        if (! takeOptionValue (args, i, takesValue, takesFile, value, error))
            return false;

        const auto file = [&value] { return commandLineFile (value); };
        // Parses `value` into `target`, or sets `error` with the accepted range and leaves the
        // target's default in place. The cast takes its type from the target, int or double; int
        // targets are asked for with `whole`, so the cast drops no fraction.
        const auto number = [&] (double low, double high, bool whole, auto& target)
        {
            const auto parsed = numberInRange (value, low, high, whole);

            if (! parsed.has_value())
                error = badValueMessage (arg, value, juce::String (whole ? "a whole number" : "a decimal number")
                                                     + " from " + juce::String (low) + " to " + juce::String (high));
            else
                target = (std::remove_reference_t<decltype (target)>) *parsed;

            return parsed.has_value();
        };

        // Repeated --set and --keys options add up, the key lists joined with a comma that
        // parseKeys splits again. For the other options here the last one given wins.
        if (arg == "--bundle")              options.bundle = file();
        else if (arg == "--out")            options.midiFile = file();
        else if (arg == "--state")          options.stateFile = file();
        else if (arg == "--save-state")     options.saveStateFile = file();
        else if (arg == "--set")            options.edits.add (value);
        else if (arg == "--preset")         options.factoryPreset = value;
        else if (arg == "--keys")           options.keys = options.keys.isEmpty() ? value : options.keys + "," + value;
        else if (arg == "--keys-file")      options.keysFile = file();
        else if (arg == "--bars")           { if (! number (1, 10000, true, options.bars)) return false; }
        else if (arg == "--tempo")          { if (! number (1, 999, false, options.tempo)) return false; }
        else if (arg == "--sample-rate")    { if (! number (8000, 768000, false, options.sampleRate)) return false; }
        else if (arg == "--block-size")     { if (! number (1, 65536, true, options.blockSize)) return false; }
    }

    // The search for an installed module is skipped for --help and the two lists, which load no
    // plug-in and so must work where none is installed.
    if (options.bundle == juce::File() && ! options.help && ! options.list && ! options.listPresets)
    {
        options.bundle = defaultBundle();

        if (options.bundle == juce::File())
        {
            error = "no bundle given and no QUORVA SEQ.vst3 installed: use --bundle PATH";
            return false;
        }
    }

    return true;
}

/** The shortest decimal text that reads back as the same number. */
juce::String decimalText (double value)
{
    // Without a precision argument, to_chars writes the shortest form that round-trips: 96.0
    // becomes "96". The longest a double can need is 24 characters, so 32 hold any value. to_chars
    // adds no terminating zero, so the length is passed on explicitly.
    char text[32] {};
    const auto result = std::to_chars (std::begin (text), std::end (text), value);
    return juce::String (text, (size_t) (result.ptr - text));
}

/** What can be refused before the plug-in plays. */
bool checkOptions (Options& options, juce::String& error)
{
    // Refused here rather than in run, which would let the preset replace the state file's bytes
    // without a word.
    if (options.factoryPreset.isNotEmpty() && options.stateFile != juce::File())
    {
        error = "--preset and --state both give the state: use one of them";
        return false;
    }

    if (options.factoryPreset.isNotEmpty() && findFactoryPreset (options.factoryPreset) == nullptr)
    {
        error = "no factory preset named '" + options.factoryPreset + "' (see --list-presets)";
        return false;
    }

    if (options.asPlayed && options.midiFile == juce::File())
    {
        error = "--as-played writes its clip to --out: give --out FILE";
        return false;
    }

    // A tempo event stores microseconds per quarter note in three bytes, at most 16777215. At 3
    // bpm a quarter note lasts 20000000, which does not fit. The given tempo is printed in full,
    // because 3.57627 is refused too and would look like the limit itself with four decimals.
    if (options.midiFile != juce::File() && options.tempo < slowestMidiFileTempo)
    {
        error = "--tempo " + decimalText (options.tempo) + " is too slow for --out: the slowest tempo a MIDI file can hold is "
              + juce::String (slowestMidiFileTempo, 4) + " bpm";
        return false;
    }

    // The paths that were given are resolved before the plug-in is loaded, so a target that is
    // refused costs no render. --out comes first, and its error is the one reported when both
    // fail.
    return (options.midiFile == juce::File() || resolveOutputFile (options.midiFile, "--out", error))
        && (options.saveStateFile == juce::File() || resolveOutputFile (options.saveStateFile, "--save-state", error));
}

// Used for the rows of --list and for applyEdit's message about a bad value, so both describe a
// parameter in the same words. A new parameter kind needs a case here and in defaultText; without
// one the text is empty.
juce::String acceptedValues (const ParameterDefinition& definition)
{
    switch (definition.kind)
    {
        case ParameterKind::choice:   return "one of " + definition.choices.joinIntoString (", ");
        case ParameterKind::toggle:   return "on or off (1 or 0)";
        case ParameterKind::integer:  return "a whole number from " + juce::String ((int) definition.minValue) + " to " + juce::String ((int) definition.maxValue);
        case ParameterKind::floating: return "a number from " + juce::String (definition.minValue) + " to " + juce::String (definition.maxValue);
    }

    return {};
}

// Defaults are stored as floats whatever the kind: for a choice the value is the index of its
// text, for a switch 0.5 and above means on, and for a whole number the cast keeps ".0" out of the
// listing.
juce::String defaultText (const ParameterDefinition& definition)
{
    switch (definition.kind)
    {
        case ParameterKind::choice:   return definition.choices[(int) definition.defaultValue];
        case ParameterKind::toggle:   return definition.defaultValue >= 0.5f ? "on" : "off";
        case ParameterKind::integer:  return juce::String ((int) definition.defaultValue);
        case ParameterKind::floating: return juce::String (definition.defaultValue);
    }

    return {};
}

void listParameters()
{
    for (const auto& definition : parameterTable())
        std::cout << definition.id.paddedRight (' ', 24) << "default " << defaultText (definition).paddedRight (' ', 10)
                  << acceptedValues (definition) << "\n";
}

// Splits the edit at its first "=", so a value may hold further ones: "global_rate=1/8T" gives the
// id "global_rate" and the text "1/8T". Spaces around the id are dropped here; the value is handed
// on as typed.
bool applyEdit (HostHarness& host, const juce::String& edit, juce::String& error)
{
    const auto id = edit.upToFirstOccurrenceOf ("=", false, false).trim();
    const auto value = edit.fromFirstOccurrenceOf ("=", false, false);

    // The "=" is tested for by itself because upToFirstOccurrenceOf returns the whole text when
    // there is none, which would make "scale_on" look like an id with an empty value.
    if (! edit.contains ("=") || id.isEmpty())
    {
        error = "--set needs ID=VALUE, got '" + edit + "'";
        return false;
    }

    // setParameter returns false both for an unknown id and for a bad value. Looking the id up
    // first tells the two apart, and the index finds the definition whose accepted values the
    // second message lists.
    const auto index = findParameterIndex (id);

    if (index < 0)
    {
        error = "unknown parameter id '" + id + "' (see --list)";
        return false;
    }

    if (! host.setParameter (id, value))
    {
        error = "bad value '" + value + "' for " + id + ": expected " + acceptedValues (parameterTable()[(size_t) index]);
        return false;
    }

    return true;
}

// JUCE's isNoteOn is false for a note-on with velocity 0 and isNoteOff is true for it, so such a
// message is listed as a note-off. Messages outside the four kinds handled here get JUCE's own
// description and return before the channel is added.
juce::String describe (const juce::MidiMessage& message)
{
    const auto note = [&message]
    {
        const auto number = message.getNoteNumber();
        // The 4 is the octave number of middle C, so note 60 prints as "C4 (60)".
        return juce::MidiMessage::getMidiNoteName (number, true, true, 4) + " (" + juce::String (number) + ")";
    };

    juce::String text;

    if (message.isNoteOn())
        text = "note-on " + note() + " vel " + juce::String (message.getVelocity());
    else if (message.isNoteOff())
        text = "note-off " + note();
    else if (message.isPitchWheel())
        text = "pitch-bend " + juce::String (message.getPitchWheelValue());
    else if (message.isController())
        text = "cc " + juce::String (message.getControllerNumber()) + " = " + juce::String (message.getControllerValue());
    else
        return message.getDescription();

    // The channel is shown when it is not 1, which keeps the usual rows short.
    if (message.getChannel() != 1)
        text << " ch " << message.getChannel();

    return text;
}

// Gives BAR.BEAT.TICK with bars and beats counted from 1 and ticks from 0. At 120 bpm and 48000
// Hz, sample 120000 is tick 4800, or 5 whole beats: bar 5 / 4 + 1 = 2, beat 5 % 4 + 1 = 2, printed
// as "2.2.000".
juce::String position (juce::int64 sample, double bpm, double sampleRate)
{
    const auto tick = sampleToTick (sample, bpm, sampleRate);
    const auto beats = tick / ticksPerQuarterNote;
    return juce::String (beats / quartersPerBar + 1) + "." + juce::String (beats % quartersPerBar + 1) + "."
         + juce::String (tick % ticksPerQuarterNote).paddedLeft ('0', 3);
}

/** The sample of a BAR.BEAT.TICK position (bars and beats from 1, four beats a bar). */
std::optional<juce::int64> sampleOfPosition (const juce::String& text, double bpm, double sampleRate)
{
    // The reverse of position, to the nearest sample. Empty unless there are exactly three parts
    // and each is a whole number in its range; beat 5 is refused rather than carried into the next
    // bar.
    const auto parts = juce::StringArray::fromTokens (text, ".", {});

    if (parts.size() != 3)
        return {};

    const auto bar = numberInRange (parts[0], 1, 100000, true);
    const auto beat = numberInRange (parts[1], 1, quartersPerBar, true);
    const auto tick = numberInRange (parts[2], 0, ticksPerQuarterNote - 1, true);

    if (! bar || ! beat || ! tick)
        return {};

    // `*tick` is a double, so the division keeps the fraction: tick 480 adds half a quarter note.
    // "2.1.000" is 4 quarters, which at 120 bpm and 48000 Hz is 4 * 48000 * 60 / 120 = sample
    // 96000.
    const auto quarters = (*bar - 1) * quartersPerBar + (*beat - 1) + *tick / ticksPerQuarterNote;
    return (juce::int64) std::llround (quarters * sampleRate * 60.0 / bpm);
}

/** The keys of a --keys list, or an error naming the entry that cannot be read. */
bool parseKeys (const juce::String& list, double bpm, double sampleRate, std::vector<MidiEvent>& keys, juce::String& error)
{
    // An empty list has no entries and succeeds, so run can call this without asking whether
    // --keys was given. Keys read before a bad entry stay in `keys`, but run stops on the error.
    for (const auto& entry : juce::StringArray::fromTokens (list, ",", {}))
    {
        const auto fields = juce::StringArray::fromTokens (entry.trim(), ":", {});
        // The three lines from here leave an empty value for an entry with too few fields, and
        // fields[1] is then an empty string, so a short entry reaches the one error below instead
        // of reading past the end.
        const auto sample = fields.size() >= 3 ? sampleOfPosition (fields[0], bpm, sampleRate) : std::nullopt;
        const auto note = fields.size() >= 3 ? numberInRange (fields[2], 0, 127, true) : std::nullopt;
        const bool on = fields[1] == "note-on";
        // The 100 is the default for a note-on without a velocity. It also stands in for a
        // note-off, which has none, so that `velocity` is empty just when one was given and is
        // bad. Velocity 0 is refused, as MIDI reads such a note-on as a note-off.
        const auto velocity = on && fields.size() == 4 ? numberInRange (fields[3], 1, 127, true)
                                                       : std::optional<double> (100.0);

        // A note-on may have four fields and a note-off three, so "3.1.000:note-off:65:90" is an
        // error.
        if (! sample || ! note || ! velocity || (! on && fields[1] != "note-off") || fields.size() > (on ? 4 : 3))
        {
            error = badValueMessage ("--keys", entry, "BAR.BEAT.TICK:note-on:NOTE[:VELOCITY] or BAR.BEAT.TICK:note-off:NOTE");
            return false;
        }

        // The cast to uint8 picks JUCE's noteOn with velocities up to 127; its float version takes
        // 0 to 1 instead.
        keys.push_back ({ *sample, on ? juce::MidiMessage::noteOn (1, (int) *note, (juce::uint8) *velocity)
                                      : juce::MidiMessage::noteOff (1, (int) *note) });
    }

    return true;
}

/** The note events of a Standard MIDI File, every track, at their times from the file's start. */
bool readKeysFile (const juce::File& file, double sampleRate, std::vector<MidiEvent>& keys, juce::String& error)
{
    // Appends to `keys` track by track, so the result is not in time order across tracks; run
    // sorts it. The messages keep their own channels, unlike the keys of --keys, which go out on
    // channel 1.
    juce::FileInputStream stream (file);
    juce::MidiFile midiFile;

    // JUCE gives a positive time format for ticks per quarter note and a negative one for SMPTE
    // frames, which are refused here.
    if (! stream.openedOk() || ! midiFile.readFrom (stream) || midiFile.getTimeFormat() <= 0)
    {
        error = "cannot read the MIDI file " + file.getFullPathName() + " (a Standard MIDI File with ticks per quarter note)";
        return false;
    }

    // This follows the file's own tempo events, so --tempo does not move these keys, while the
    // positions in a --keys list do depend on it. It must come before the loop, which multiplies
    // the time stamps as seconds by the sample rate.
    midiFile.convertTimestampTicksToSeconds();

    for (int track = 0; track < midiFile.getNumTracks(); ++track)
        for (const auto* event : *midiFile.getTrack (track))
            if (event->message.isNoteOnOrOff())
                keys.push_back ({ (juce::int64) std::llround (event->message.getTimeStamp() * sampleRate), event->message });

    return true;
}

// Does the work in an order that matters: inputs are read before the plug-in is loaded, the state
// goes in before the edits, the state file is written before the render touches the clock, and the
// listing comes last. Expects options that checkOptions has accepted.
int run (const Options& options)
{
    juce::String error;
    juce::MemoryBlock state;

    if (options.stateFile != juce::File() && ! readStateFile (options.stateFile, state, error))
        return fail (error);

    // No error branch is needed for a name that is not found: checkOptions has refused unknown
    // names, and also a preset together with a state file, so at most one source fills `state`.
    if (const auto* preset = findFactoryPreset (options.factoryPreset))
        state.replaceAll (preset->data, (size_t) preset->size);

    std::vector<MidiEvent> keys;

    if ((options.keysFile != juce::File() && ! readKeysFile (options.keysFile, options.sampleRate, keys, error))
        || ! parseKeys (options.keys, options.tempo, options.sampleRate, keys, error))
        return fail (error);

    // Brings the keys of the file's tracks and of the list into one time order. The sort must be
    // stable: for a note-off and a note-on at the same sample the given order decides whether the
    // new note survives. At equal times the file's keys come before the list's.
    std::stable_sort (keys.begin(), keys.end(), [] (const MidiEvent& a, const MidiEvent& b) { return a.sample < b.sample; });

    HostHarness host;

    if (! host.load (options.bundle, options.sampleRate, options.blockSize, error))
        return fail (error);

    // With neither --state nor --preset the instance keeps the settings it was loaded with.
    if (! state.isEmpty())
        host.setPluginState (state);

    // After the state, so that --set changes the loaded values instead of being replaced by them.
    // The first edit that fails ends the run before any file is written.
    for (const auto& edit : options.edits)
        if (! applyEdit (host, edit, error))
            return fail (error);

    // One block with the transport stopped, as before a host starts playing: the edits reach the
    // plug-in at the start of a block, and the saved state must hold them.
    host.transport.playing = false;
    host.transport.bpm = options.tempo;
    // The events this block returns are dropped; the listing and the file start with the render.
    // The prepared size is also the longest block the harness accepts.
    host.processBlock (options.blockSize);

    // Saved before play_run and play_clock are changed for the render, so the file holds the
    // values that the state and the edits gave them.
    if (options.saveStateFile != juce::File() && ! replaceFileWithData (options.saveStateFile, host.getPluginState()))
        return fail ("cannot write the state file " + options.saveStateFile.getFullPathName());

    // An own clock already running is stopped before the render and started again with bar 1, so
    // that it plays from bar 1 as a host's transport does.
    const bool runs = host.findParameter ("play_run")->getValue() >= 0.5f;
    // `runs` remembers the switch as the state and the edits left it (a normalised value, so 0.5
    // divides off from on). The first hook below sets it again, which leaves a stopped clock
    // stopped.
    host.setParameter ("play_run", 0.0f);

    // Played from bar 1, then stopped at the end as a host stops, with the clock set back to the
    // host's: the plug-in ends what still sounds, also what its own clock played.
    const ClipRenderSettings clip { options.tempo, options.sampleRate, options.blockSize, options.bars };
    // The plug-in's recording is taken in after every block, as its timer would in a host.
    const ClipRenderHooks hooks { [&] { host.setParameter ("play_run", runs ? 1.0f : 0.0f); },
                                  [&] { host.setParameter ("play_clock", juce::String ("Host")); },
                                  [&] { if (options.asPlayed) host.drainPlayedRecording(); } };
    // The render drives the instance directly rather than through the harness's play. The hooks
    // hold `host` and `runs` by reference and set parameters through the harness while it goes on.
    // The third one does nothing without --as-played.
    const auto events = renderClip (host.plugin(), clip, keys, hooks);

    // The files come first, so that a listing cut short cannot cost them.
    HostHarness::PlayedClip played;

    // Taken after the render, since the recording may be asked for between blocks only, and before
    // --out is written, so that either failure below leaves an existing file alone. No value means
    // the module offers no such recording; an empty file means there was nothing to put in the
    // clip.
    if (options.asPlayed)
    {
        const auto taken = host.asPlayedClip (options.asPlayedBars);

        if (! taken.has_value())
            return fail ("the plug-in in " + options.bundle.getFullPathName() + " keeps no AS PLAYED recording");

        if (taken->midiFile.isEmpty())
            return fail ("nothing played to write AS PLAYED: the plug-in played no whole bar with anything in it");

        played = *taken;
    }

    // The bytes are made even without --out and are then not used. checkOptions makes sure that
    // --as-played comes with a file to write to.
    const auto midiFile = options.asPlayed ? played.midiFile : midiFileBytes (events, options.tempo, options.sampleRate, clip.endSample());

    if (options.midiFile != juce::File() && ! replaceFileWithData (options.midiFile, midiFile))
        return fail ("cannot write the MIDI file " + options.midiFile.getFullPathName());

    std::cout << host.description().name << " " << host.description().version << ": " << options.bars << " bar"
              << (options.bars == 1 ? "" : "s") << " at " << decimalText (options.tempo) << " bpm, "
              << decimalText (options.sampleRate) << " Hz, blocks of " << options.blockSize << " samples\n";

    // Lists what the render returned, also with --as-played, where the file holds the plug-in's
    // own clip instead; the two need not match.
    for (const auto& event : events)
        std::cout << position (event.sample, options.tempo, options.sampleRate).paddedRight (' ', 12)
                  << juce::String (event.sample).paddedLeft (' ', 10) << "  " << describe (event.message) << "\n";

    std::cout << events.size() << " event" << (events.size() == 1 ? "" : "s") << "\n";

    // Prints the number of bars the clip reports, not the K that was asked for, which is 0 when K
    // was left out.
    if (options.asPlayed)
        std::cout << "AS PLAYED: the last " << (played.bars == 1 ? juce::String ("bar") : juce::String (played.bars) + " bars") << " played\n";

    // A warning and not a failure: the clip is already written, and the exit status stays 0. It
    // goes to standard error to keep the listing free of it. Without --as-played the count keeps
    // its initial 0.
    if (played.lostEvents > 0)
        std::cerr << "quorva-render: warning: " << played.lostEvents << " event" << (played.lostEvents == 1 ? "" : "s")
                  << " of the AS PLAYED clip could not be recorded and are missing from it" << std::endl;

    if (options.midiFile != juce::File())
        std::cout << "wrote " << options.midiFile.getFullPathName() << "\n";

    if (options.saveStateFile != juce::File())
        std::cout << "saved the state to " << options.saveStateFile.getFullPathName() << "\n";

    return 0;
}

// Parses everything before acting, so a bad argument is an error even next to --help. Of --help,
// --list and --list-presets the first in this order wins, and they return before checkOptions, so
// options that conflict do not get in their way.
int runCommand (const juce::StringArray& args)
{
    Options options;
    juce::String error;

    if (! parseOptions (args, options, error))
        return fail (error);

    if (options.help)
    {
        std::cout << usage;
        return 0;
    }

    if (options.list)
    {
        listParameters();
        return 0;
    }

    if (options.listPresets)
    {
        for (const auto& preset : factoryPresets())
            std::cout << preset.name << "\n";

        return 0;
    }

    if (! checkOptions (options, error))
        return fail (error);

    return run (options);
}
} // namespace

int main (int argc, char* argv[])
{
    juce::StringArray args;

    // Starts at 1 to leave out the program's own name. The bytes are read as UTF-8, so that file
    // and preset names with other than ASCII letters arrive whole.
    for (int i = 1; i < argc; ++i)
        args.add (juce::String::fromUTF8 (argv[i]));

    const auto status = runCommand (args);

    // Output is buffered, so a full disk or a closed pipe may show only at the flush. The stream
    // keeps its error state, so this one test also covers earlier writes, and a cut listing gives
    // exit status 1 even when run returned 0.
    if (! std::cout.flush())
        return fail ("cannot write to standard output");

    return status;
}

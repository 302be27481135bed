// quorva-render run as a user runs it: a separate process in a working folder of its own, its
// exit status, what it prints and the files it leaves.

#include "BundleTestSupport.h"
#include "support/TemporaryFolder.h"
#include "state/DocumentReader.h"
#include "state/FactoryPresets.h"

#include <csignal>
#include <cstdlib>
#include <sys/stat.h>
#include <sys/wait.h>

namespace quorva::test
{
namespace
{
// Wraps the text in single quotes, within which the shell expands nothing. A quote inside has to
// close the string, add an escaped quote and open it again: it's becomes 'it'\''s'. An empty text
// becomes '', which the shell still passes on as an argument.
juce::String shellQuoted (const juce::String& text)
{
    return "'" + text.replace ("'", "'\\''") + "'";
}

// What one run left behind. The exit code stays at -1 when the shell did not exit normally, so a
// comparison with 0 or 1 fails then too.
struct ToolRun
{
    int exitCode = -1;      // 124 when the tool had to be stopped after the time limit
    juce::String out, err;
};

// GoogleTest builds a new fixture for each test, so every test starts in an empty folder of its
// own, and file names can repeat between tests.
class RenderToolTest : public ::testing::Test
{
protected:

    /** Runs the tool in `folder`; `output` says where its standard output goes. */
    ToolRun render (const juce::StringArray& args, const juce::String& output = "> out.txt",
                    const juce::String& before = {})
    {
        // The folder change comes first, so relative names in the arguments and the redirections
        // land in the temporary folder. The text in `before` sits directly in front of timeout, so
        // it must be empty or end with its own &&.
        auto command = "cd " + shellQuoted (folder.getFullPathName()) + " && " + before + " timeout 60 "
                     + shellQuoted (QUORVA_TEST_RENDER);

        for (const auto& arg : args)
            command << " " << shellQuoted (arg);

        // The order matters when `output` is a pipe: err.txt then belongs to the last command of
        // the pipe, and so does the exit status. Such a run says nothing about how the tool itself
        // ended.
        command << " " << output << " 2> err.txt";

        // A pipe whose reader is gone must end the tool as it ends any program run from a shell.
        const auto previous = std::signal (SIGPIPE, SIG_DFL);
        // A signal that this process ignores stays ignored in the programs it starts, so the
        // default action has to be set before the shell is launched and put back afterwards.
        const auto status = std::system (command.toRawUTF8());
        std::signal (SIGPIPE, previous);

        ToolRun run;
        // std::system returns a wait status, not an exit code. WEXITSTATUS has a meaning only if
        // WIFEXITED holds.
        run.exitCode = WIFEXITED (status) ? WEXITSTATUS (status) : -1;
        run.out = file ("out.txt").loadFileAsString();
        run.err = file ("err.txt").loadFileAsString();
        // Both captures are removed so that the next run cannot pick up old text. A run that sends
        // its output elsewhere, as to /dev/full, leaves no out.txt, and `out` is then empty.
        file ("out.txt").deleteFile();
        file ("err.txt").deleteFile();
        return run;
    }

    juce::File file (const juce::String& name) const   { return folder.getChildFile (name); }

    // The bytes of the text alone: the count leaves out the terminating zero, so files written
    // from this block end at the last character.
    static juce::MemoryBlock bytesOf (const juce::String& text)
    {
        return { text.toRawUTF8(), text.getNumBytesAsUTF8() };
    }

    /** The tool's own state block with stage 1 at pitch 64, which shows as the first note. */
    juce::MemoryBlock savedState()
    {
        // The default pattern plays note 60, so a 64 in a later listing can be traced to this
        // state. If the run fails, the expectation is recorded and an empty block is returned; the
        // callers therefore check the result before they build on it.
        const auto run = render ({ "--bars", "1", "--set", "stage1_pitch=64", "--save-state", "saved.state" });
        EXPECT_EQ (run.exitCode, 0) << run.err;

        juce::MemoryBlock state;
        file ("saved.state").loadFileAsData (state);
        return state;
    }

    // Members are initialised in the order they are declared, so `temporary` must stay above
    // `folder`, which is copied from it. The folder lives as long as the fixture.
    const quorva::test::TemporaryFolder temporary { "quorva-render-test" };
    const juce::File folder = temporary.folder;
};

/** A state block around a document text, laid out byte for byte as the framework writes one. */
juce::MemoryBlock stateBlock (const juce::String& text)
{
    juce::MemoryOutputStream block;
    block.writeInt ((int) stateBlockMagic);
    block.writeInt ((int) text.getNumBytesAsUTF8() + 1);
    block.write (text.toRawUTF8(), text.getNumBytesAsUTF8());
    block.writeByte (0);
    return block.getMemoryBlock();
}

// True only for an existing named pipe. `info` is looked at after stat has succeeded, so a path
// that is gone gives false, which is how a test notices that the pipe was replaced or deleted.
bool isFifo (const juce::File& file)
{
    struct stat info {};
    return ::stat (file.getFullPathName().toRawUTF8(), &info) == 0 && S_ISFIFO (info.st_mode);
}
} // namespace

// A refusal has to come before anything is played and leave the target as it was. Opening a pipe
// for writing blocks until somebody reads it, so a tool that tried would run into the time limit
// and return 124 instead of 1.
TEST_F (RenderToolTest, RefusesToWriteOverAnythingButARegularFile)
{
    ASSERT_TRUE (file ("songs").createDirectory());
    ASSERT_TRUE (file ("songs/keep.txt").replaceWithText ("keep"));
    // The owner may read and write the pipe, so the refusal cannot come from missing permissions.
    ASSERT_EQ (::mkfifo (file ("pipe").getFullPathName().toRawUTF8(), 0600), 0);

    // The cases cover an empty name, a folder, a pipe and a path whose parent folder does not
    // exist. An empty name may resolve to the working folder itself, which is why the loop also
    // checks that this folder is still there.
    const juce::StringArray cases[] { { "--out", "" },
                                      { "--save-state", "" },
                                      { "--out", "songs" },
                                      { "--save-state", "songs" },
                                      { "--out", "pipe" },
                                      { "--out", "no-such-folder/pattern.mid" } };

    for (const auto& args : cases)
    {
        SCOPED_TRACE (args.joinIntoString (" "));
        const auto run = render (args);
        EXPECT_EQ (run.exitCode, 1);
        EXPECT_TRUE (run.err.startsWith ("quorva-render: ")) << run.err;
        EXPECT_TRUE (run.out.isEmpty()) << "played before refusing";

        // Checked after each case, since a later case depends on the same folder and pipe still
        // being in place.
        EXPECT_TRUE (folder.isDirectory());
        EXPECT_TRUE (file ("songs").isDirectory());
        EXPECT_EQ (file ("songs/keep.txt").loadFileAsString(), "keep");
        EXPECT_TRUE (isFifo (file ("pipe")));
    }

    // The counterpart: a regular file may be replaced. It held the text "old", so reading one
    // track from it shows that the new content took its place.
    ASSERT_TRUE (file ("old.mid").replaceWithText ("old"));
    EXPECT_EQ (render ({ "--bars", "1", "--out", "old.mid" }).exitCode, 0);
    EXPECT_EQ (readMidiFile (file ("old.mid")).getNumTracks(), 1);
}

// The same file is given for reading and for saving. A tool that quietly went on with the default
// state would overwrite the user's project with it, so the test compares the file's bytes before
// and after.
TEST_F (RenderToolTest, RefusesAStateThePluginWouldIgnoreAndKeepsTheFile)
{
    const auto state = savedState();
    // Large enough that the half used below still holds the whole header and some of the text.
    ASSERT_GT (state.getSize(), 100u);

    juce::MemoryBlock unrelatedBlock;
    // A well-formed block with the right header but a foreign root element, so recognising the
    // block format is not enough to accept it.
    juce::AudioProcessor::copyXmlToBinary (juce::XmlElement ("Unrelated"), unrelatedBlock);

    // These fail at different depths: not a block at all, a block whose size field promises more
    // than follows, a proper block with the wrong document, and a proper host document whose
    // content is either no block or the wrong one.
    const std::pair<const char*, juce::MemoryBlock> cases[] {
        { "an unrelated XML document",   bytesOf ("<?xml version=\"1.0\"?><html><body/></html>") },
        { "a state block cut short",     juce::MemoryBlock (state.getData(), state.getSize() / 2) },
        { "an unrelated state block",    unrelatedBlock },
        { "a host document without a state", hosting::wrapPluginState (bytesOf ("not a state")) },
        { "a host document around an unrelated block", hosting::wrapPluginState (unrelatedBlock) },
        { "random bytes",                bytesOf ("\x01\x02 not XML at all") },
        { "an empty file",               {} },
    };

    for (const auto& [what, bytes] : cases)
    {
        SCOPED_TRACE (what);
        ASSERT_TRUE (file ("project.state").replaceWithData (bytes.getData(), bytes.getSize()));

        const auto run = render ({ "--bars", "1", "--state", "project.state", "--save-state", "project.state" });
        EXPECT_EQ (run.exitCode, 1);
        EXPECT_TRUE (run.err.contains ("project.state")) << run.err;
        EXPECT_TRUE (run.out.isEmpty());

        juce::MemoryBlock after;
        file ("project.state").loadFileAsData (after);
        // As text: the framework compares an empty block by passing its null data to memcmp.
        EXPECT_EQ (after.toBase64Encoding(), bytes.toBase64Encoding());
    }
}

TEST_F (RenderToolTest, ReadsEveryFormOfAState)
{
    const auto state = savedState();
    const auto document = parseStateBlock (state.getData(), (int) state.getSize());
    ASSERT_NE (document, nullptr);

    // A memory document has the content of the current pattern under another tag name. The element
    // is copied first, so that renaming it leaves `document` unchanged for the text made from it
    // below.
    auto memory = std::make_unique<juce::XmlElement> (*document->getChildByName ("CurrentPattern"));
    memory->setTagName ("StageSequencerMemory");

    const auto text = document->toString();
    // The length is given explicitly, so exactly the three bytes of the UTF-8 mark go in front of
    // the text, without the literal's terminating zero.
    juce::MemoryBlock withByteOrderMark ("\xef\xbb\xbf", 3);
    withByteOrderMark.append (text.toRawUTF8(), text.getNumBytesAsUTF8());

    const std::pair<const char*, juce::MemoryBlock> cases[] {
        { "a state block",                 state },
        { "a host document",               hosting::wrapPluginState (state) },
        { "a plain XML document",          bytesOf (text) },
        { "a plain XML document with a byte-order mark", withByteOrderMark },
        { "a bare memory document",        bytesOf (memory->toString()) },
    };

    for (const auto& [what, bytes] : cases)
    {
        SCOPED_TRACE (what);
        ASSERT_TRUE (file ("project.state").replaceWithData (bytes.getData(), bytes.getSize()));

        const auto run = render ({ "--bars", "1", "--state", "project.state" });
        EXPECT_EQ (run.exitCode, 0) << run.err;
        // Exit status 0 alone would not show that the state was used, because the default pattern
        // renders without an error too. Note 64 comes from savedState().
        EXPECT_TRUE (run.out.contains ("note-on E4 (64) vel 100")) << run.out;
    }
}

TEST_F (RenderToolTest, PlaysAFactoryPresetAsItsPresetFileWouldPlay)
{
    const auto listed = render ({ "--list-presets" });
    EXPECT_EQ (listed.exitCode, 0) << listed.err;

    juce::StringArray names;

    for (const auto& preset : factoryPresets())
        names.add (preset.name);

    // Compares the names and their order. The trailing newline is trimmed first because fromLines
    // would turn it into an additional empty entry.
    EXPECT_EQ (juce::StringArray::fromLines (listed.out.trimEnd()), names);

    const auto& chain = *findFactoryPreset ("Chain Verse Chorus Bass");
    // The preset's embedded bytes are written out unaltered, so the two runs below differ only in
    // the way the state reaches the tool.
    ASSERT_TRUE (file ("chain.quorvapreset").replaceWithData (chain.data, (size_t) chain.size));

    // The same notes at the same samples; velocity humanize draws anew in every run.
    const auto withoutVelocities = [] (const juce::String& listing)
    {
        auto lines = juce::StringArray::fromLines (listing);

        // Cuts a line in front of its velocity: "note-on C4 (60) vel 100" is compared as "note-on
        // C4 (60)". A line without " vel " is kept whole, so note-offs and bends are compared in
        // full.
        for (auto& line : lines)
            line = line.upToFirstOccurrenceOf (" vel ", false, false);

        return lines;
    };
    const auto byName = render ({ "--preset", chain.name, "--bars", "8" });
    const auto byFile = render ({ "--state", "chain.quorvapreset", "--bars", "8" });
    EXPECT_EQ (byName.exitCode, 0) << byName.err;
    EXPECT_EQ (withoutVelocities (byName.out), withoutVelocities (byFile.out));
    // Two runs that both fell back to the default pattern would also agree with each other. Note
    // 45 does not occur in that pattern, so it shows that the preset was loaded.
    EXPECT_TRUE (byName.out.contains ("note-on A2 (45)")) << byName.out;

    // Preset names are matched with their case, and two sources for one state are an error rather
    // than a question of which one wins.
    const std::pair<juce::StringArray, const char*> refused[] {
        { { "--preset", "chain verse chorus bass" },                       "no factory preset named 'chain verse chorus bass'" },
        { { "--preset", chain.name, "--state", "chain.quorvapreset" },     "--preset and --state both give the state" },
    };

    for (const auto& [args, message] : refused)
    {
        const auto run = render (args);
        EXPECT_EQ (run.exitCode, 1) << args.joinIntoString (" ");
        EXPECT_TRUE (run.err.contains (message)) << run.err;
        EXPECT_TRUE (run.out.isEmpty()) << run.out;
    }
}

// The document is a processing instruction followed by text inside the root element. It is given
// at each level where XML is read: bare, in a state block, as the host document, and in a block
// that a proper host document carries. The last case needs the check again after unwrapping. The
// time limit in render() turns a hang into a failed comparison.
TEST_F (RenderToolTest, RefusesDocumentsThatWouldHangTheParser)
{
    const juce::String hostile ("<QUORVA><?x?>text</QUORVA>");
    const juce::String hostileHostDocument ("<VST3PluginState><?x?>text</VST3PluginState>");

    const std::pair<const char*, juce::MemoryBlock> cases[] {
        { "a plain document",                     bytesOf (hostile) },
        { "a state block",                        stateBlock (hostile) },
        { "a host document",                      stateBlock (hostileHostDocument) },
        { "a host document around such a block",  hosting::wrapPluginState (stateBlock (hostile)) },
    };

    for (const auto& [what, bytes] : cases)
    {
        SCOPED_TRACE (what);
        ASSERT_TRUE (file ("hostile.state").replaceWithData (bytes.getData(), bytes.getSize()));

        const auto run = render ({ "--bars", "1", "--state", "hostile.state" });
        EXPECT_EQ (run.exitCode, 1) << "124 means it hung";
        EXPECT_TRUE (run.err.contains ("hostile.state")) << run.err;
    }
}

TEST_F (RenderToolTest, ReadsAStateFileOnlyUpToTheSizeAStateCanHave)
{
    // Without the limit the tool would read /dev/zero until memory runs out; the shell's limit
    // keeps such a fault from taking the machine with it (AddressSanitizer needs the address space).
   #if defined (__SANITIZE_ADDRESS__)
    const juce::String limit;
   #else
    // The shell counts this limit in KiB, so it is about 4 GB. It is inherited by timeout and the
    // tool, and it ends with the shell that render() starts. The closing && is needed because
    // render() puts the text directly before the command.
    const juce::String limit ("ulimit -v 4000000 &&");
   #endif

    // /dev/zero never reports an end, so the run finishes in time only if reading stops at a
    // limit. The message must name the file and give the limit in MiB.
    const auto run = render ({ "--bars", "1", "--state", "/dev/zero" }, "> out.txt", limit);
    EXPECT_EQ (run.exitCode, 1);
    EXPECT_TRUE (run.err.contains ("/dev/zero") && run.err.contains ("MiB")) << run.err;
}

TEST_F (RenderToolTest, TakesDecimalNumbersOnly)
{
    // The C library's number parsing accepts these forms: 0x40 would be 64 and 4.8e4 would be
    // 48000. A parser that stops at the first foreign character would read 0x40 as 0 instead.
    // Either way the tool would play something the user did not plainly ask for.
    const juce::StringArray refused[] { { "--tempo", "0x40" }, { "--bars", "0x2" }, { "--tempo", "1e2" },
                                        { "--tempo", "inf" }, { "--sample-rate", "4.8e4" },
                                        { "--set", "stage1_pitch=0x40" } };

    for (const auto& args : refused)
    {
        SCOPED_TRACE (args.joinIntoString (" "));
        const auto run = render (args);
        EXPECT_EQ (run.exitCode, 1);
        EXPECT_TRUE (run.err.contains ("bad value")) << run.err;
    }

    // A leading plus sign and a leading space are still accepted.
    EXPECT_EQ (render ({ "--bars", "1", "--tempo", "+96.5", "--set", "stage1_pitch= 64" }).exitCode, 0);
}

TEST_F (RenderToolTest, HeaderShowsTheTempoAndRateAsGiven)
{
    // Values with this many digits would show any rounding to a fixed number of decimals. The
    // single bar also covers the singular in the header.
    const auto run = render ({ "--bars", "1", "--tempo", "96.1234567", "--sample-rate", "44100.25" });
    ASSERT_EQ (run.exitCode, 0) << run.err;
    EXPECT_TRUE (run.out.upToFirstOccurrenceOf ("\n", false, false).endsWith (
                     ": 1 bar at 96.1234567 bpm, 44100.25 Hz, blocks of 512 samples")) << run.out;
}

TEST_F (RenderToolTest, RefusesTemposAMidiFileCannotHold)
{
    // A file's tempo event holds at most 0xffffff microseconds per quarter note: 3.5763 bpm.
    const auto tooSlow = render ({ "--bars", "1", "--tempo", "3.5", "--out", "slow.mid" });
    // 60,000,000 / 3.5 is about 17,142,857 microseconds, more than the 16,777,215 the event can
    // hold. The run must stop before it lists anything or creates the file.
    EXPECT_EQ (tooSlow.exitCode, 1);
    EXPECT_TRUE (tooSlow.err.contains ("--tempo")) << tooSlow.err;
    EXPECT_TRUE (tooSlow.out.isEmpty());
    EXPECT_FALSE (file ("slow.mid").exists());

    EXPECT_EQ (render ({ "--bars", "1", "--tempo", "3.5" }).exitCode, 0);   // the listing alone is fine

    // Just inside the limit: 60,000,000 / 3.58 is about 16,759,777 microseconds.
    ASSERT_EQ (render ({ "--bars", "1", "--tempo", "3.58", "--out", "slowest.mid" }).exitCode, 0);
    juce::MidiMessageSequence tempos;
    readMidiFile (file ("slowest.mid")).findAllTempoEvents (tempos);
    ASSERT_EQ (tempos.getNumEvents(), 1);
    // The event stores whole microseconds, so the tempo read back may differ from the exact value
    // by a fraction of one.
    EXPECT_NEAR (tempos.getEventPointer (0)->message.getTempoSecondsPerQuarterNote(), 60.0 / 3.58, 1.0e-6);
}

TEST_F (RenderToolTest, WritesItsFilesWhatEverHappensToTheListing)
{
    // 300 bars of sixteenths give 4800 notes, each with a note-on and a note-off line. That is far
    // more than a pipe buffers, so the tool still has output left when head has gone.
    const juce::StringArray args { "--bars", "300", "--out", "pattern.mid" };
    // Deleting the file after reading it ensures that the next comparison sees what the next run
    // wrote. A run that writes nothing gives an empty block, which cannot equal the complete one.
    const auto takeFile = [this]
    {
        juce::MemoryBlock bytes;
        file ("pattern.mid").loadFileAsData (bytes);
        file ("pattern.mid").deleteFile();
        return bytes;
    };

    ASSERT_EQ (render (args).exitCode, 0);
    const auto complete = takeFile();
    ASSERT_GT (complete.getSize(), 10000u);

    // A reader that stops after the first line: the listing is cut, the file is whole.
    render (args, "| head -1 > out.txt");
    EXPECT_EQ (takeFile(), complete);

    // A full disk behind the listing: the file is whole, and the failed listing is an error.
    const auto full = render (args, "> /dev/full");
    // The redirection of standard error is separate from the listing, so the message still arrives
    // when /dev/full refuses the output.
    EXPECT_NE (full.exitCode, 0);
    EXPECT_TRUE (full.err.contains ("standard output")) << full.err;
    EXPECT_EQ (takeFile(), complete);
}

TEST_F (RenderToolTest, EndsAsAHostStoppingAtTheEndOfTheLastBar)
{
    // The tie holds stage 8's note into the next bar, which the render does not play.
    const auto run = render ({ "--bars", "1", "--set", "stage8_tie=on", "--out", "tied.mid" });
    ASSERT_EQ (run.exitCode, 0) << run.err;
    EXPECT_TRUE (run.out.contains ("2.1.000          96000  note-off C4 (60)")) << run.out;

    const auto midiFile = readMidiFile (file ("tied.mid"));
    ASSERT_EQ (midiFile.getNumTracks(), 1);
    // The track belongs to `midiFile`, which therefore has to be a named variable that outlives
    // this reference.
    const auto& track = *midiFile.getTrack (0);

    // The `sample` field carries the file's ticks here, so that expectNotesBalanced() can be used
    // on a file as on played events.
    std::vector<hosting::MidiEvent> events;

    for (const auto* holder : track)
        if (! holder->message.isMetaEvent())
            events.push_back ({ (juce::int64) holder->message.getTimeStamp(), holder->message });

    expectNotesBalanced (events);
    ASSERT_FALSE (events.empty());
    // One bar is 4 × 960 = 3840 ticks, the same moment as sample 96000 in the listing. The last
    // channel event centres the bend, so the tied note must have ended by then.
    EXPECT_EQ (events.back().sample, 3840);
    EXPECT_TRUE (events.back().message.isPitchWheel());
    EXPECT_EQ (events.back().message.getPitchWheelValue(), 8192);

    // The end-of-track event sits on the bar line too, which makes the clip exactly one bar long.
    const auto& last = track.getEventPointer (track.getNumEvents() - 1)->message;
    EXPECT_TRUE (last.isEndOfTrackMetaEvent());
    EXPECT_EQ (last.getTimeStamp(), 3840.0);
}
} // namespace quorva::test

namespace quorva::test
{
TEST_F (RenderToolTest, PlaysAnLv2BundleAsTheVst3Module)
{
    // At 97 bpm and 48 kHz a quarter note is about 29690.72 samples and a sixteenth triplet about
    // 4948.45. Steps therefore fall between samples, and the comparison covers how both formats
    // round them.
    const juce::StringArray pattern { "--bars", "2", "--tempo", "97", "--set", "global_rate=1/16T",
                                      "--set", "stage2_ratchet=3", "--set", "stage3_pitch=64", "--save-state", "saved.state" };
    const auto vst3 = render (pattern);
    ASSERT_EQ (vst3.exitCode, 0) << vst3.err;
    ASSERT_TRUE (vst3.out.startsWith ("QUORVA SEQ 1.0.0: 2 bars at 97 bpm"));

    juce::MemoryBlock vst3State;
    // Has to be read before the second run, which saves under the same name and replaces the file.
    ASSERT_TRUE (file ("saved.state").loadFileAsData (vst3State));

    auto withLv2 = pattern;
    withLv2.addArray ({ "--bundle", QUORVA_TEST_LV2_BUNDLE });
    const auto lv2 = render (withLv2);
    ASSERT_EQ (lv2.exitCode, 0) << lv2.err;
    EXPECT_EQ (lv2.out, vst3.out);

    // The same state block comes out of both formats.
    juce::MemoryBlock lv2State;
    ASSERT_TRUE (file ("saved.state").loadFileAsData (lv2State));
    EXPECT_EQ (lv2State, vst3State);
}
} // namespace quorva::test

namespace quorva::test
{
namespace
{
/** The busy pattern of the engine's tests and benchmarks, as --set options. */
juce::StringArray busyPatternOptions()
{
    // The listing of these options is compared byte for byte with a recording, so changing a value
    // here means recording busy-pattern.txt again.
    juce::StringArray options { "--bars", "2", "--set", "global_rate=1/32T", "--set", "global_length=8",
                                "--set", "global_acc_mode=ACC SCALE", "--set", "scale_on=on", "--set", "scale_root=D",
                                "--set", "scale_type=Harmonic Minor", "--set", "transpose_length=4", "--set", "transpose_rate=1/4" };

    // The different cycle lengths keep neighbouring stages unlike each other. For s = 5, stage 6
    // gets pitch 73, ratchet 2, amount -2, 3 cycles and accumulation off, and transpose step 6
    // gets 2.
    for (int s = 0; s < 8; ++s)
    {
        const auto stage = "stage" + juce::String (s + 1) + "_";
        options.addArray ({ "--set", stage + "pitch=" + juce::String (48 + 5 * s),
                            "--set", stage + "ratchet=" + juce::String (1 + s % 4),
                            "--set", stage + "acc_amount=" + juce::String (s % 2 == 0 ? 3 : -2),
                            "--set", stage + "acc_cycles=" + juce::String (3 + s % 5),
                            "--set", stage + "acc=" + juce::String (s % 3 == 0 ? "on" : "off"),
                            "--set", stage + "slide=on",
                            "--set", "transpose_step" + juce::String (s + 1) + "=" + juce::String (s - 3) });
    }

    return options;
}
} // namespace

TEST_F (RenderToolTest, DefaultGrooveAndChannelPlayTheBusyPatternAsRecordedBeforeThem)
{
    // busy-pattern.txt is the listing the plug-in printed before swing, humanize, the output
    // channel and the MOD lane existed; their defaults must not move a single byte of it.
    const auto recorded = juce::File (QUORVA_TEST_FIXTURES).getChildFile ("busy-pattern.txt").loadFileAsString();
    // A missing fixture loads as an empty text. This stops the test there, with a clearer failure
    // than a long difference between listings.
    ASSERT_TRUE (recorded.contains ("note-on"));

    const auto implicit = render (busyPatternOptions());
    ASSERT_EQ (implicit.exitCode, 0) << implicit.err;
    EXPECT_EQ (implicit.out, recorded);

    // The first run leaves the newer parameters alone, the second sets them to their defaults by
    // hand. Together they pin both the default values and what those values do.
    auto explicitDefaults = busyPatternOptions();
    explicitDefaults.addArray ({ "--set", "global_swing=50", "--set", "global_humanize=0", "--set", "global_channel=1",
                                 "--set", "mod_out=off", "--set", "mod_cc=74", "--set", "mod_glide=off", "--set", "stage3_mod=64" });
    const auto explicitRun = render (explicitDefaults);
    ASSERT_EQ (explicitRun.exitCode, 0) << explicitRun.err;
    EXPECT_EQ (explicitRun.out, recorded);
}

TEST_F (RenderToolTest, ListingAndMidiFileCarryTheOutputChannel)
{
    const auto run = render ({ "--bars", "1", "--set", "global_channel=10", "--set", "global_swing=75", "--out", "drums.mid" });
    ASSERT_EQ (run.exitCode, 0) << run.err;
    // Swing 75 puts the second sixteenth at 75 % of a pair: 0.75 × 12000 = sample 9000, which is
    // tick 360. Without swing it would be at 6000.
    EXPECT_TRUE (run.out.contains ("1.1.360           9000  note-on C4 (60) vel 100 ch 10")) << run.out;

    const auto midiFile = readMidiFile (file ("drums.mid"));
    ASSERT_EQ (midiFile.getNumTracks(), 1);
    int channelEvents = 0;

    for (const auto* holder : *midiFile.getTrack (0))
        if (! holder->message.isMetaEvent())
        {
            EXPECT_EQ (holder->message.getChannel(), 10);
            ++channelEvents;
        }

    // Keeps the loop above from passing on an empty track. A bar has 16 note-ons, so more than 16
    // means that other channel events were checked as well.
    EXPECT_GT (channelEvents, 16);
}

TEST_F (RenderToolTest, WritesThePluginsAsPlayedClipOfTheLastBarsItListed)
{
    // Random order and probabilities: the file can only be the bars the listing shows.
    const auto run = render ({ "--preset", "Generative Rain Drops", "--bars", "6", "--as-played", "2", "--out", "last.mid" });
    ASSERT_EQ (run.exitCode, 0) << run.err;
    EXPECT_TRUE (run.out.contains ("AS PLAYED: the last 2 bars played")) << run.out;

    // The note-ons of bars 5 and 6 of the listing, at their ticks from bar 5.
    constexpr int barSamples = 96000, samplesPerTick = 25;
    juce::StringArray listed, clipped;

    for (const auto& line : juce::StringArray::fromLines (run.out))
    {
        // A note-on line splits into position, sample, "note-on", note name and number in
        // brackets. Columns are padded with several spaces, hence the removal of empty fields.
        // Reading a field that a short line lacks gives an empty string, so such lines need no
        // special case.
        auto fields = juce::StringArray::fromTokens (line, " ", {});
        fields.removeEmptyStrings();
        const auto sample = fields[1].getLargeIntValue();

        // Bars 5 and 6 cover samples 384000 up to but not including 576000. A note 60 at sample
        // 390000 is entered as "240 (60)", since (390000 - 384000) / 25 = 240, the same form that
        // is built from the file below.
        if (fields[2] == "note-on" && sample >= 4 * barSamples && sample < 6 * barSamples)
            listed.add (juce::String ((sample - 4 * barSamples) / samplesPerTick) + " " + fields[4]);
    }

    const auto midiFile = readMidiFile (file ("last.mid"));
    ASSERT_EQ (midiFile.getNumTracks(), 1);

    for (const auto* holder : *midiFile.getTrack (0))
        if (holder->message.isNoteOn())
            clipped.add (juce::String ((int) holder->message.getTimeStamp()) + " (" + juce::String (holder->message.getNoteNumber()) + ")");

    // Two empty lists would be equal, so the comparison needs at least one note.
    EXPECT_FALSE (listed.isEmpty());
    EXPECT_EQ (clipped, listed);

    // The option needs a file to write to and at least one bar.
    for (const auto& [args, message] : { std::pair { juce::StringArray { "--as-played", "2" }, "give --out FILE" },
                                         { { "--as-played", "0", "--out", "x.mid" }, "bad value '0' for --as-played" } })
    {
        const auto refused = render (args);
        EXPECT_EQ (refused.exitCode, 1);
        EXPECT_TRUE (refused.err.contains (message)) << refused.err;
    }
}

TEST_F (RenderToolTest, ListingAndMidiFileCarryTheModLane)
{
    const auto run = render ({ "--bars", "1", "--set", "mod_out=on", "--set", "mod_cc=71", "--set", "stage2_mod=100",
                               "--set", "global_channel=2", "--out", "mod.mid" });
    ASSERT_EQ (run.exitCode, 0) << run.err;
    // At one and the same sample the controller comes first, then the bend, then the note, so a
    // synth has both values when the note starts. The expected text spans three lines to fix this
    // order.
    EXPECT_TRUE (run.out.contains ("1.1.000              0  cc 71 = 64 ch 2\n"
                                   "1.1.000              0  pitch-bend 8192 ch 2\n"
                                   "1.1.000              0  note-on C4 (60) vel 100 ch 2\n")) << run.out;
    EXPECT_TRUE (run.out.contains ("1.1.240           6000  cc 71 = 100 ch 2\n")) << run.out;

    std::vector<std::pair<double, int>> controllerEvents;   // tick, value
    const auto midiFile = readMidiFile (file ("mod.mid"));
    ASSERT_EQ (midiFile.getNumTracks(), 1);

    for (const auto* holder : *midiFile.getTrack (0))
        if (holder->message.isControllerOfType (71))
            controllerEvents.emplace_back (holder->message.getTimeStamp(), holder->message.getControllerValue());

    // 64 at stage 1, 100 at stage 2, 64 again at stage 3; the second pass starts on the 64 already sent.
    ASSERT_EQ (controllerEvents.size(), 5u);
    EXPECT_EQ (controllerEvents[1], std::make_pair (240.0, 100));
    EXPECT_EQ (controllerEvents[2], std::make_pair (480.0, 64));
    // Eight stages of 240 ticks make a pass of 1920, so stage 2 returns at 1920 + 240 = 2160. The
    // fifth event is the change back to 64 at stage 3.
    EXPECT_EQ (controllerEvents[3], std::make_pair (2160.0, 100));
}

TEST_F (RenderToolTest, PlaysKeysFromAListOrAMidiFile)
{
    // Key 65 moves the pattern's note 60 to 65 from beat 2 on, while the velocity stays the
    // pattern's 100. The key's own velocity of 90 is deliberately different, so that a key passed
    // through to the output would be noticed.
    const auto listed = render ({ "--bars", "1", "--set", "play_keys=Transpose", "--keys", "1.2.000:note-on:65:90, 1.3.000:note-off:65" });
    ASSERT_EQ (listed.exitCode, 0) << listed.err;
    EXPECT_TRUE (listed.out.contains ("1.1.720          18000  note-on C4 (60) vel 100\n")) << listed.out;
    EXPECT_TRUE (listed.out.contains ("1.2.000          24000  note-on F4 (65) vel 100\n")) << listed.out;
    EXPECT_FALSE (listed.out.contains ("vel 90")) << "the key passed through: " << listed.out;

    // The same keys from a file with its own tempo: a quarter note at 60 bpm is a second, half a bar at 120.
    juce::MidiMessageSequence track;
    // One million microseconds per quarter note is 60 bpm. Tick 480 of 960 is then 0.5 s, which is
    // beat 2 at the render's 120 bpm, and tick 960 is 1 s, beat 3. Keys placed by ticks instead of
    // time would come too early.
    track.addEvent (juce::MidiMessage::tempoMetaEvent (1000000), 0.0);
    track.addEvent (juce::MidiMessage::noteOn (1, 65, (juce::uint8) 90), 480.0);
    track.addEvent (juce::MidiMessage::noteOff (1, 65), 960.0);
    juce::MidiFile keysFile;
    keysFile.setTicksPerQuarterNote (960);
    keysFile.addTrack (track);
    {
        // The stream is closed at the end of this block, so the file is completely written before
        // the tool opens it.
        juce::FileOutputStream out (file ("keys.mid"));
        ASSERT_TRUE (out.openedOk() && keysFile.writeTo (out));
    }

    const auto fromFile = render ({ "--bars", "1", "--set", "play_keys=Transpose", "--keys-file", "keys.mid" });
    ASSERT_EQ (fromFile.exitCode, 0) << fromFile.err;
    EXPECT_EQ (fromFile.out, listed.out);

    // A running own clock plays from bar 1 as the host's transport does.
    const auto hostClock = render ({ "--bars", "1" });
    const auto ownClock = render ({ "--bars", "1", "--set", "play_clock=Own", "--set", "play_run=on" });
    ASSERT_EQ (ownClock.exitCode, 0) << ownClock.err;
    EXPECT_EQ (ownClock.out, hostClock.out);

    // Triggered on the own clock: the pattern plays while the key is held, and nothing hangs.
    const auto triggered = render ({ "--bars", "2", "--set", "play_clock=Own", "--set", "play_keys=Trigger",
                                     "--keys", "1.2.000:note-on:62,1.4.120:note-off:62", "--out", "triggered.mid" });
    ASSERT_EQ (triggered.exitCode, 0) << triggered.err;
    EXPECT_TRUE (triggered.out.contains ("1.2.000          24000  note-on D4 (62) vel 100\n")) << triggered.out;
    // The release is at 3 × 24000 + 120 × 25 = 75000. The note begun at 72000 would have lasted
    // 4500 samples, to 76500.
    EXPECT_TRUE (triggered.out.contains ("1.4.120          75000  note-off D4 (62)\n")) << triggered.out;   // cut short by the release

    const auto triggeredFile = readMidiFile (file ("triggered.mid"));
    ASSERT_EQ (triggeredFile.getNumTracks(), 1);
    std::vector<hosting::MidiEvent> written;

    for (const auto* holder : *triggeredFile.getTrack (0))
        if (holder->message.isNoteOnOrOff())
            written.push_back ({ (juce::int64) holder->message.getTimeStamp(), holder->message });

    // Sixteenths from 24000 to 72000, 6000 samples apart, make 9 notes; none follow the release,
    // although the render goes on for another bar.
    EXPECT_EQ (noteOns (written).size(), 9u);
    expectNotesBalanced (written);

    // Each entry breaks one rule: beat 5 in a bar of four, tick 960 where the next beat starts,
    // bar 0, note 128, a note-on with velocity 0, an unknown event name, a velocity on a note-off,
    // a position without ticks, and no position at all.
    const auto refused = { "1.5.000:note-on:60", "1.1.960:note-on:60", "0.1.000:note-on:60", "1.1.000:note-on:128",
                           "1.1.000:note-on:60:0", "1.1.000:note:60", "1.1.000:note-off:60:5", "1.1:note-on:60", "60" };

    for (const auto* keys : refused)
    {
        SCOPED_TRACE (keys);
        const auto run = render ({ "--keys", keys });
        EXPECT_EQ (run.exitCode, 1);
        EXPECT_TRUE (run.err.contains ("bad value")) << run.err;
    }

    // The text begins with the four characters that open a real MIDI file, so checking just those
    // would not be enough to refuse it.
    ASSERT_TRUE (file ("not.mid").replaceWithText ("MThd but not really"));
    const auto unreadable = render ({ "--keys-file", "not.mid" });
    EXPECT_EQ (unreadable.exitCode, 1);
    EXPECT_TRUE (unreadable.err.contains ("cannot read the MIDI file")) << unreadable.err;
}
} // namespace quorva::test

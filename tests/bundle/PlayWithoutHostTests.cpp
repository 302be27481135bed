// Playing without the host's transport and from a keyboard, through each built format: the own
// clock, keys that transpose the pattern, keys that trigger it, and which incoming events the
// keys take out of the stream.

#include "BundleTestSupport.h"

#include <ostream>
#include <tuple>

namespace quorva::test
{
namespace
{
using hosting::MidiEvent;

constexpr int pulseSamples = 6000;   // "1/16" at 120 bpm and 48 kHz
constexpr int keyChannel = 2;        // where the keyboard plays; the sequencer sends on 1

MidiEvent keyOn (juce::int64 sample, int note, int channel = keyChannel)
{
    return { sample, juce::MidiMessage::noteOn (channel, note, (juce::uint8) 100) };
}

MidiEvent keyOff (juce::int64 sample, int note, int channel = keyChannel)
{
    return { sample, juce::MidiMessage::noteOff (channel, note, (juce::uint8) 0) };
}

struct Note
{
    juce::int64 sample;
    bool on;
    int note;

    bool operator== (const Note& other) const   { return std::tie (sample, on, note) == std::tie (other.sample, other.on, other.note); }
};

std::ostream& operator<< (std::ostream& out, const Note& n)
{
    return out << (n.on ? "on " : "off ") << n.note << " @" << n.sample;
}

/** The note events the sequencer sent (channel 1) before `end`. */
std::vector<Note> sequencerNotes (const std::vector<MidiEvent>& events, juce::int64 end = std::numeric_limits<juce::int64>::max())
{
    std::vector<Note> notes;

    for (const auto& event : events)
        if (event.message.isNoteOnOrOff() && event.message.getChannel() == 1 && event.sample < end)
            notes.push_back ({ event.sample, event.message.isNoteOn(), event.message.getNoteNumber() });

    return notes;
}

/** The default pattern's notes (gate 3/4 of the pulse), with each note-on given as (sample,
    note), each ending at its gate or at `cut` when that comes first. */
std::vector<Note> defaultPatternNotes (const std::vector<std::pair<juce::int64, int>>& ons, juce::int64 cut, juce::int64 end,
                                       int pulse = pulseSamples)
{
    std::vector<Note> notes;

    for (size_t i = 0; i < ons.size(); ++i)
    {
        const auto [sample, note] = ons[i];
        auto off = std::min (sample + pulse * 3 / 4, cut);

        if (i + 1 < ons.size())
            off = std::min (off, ons[i + 1].first);

        notes.push_back ({ sample, true, note });

        if (off < end)
            notes.push_back ({ off, false, note });
    }

    std::stable_sort (notes.begin(), notes.end(), [] (const Note& a, const Note& b) { return a.sample < b.sample; });
    return notes;
}

bool set (hosting::HostHarness& host, const std::vector<std::pair<const char*, juce::String>>& settings)
{
    for (const auto& [id, value] : settings)
        if (! host.setParameter (id, value))
            return false;

    return true;
}

/** No note event of the keyboard's came through: only the sequencer's, on channel 1. */
void expectKeysTaken (const std::vector<MidiEvent>& events)
{
    for (const auto& event : events)
        EXPECT_FALSE (event.message.isNoteOnOrOff() && event.message.getChannel() != 1) << event.message.getDescription();
}

using PlayWithoutHost = EveryFormatTest;
} // namespace

TEST_P (PlayWithoutHost, AStoppedHostWithTheOwnClockPlaysTheDefaultPatternAsAPlayingHostFromBarOne)
{
    // The own clock takes the host's tempo when the host gives one, else its own.
    struct Case { double hostBpm; bool hostGivesTempo; int ownTempo; double playedBpm; };
    const Case cases[] { { 120.0, true, 120, 120.0 }, { 97.0, true, 200, 97.0 }, { 150.0, false, 75, 75.0 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE ("host " + juce::String (c.hostBpm) + (c.hostGivesTempo ? " bpm" : " bpm unreported") + ", own " + juce::String (c.ownTempo));
        const auto length = (juce::int64) std::llround (2 * 4 * 48000.0 * 60.0 / c.playedBpm);

        hosting::HostHarness reference;
        juce::String error;
        ASSERT_TRUE (reference.load (builtBundle (format()), 48000.0, 512, error)) << error;
        reference.transport.bpm = c.playedBpm;
        auto expected = reference.play (length);
        const auto expectedStop = reference.stop();
        expected.insert (expected.end(), expectedStop.begin(), expectedStop.end());

        hosting::HostHarness own;
        ASSERT_TRUE (own.load (builtBundle (format()), 48000.0, 512, error)) << error;
        ASSERT_TRUE (set (own, { { "play_clock", "Own" }, { "play_tempo", juce::String (c.ownTempo) }, { "play_run", "on" } }));
        own.transport.playing = false;
        own.transport.bpm = c.hostBpm;
        own.transport.reportsTempo = c.hostGivesTempo;
        auto played = own.play (length);

        // Run switched off stops as the host's stop does: the same messages at the same sample.
        ASSERT_TRUE (own.setParameter ("play_run", "off"));

        for (auto event : own.play (512))
        {
            event.sample += length;
            played.push_back (event);
        }

        ASSERT_EQ (sequencerNotes (expected).size(), 64u);
        EXPECT_EQ (sequencerNotes (played), sequencerNotes (expected));
        ASSERT_EQ (played.size(), expected.size());

        for (size_t i = 0; i < played.size(); ++i)
        {
            EXPECT_EQ (played[i].sample, expected[i].sample) << i;
            EXPECT_EQ (played[i].message.getDescription(), expected[i].message.getDescription()) << i;
        }
    }
}

TEST_P (PlayWithoutHost, RunStartsAndStopsTheOwnClockAtTheBlockStartWhereItArrives)
{
    struct Case { int blockSize; juce::int64 runOn, runOff; };
    const Case cases[] { { 333, 999, 30303 }, { 4096, 8192, 40960 }, { 1, 5, 12001 }, { 7, 700, 6699 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE ("blocks of " + juce::String (c.blockSize) + ", run " + juce::String (c.runOn) + " to " + juce::String (c.runOff));
        ASSERT_TRUE (host.prepare (48000.0, c.blockSize));
        host.transport = {};
        host.transport.playing = false;
        ASSERT_TRUE (set (host, { { "play_clock", "Own" }, { "play_run", "off" } }));

        std::vector<MidiEvent> events;
        const auto playUntil = [&] (juce::int64 start, juce::int64 end)
        {
            for (auto event : host.play (end - start))
            {
                event.sample += start;
                events.push_back (event);
            }
        };

        const juce::int64 end = c.runOff + 20000;
        playUntil (0, c.runOn);
        ASSERT_TRUE (host.setParameter ("play_run", "on"));
        playUntil (c.runOn, c.runOff);
        ASSERT_TRUE (host.setParameter ("play_run", "off"));
        playUntil (c.runOff, end);

        std::vector<std::pair<juce::int64, int>> ons;

        for (auto sample = c.runOn; sample < c.runOff; sample += pulseSamples)
            ons.push_back ({ sample, 60 });

        EXPECT_EQ (sequencerNotes (events), defaultPatternNotes (ons, c.runOff, end));

        // The stop centres the bend at its own sample, as every stopped block does at its start.
        const auto stopBend = std::find_if (events.begin(), events.end(), [&] (const MidiEvent& e)
                                            { return e.sample == c.runOff && e.message.isPitchWheel(); });
        ASSERT_NE (stopBend, events.end());
        EXPECT_EQ (stopBend->message.getPitchWheelValue(), 8192);
    }
}

TEST_P (PlayWithoutHost, KeysTransposeTheNotesThatStartFromTheirSampleOn)
{
    // A playing host, the default pattern: one note 60 per 6000 samples; eight of them.
    struct Case
    {
        const char* name;
        std::vector<MidiEvent> keys;
        std::vector<int> notes;
        bool scale = false;
        int referenceKey = 60;
    };

    const Case cases[] {
        { "a key held", { keyOn (3000, 62) }, { 60, 62, 62, 62, 62, 62, 62, 62 } },
        { "a released key keeps its offset", { keyOn (3000, 62), keyOff (7000, 62) }, { 60, 62, 62, 62, 62, 62, 62, 62 } },
        { "the last key pressed wins, releasing it returns to the one still held",
          { keyOn (3000, 62), keyOn (9000, 65), keyOff (15000, 65), keyOff (27000, 62) }, { 60, 62, 65, 62, 62, 62, 62, 62 } },
        { "releasing a key pressed before the last changes nothing",
          { keyOn (3000, 62), keyOn (9000, 65), keyOff (15000, 62) }, { 60, 62, 65, 65, 65, 65, 65, 65 } },
        { "a key at a note's sample transposes that note", { keyOn (12000, 67), keyOn (29999, 59) }, { 60, 60, 67, 67, 67, 59, 59, 59 } },
        { "a key just after a note, in the same block, leaves that note", { keyOn (12100, 67) }, { 60, 60, 60, 67, 67, 67, 67, 67 } },
        { "scale quantize keeps the notes in the scale", { keyOn (9000, 61), keyOn (15000, 63), keyOn (21000, 64) },
          { 60, 60, 60, 62, 64, 64, 64, 64 }, true },
        { "the reference key is no transposition", { keyOn (3000, 60), keyOn (9000, 36) }, { 60, 72, 48, 48, 48, 48, 48, 48 }, false, 48 },
        { "four octaves at most", { keyOn (3000, 127), keyOn (9000, 0) }, { 60, 108, 12, 12, 12, 12, 12, 12 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        hosting::HostHarness fresh;
        juce::String error;
        ASSERT_TRUE (fresh.load (builtBundle (format()), 48000.0, 512, error)) << error;
        ASSERT_TRUE (set (fresh, { { "play_keys", "Transpose" }, { "play_reference_key", juce::String (c.referenceKey) },
                                   { "scale_on", c.scale ? "on" : "off" }, { "scale_type", "Major" } }));

        const auto events = fresh.play (8 * pulseSamples, c.keys);
        expectKeysTaken (events);

        std::vector<int> notes;

        for (const auto& note : sequencerNotes (events))
            if (note.on)
                notes.push_back (note.note);

        EXPECT_EQ (notes, c.notes);
    }
}

TEST_P (PlayWithoutHost, KeysTriggerThePatternWithEitherClock)
{
    // The default pattern: notes 60, transposed by the key, 6000 samples apart.
    constexpr juce::int64 end = 30000;

    struct Case
    {
        const char* name;
        bool ownClock, latch;
        std::vector<MidiEvent> keys;
        std::vector<std::pair<juce::int64, int>> ons;
        juce::int64 cut = end;   // where the last note is cut short
    };

    const Case cases[] {
        { "own clock: a key starts it at its sample, its release stops it there", true, false,
          { keyOn (1000, 62), keyOff (20000, 62) }, { { 1000, 62 }, { 7000, 62 }, { 13000, 62 }, { 19000, 62 } }, 20000 },
        { "own clock: a key played legato only transposes", true, false,
          { keyOn (1000, 62), keyOn (10000, 64), keyOff (15000, 62), keyOff (26000, 64) },
          { { 1000, 62 }, { 7000, 62 }, { 13000, 64 }, { 19000, 64 }, { 25000, 64 } }, 26000 },
        { "own clock: latched, it runs on after the release", true, true,
          { keyOn (1000, 62), keyOff (2000, 62) }, { { 1000, 62 }, { 7000, 62 }, { 13000, 62 }, { 19000, 62 }, { 25000, 62 } } },
        { "own clock: latched, a new first key starts it over", true, true,
          { keyOn (1000, 62), keyOff (2000, 62), keyOn (10000, 64), keyOff (11000, 64) },
          { { 1000, 62 }, { 7000, 62 }, { 10000, 64 }, { 16000, 64 }, { 22000, 64 }, { 28000, 64 } } },
        { "own clock: nothing plays without a key", true, false, {}, {} },
        { "host clock: the pattern sounds from the next pulse while a key is held", false, false,
          { keyOn (8000, 62), keyOff (20000, 62) }, { { 12000, 62 }, { 18000, 62 } }, 20000 },
        { "host clock: legato", false, false, { keyOn (8000, 62), keyOn (13000, 64), keyOff (14000, 62), keyOff (20000, 64) },
          { { 12000, 62 }, { 18000, 64 } }, 20000 },
        { "host clock: latched", false, true, { keyOn (8000, 62), keyOff (9000, 62) }, { { 12000, 62 }, { 18000, 62 }, { 24000, 62 } } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        hosting::HostHarness fresh;
        juce::String error;
        ASSERT_TRUE (fresh.load (builtBundle (format()), 48000.0, 512, error)) << error;
        ASSERT_TRUE (set (fresh, { { "play_keys", "Trigger" }, { "play_clock", c.ownClock ? "Own" : "Host" },
                                   { "play_latch", c.latch ? "on" : "off" } }));

        // Switching Run on starts nothing in Trigger mode: the keys take its place.
        ASSERT_TRUE (fresh.setParameter ("play_run", "on"));
        fresh.transport.playing = ! c.ownClock;

        const auto events = fresh.play (end, c.keys);
        expectKeysTaken (events);
        EXPECT_EQ (sequencerNotes (events, end), defaultPatternNotes (c.ons, c.cut, end));
    }
}

TEST_P (PlayWithoutHost, ALatchedPatternStopsWhenRunOrLatchIsSwitchedOff)
{
    struct Case { bool ownClock; const char* parameter; };
    const Case cases[] { { true, "play_run" }, { true, "play_latch" }, { false, "play_run" }, { false, "play_latch" } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.ownClock ? "own clock, " : "host clock, ") + c.parameter + " off");
        hosting::HostHarness fresh;
        juce::String error;
        ASSERT_TRUE (fresh.load (builtBundle (format()), 48000.0, 512, error)) << error;
        ASSERT_TRUE (set (fresh, { { "play_keys", "Trigger" }, { "play_clock", c.ownClock ? "Own" : "Host" },
                                   { "play_latch", "on" }, { "play_run", "on" } }));
        fresh.transport.playing = ! c.ownClock;

        // Latched by a key at sample 0, whose pulse sounds with either clock: ons at 0, 6000, 12000.
        auto events = fresh.play (15000, { keyOn (0, 62), keyOff (100, 62) });
        ASSERT_TRUE (fresh.setParameter (c.parameter, "off"));

        for (auto event : fresh.play (15000))
        {
            event.sample += c.ownClock ? 15000 : 0;   // a stopped host's time stands still
            events.push_back (event);
        }

        std::vector<std::pair<juce::int64, int>> ons;

        for (juce::int64 sample = 0; sample < 15000; sample += pulseSamples)
            ons.push_back ({ sample, 62 });

        EXPECT_EQ (sequencerNotes (events), defaultPatternNotes (ons, 15000, 30000));
    }
}

TEST_P (PlayWithoutHost, KeysAreTakenOutAndEverythingElsePassesThroughAtItsOwnSample)
{
    const auto cc = [] (int channel) { return juce::MidiMessage::controllerEvent (channel, 1, 64); };

    struct Block { std::vector<std::pair<const char*, juce::String>> settings; std::vector<MidiEvent> sent, passed; };
    struct Case { const char* name; std::vector<Block> blocks; };

    const Case cases[] {
        { "keys off: everything passes", { { { { "play_keys", "Off" } },
            { keyOn (10, 60, 3), keyOff (20, 60, 3) }, { keyOn (10, 60, 3), keyOff (20, 60, 3) } } } },
        { "the key channel's notes are taken, the rest passes",
          { { { { "play_keys", "Transpose" }, { "play_key_channel", "3" } },
              { { 0, cc (3) }, { 0, juce::MidiMessage::pitchWheel (3, 100) }, keyOn (10, 60, 3), keyOn (15, 61, 4),
                { 17, juce::MidiMessage::aftertouchChange (3, 60, 50) }, keyOff (20, 60, 3), keyOff (25, 61, 4) },
              { { 0, cc (3) }, { 0, juce::MidiMessage::pitchWheel (3, 100) }, keyOn (15, 61, 4),
                { 17, juce::MidiMessage::aftertouchChange (3, 60, 50) }, keyOff (25, 61, 4) } } } },
        { "omni takes every channel's notes, also a note-on of velocity 0 as the note-off",
          { { { { "play_keys", "Trigger" }, { "play_key_channel", "Omni" } },
              { keyOn (10, 60, 9), { 20, juce::MidiMessage::noteOn (9, 60, (juce::uint8) 0) }, keyOn (30, 70, 16) }, {} } } },
        { "a key released after the mode was switched off is taken too",
          { { { { "play_keys", "Transpose" } }, { keyOn (10, 60) }, {} },
            { { { "play_keys", "Off" } }, { keyOff (10, 60), keyOn (20, 62) }, { keyOn (20, 62) } } } },
        { "a key pressed before the mode was switched on passes with its note-off",
          { { { { "play_keys", "Off" } }, { keyOn (10, 60) }, { keyOn (10, 60) } },
            { { { "play_keys", "Transpose" } }, { keyOff (10, 60) }, { keyOff (10, 60) } } } },
        { "a key changing channel: its note-off follows the note-on",
          { { { { "play_keys", "Transpose" }, { "play_key_channel", "2" } }, { keyOn (10, 60) }, {} },
            { { { "play_key_channel", "5" } }, { keyOff (10, 60) }, {} } } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        hosting::HostHarness fresh;
        juce::String error;
        ASSERT_TRUE (fresh.load (builtBundle (format()), 48000.0, 512, error)) << error;
        fresh.transport.playing = false;

        for (const auto& block : c.blocks)
        {
            ASSERT_TRUE (set (fresh, block.settings));
            juce::MidiBuffer incoming;

            for (const auto& event : block.sent)
                incoming.addEvent (event.message, (int) event.sample);

            std::vector<MidiEvent> passed;

            for (const auto& event : fresh.processBlock (512, incoming))
                if (event.message.getChannel() != 1)
                    passed.push_back (event);

            ASSERT_EQ (passed.size(), block.passed.size());

            for (size_t i = 0; i < passed.size(); ++i)
            {
                EXPECT_EQ (passed[i].sample, block.passed[i].sample) << i;
                EXPECT_EQ (passed[i].message.getDescription(), block.passed[i].message.getDescription()) << i;
            }
        }
    }
}

TEST_P (PlayWithoutHost, PlaySettingsRoundTripThroughAHostProject)
{
    ASSERT_TRUE (set (host, { { "play_clock", "Own" }, { "play_run", "on" }, { "play_tempo", "150" }, { "play_keys", "Transpose" },
                              { "play_key_channel", "16" }, { "play_reference_key", "48" }, { "play_latch", "on" } }));
    host.transport.playing = false;
    host.transport.reportsTempo = false;
    host.processBlock (512);
    const auto saved = host.getPluginState();

    hosting::HostHarness reopened;
    juce::String error;
    ASSERT_TRUE (reopened.load (builtBundle (format()), 48000.0, 512, error)) << error;
    reopened.setPluginState (saved);
    EXPECT_EQ (reopened.getPluginState(), saved);

    // It plays on its own clock at 150 bpm (4800 samples a pulse), C4 on channel 16 a fifth up.
    reopened.transport.playing = false;
    reopened.transport.reportsTempo = false;
    const auto events = reopened.play (10000, { keyOn (0, 55, 16) });
    expectKeysTaken (events);
    EXPECT_EQ (sequencerNotes (events), defaultPatternNotes ({ { 0, 67 }, { 4800, 67 }, { 9600, 67 } }, 10000, 10000, 4800));
}

INSTANTIATE_TEST_SUITE_P (Formats, PlayWithoutHost, everyFormat, formatName);
} // namespace quorva::test

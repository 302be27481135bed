// Playing without the host's transport and from a keyboard, through each built format: the own
// clock, keys that transpose the pattern, keys that trigger it, and which incoming events the
// keys take out of the stream.

#include "BundleTestSupport.h"

#include <cstring>
#include <functional>
#include <ostream>
#include <tuple>

namespace quorva::test
{
namespace
{
using hosting::MidiEvent;

// A beat is 24000 samples and a sixteenth a quarter of that.
constexpr int pulseSamples = 6000;   // "1/16" at 120 bpm and 48 kHz
// The two channels differ so that the helpers below can tell the keyboard's notes from the
// sequencer's by channel alone.
constexpr int keyChannel = 2;        // where the keyboard plays; the sequencer sends on 1

// The cast picks the overload that takes a velocity of 0 to 127; the other one takes a float from
// 0 to 1.
MidiEvent keyOn (juce::int64 sample, int note, int channel = keyChannel)
{
    return { sample, juce::MidiMessage::noteOn (channel, note, (juce::uint8) 100) };
}

MidiEvent keyOff (juce::int64 sample, int note, int channel = keyChannel)
{
    return { sample, juce::MidiMessage::noteOff (channel, note, (juce::uint8) 0) };
}

// A note event cut down to what the tests compare. Velocity and channel are left out, so two notes
// that differ in those alone count as equal.
struct Note
{
    juce::int64 sample;
    bool on;
    int note;

    // Lets EXPECT_EQ compare whole vectors of notes, in order.
    bool operator== (const Note& other) const   { return std::tie (sample, on, note) == std::tie (other.sample, other.on, other.note); }
};

// GoogleTest finds this through the namespace of Note and prints a failed comparison as, say, "on
// 62 @1000" in place of raw bytes.
std::ostream& operator<< (std::ostream& out, const Note& n)
{
    return out << (n.on ? "on " : "off ") << n.note << " @" << n.sample;
}

/** The note events the sequencer sent (channel 1) before `end`. */
std::vector<Note> sequencerNotes (const std::vector<MidiEvent>& events, juce::int64 end = std::numeric_limits<juce::int64>::max())
{
    std::vector<Note> notes;

    // `end` itself is excluded, as in defaultPatternNotes(), so the two lists can be compared
    // directly. A note-on of velocity 0 counts as an off, because isNoteOn() is false for it.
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

    // Needs the note-ons in ascending order: the end of each note depends on the start of the one
    // after it.
    for (size_t i = 0; i < ons.size(); ++i)
    {
        const auto [sample, note] = ons[i];
        // With a pulse of 6000 the gate is 4500. A note at 19000 would end at 23500, but a cut at
        // 20000 ends it there.
        auto off = std::min (sample + pulse * 3 / 4, cut);

        // A restart can begin the next note inside this one's gate: a note at 7000 would end at
        // 11500, but one that starts at 10000 ends it at 10000.
        if (i + 1 < ons.size())
            off = std::min (off, ons[i + 1].first);

        notes.push_back ({ sample, true, note });

        // An off that falls on or after `end` lies outside the samples played, so its note is
        // expected to be still sounding: a note at 28000 with `end` at 30000 has an on and no off.
        if (off < end)
            notes.push_back ({ off, false, note });
    }

    // The sort has to be stable: where an off and the next on share a sample, the off stays first,
    // and the comparison expects the sequencer to send them in that order.
    std::stable_sort (notes.begin(), notes.end(), [] (const Note& a, const Note& b) { return a.sample < b.sample; });
    return notes;
}

// Applies the settings in the order given and stops at the first one the host refuses. Those
// before it stay set, so callers assert on the result and don't go on with half of a setup.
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
    // Holds for tests whose keys play on another channel than 1; a key on channel 1 could not be
    // told from the sequencer's own notes here.
    for (const auto& event : events)
        EXPECT_FALSE (event.message.isNoteOnOrOff() && event.message.getChannel() != 1) << event.message.getDescription();
}

/** Plays on from where the last call ended and counts samples from the first call, whether the
    host's transport moves or stands still: the incoming events it takes and the events it
    returns use that count. */
struct Timeline
{
    // A reference, so the harness has to outlive the timeline. Samples must also be played through
    // the timeline alone, or `now` falls behind.
    hosting::HostHarness& host;
    // Samples played so far, which is also where the next call starts.
    juce::int64 now = 0;

    std::vector<MidiEvent> play (juce::int64 numSamples, std::vector<MidiEvent> incoming = {})
    {
        // Read before playing, since a moving transport changes its time. While the host moves in
        // step with `now` the shift stays the same. When it stands still at 0 and `now` is 8192,
        // the shift is -8192: a key meant for 20000 goes in at 11808, and an event that comes back
        // at 0 is counted as 8192.
        const auto shift = host.transport.timeInSamples - now;

        for (auto& event : incoming)
            event.sample += shift;

        auto events = host.play (numSamples, incoming);

        for (auto& event : events)
            event.sample -= shift;

        // Counts on even when the host's time did not move, which is what keeps the two apart.
        now += numSamples;
        return events;
    }

    /** Plays up to `end` and appends what played to `events`. */
    void playUntil (juce::int64 end, std::vector<MidiEvent>& events, const std::vector<MidiEvent>& incoming = {})
    {
        // Takes an end and not a length: after a call up to 8192, one up to 30000 plays 21808
        // samples. Tests hand the same list of keys to successive calls, so an event must count
        // just in the call whose samples contain it.
        for (auto& event : play (end - now, incoming))
            events.push_back (std::move (event));
    }
};

/** The sequencer's pitch bends (channel 1) as (sample, value). */
std::vector<std::pair<juce::int64, int>> sequencerBends (const std::vector<MidiEvent>& events)
{
    // Values run from 0 to 16383 with the centre at 8192, the number the tests look for when a
    // glide has to be over.
    std::vector<std::pair<juce::int64, int>> bends;

    for (const auto& event : events)
        if (event.message.isPitchWheel() && event.message.getChannel() == 1)
            bends.push_back ({ event.sample, event.message.getPitchWheelValue() });

    return bends;
}

using PlayWithoutHost = EveryFormatTest;
} // namespace

TEST_P (PlayWithoutHost, AStoppedHostWithTheOwnClockPlaysTheDefaultPatternAsAPlayingHostFromBarOne)
{
    // The own clock takes the host's tempo when the host gives one, else its own.
    struct Case { double hostBpm; bool hostGivesTempo; int ownTempo; double playedBpm; };
    // The second case gives both tempos and the host's 97 must win over the own 200. The third has
    // the host withhold its 150, so the own 75 counts.
    const Case cases[] { { 120.0, true, 120, 120.0 }, { 97.0, true, 200, 97.0 }, { 150.0, false, 75, 75.0 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE ("host " + juce::String (c.hostBpm) + (c.hostGivesTempo ? " bpm" : " bpm unreported") + ", own " + juce::String (c.ownTempo));
        // Two bars of four beats: 192000 samples at 120 bpm, 307200 at 75, and 237526 at 97 after
        // rounding.
        const auto length = (juce::int64) std::llround (2 * 4 * 48000.0 * 60.0 / c.playedBpm);

        // The yardstick: a second instance that a playing host drives at the tempo the own clock
        // should reach. Its stop messages are appended, so that the way playback ends is compared
        // as well.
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
        // The transport stands still from here on, so what sounds can come from the own clock
        // alone.
        own.transport.playing = false;
        own.transport.bpm = c.hostBpm;
        own.transport.reportsTempo = c.hostGivesTempo;
        auto played = own.play (length);

        // Run switched off stops as the host's stop does: the same messages at the same sample.
        ASSERT_TRUE (own.setParameter ("play_run", "off"));

        // The stopped host's time has not moved, so these events count from 0 again. Adding
        // `length` sets them where the reference has its stop.
        for (auto event : own.play (512))
        {
            event.sample += length;
            played.push_back (event);
        }

        // 32 sixteenths in two bars, each with an on and an off. Without this, two silent
        // instances would compare as equal.
        ASSERT_EQ (sequencerNotes (expected).size(), 64u);
        // The notes are compared first because they give a readable failure; the loop below then
        // compares all messages, bends included. The size check before it keeps the indexes in
        // range.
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
    // The Run samples are multiples of the block size (30303 is 91 blocks of 333), so the settings
    // arrive exactly at a block start. In the last case Run lasts 5999 samples, one short of a
    // second pulse, so a single note is expected.
    const Case cases[] { { 333, 999, 30303 }, { 4096, 8192, 40960 }, { 1, 5, 12001 }, { 7, 700, 6699 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE ("blocks of " + juce::String (c.blockSize) + ", run " + juce::String (c.runOn) + " to " + juce::String (c.runOff));
        // The cases share the fixture's host. Preparing it again, resetting the transport and
        // switching Run off keep the last case from reaching into this one.
        ASSERT_TRUE (host.prepare (48000.0, c.blockSize));
        host.transport = {};
        host.transport.playing = false;
        ASSERT_TRUE (set (host, { { "play_clock", "Own" }, { "play_run", "off" } }));

        std::vector<MidiEvent> events;
        // The host stands still, so the events of each call count from 0; adding the call's start
        // puts them on one time line.
        const auto playUntil = [&] (juce::int64 start, juce::int64 end)
        {
            for (auto event : host.play (end - start))
            {
                event.sample += start;
                events.push_back (event);
            }
        };

        // More than three further pulses, in which a clock that had not stopped would show itself.
        const juce::int64 end = c.runOff + 20000;
        playUntil (0, c.runOn);
        ASSERT_TRUE (host.setParameter ("play_run", "on"));
        playUntil (c.runOn, c.runOff);
        ASSERT_TRUE (host.setParameter ("play_run", "off"));
        playUntil (c.runOff, end);

        std::vector<std::pair<juce::int64, int>> ons;

        // Pulses count from the sample where Run arrived, not from 0: Run at 8192 gives 8192,
        // 14192 and so on. A pulse that would fall on the stop itself does not sound.
        for (auto sample = c.runOn; sample < c.runOff; sample += pulseSamples)
            ons.push_back ({ sample, 60 });

        EXPECT_EQ (sequencerNotes (events), defaultPatternNotes (ons, c.runOff, end));

        // The stop centres the bend at its own sample, as the change to idle does.
        const auto stopBend = std::find_if (events.begin(), events.end(), [&] (const MidiEvent& e)
                                            { return e.sample == c.runOff && e.message.isPitchWheel(); });
        // Guards the dereference on the next line.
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
        // The key that leaves the pattern where it is. Others move it by their distance from it:
        // with the default 60, key 62 is +2; with 48, key 60 is +12.
        int referenceKey = 60;
    };

    // A key acts on the notes that start from its sample on, so one at 3000 is first heard at
    // 6000. In the scale case, 61 falls to 60 and 63 to 62, while 64 is in C major and stays. In
    // the last case, key 127 asks for +67 and gets +48, giving 108; key 0 asks for -60 and gets
    // -48, giving 12.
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
        // A new instance for each case, because an offset outlives the key's release and would
        // carry over.
        hosting::HostHarness fresh;
        juce::String error;
        ASSERT_TRUE (fresh.load (builtBundle (format()), 48000.0, 512, error)) << error;
        // The scale type is set in each case but has an effect just where scale_on is on.
        ASSERT_TRUE (set (fresh, { { "play_keys", "Transpose" }, { "play_reference_key", juce::String (c.referenceKey) },
                                   { "scale_on", c.scale ? "on" : "off" }, { "scale_type", "Major" } }));

        const auto events = fresh.play (8 * pulseSamples, c.keys);
        expectKeysTaken (events);

        std::vector<int> notes;

        // Pitches alone are compared, one for each of the eight pulses. The offs would repeat the
        // same numbers.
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
        // Left at `end`, it shortens nothing that the comparison sees, since offs at or after
        // `end` are dropped.
        juce::int64 cut = end;   // where the last note is cut short
    };

    // The two clocks differ in where the first pulse lies. The own clock starts with the key, so
    // key 1000 gives 1000, 7000 and 13000. The host's pulses stay on its grid, so a key at 8000 is
    // first heard at 12000. A first key restarts the own clock's latched pattern, here at 10000,
    // whereas a key pressed while another is held changes just the pitch.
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
        // Exactly one clock runs: the host stands still when the own clock is tested.
        fresh.transport.playing = ! c.ownClock;

        const auto events = fresh.play (end, c.keys);
        expectKeysTaken (events);
        EXPECT_EQ (sequencerNotes (events, end), defaultPatternNotes (c.ons, c.cut, end));
    }
}

TEST_P (PlayWithoutHost, ALatchedPatternStopsWhenRunOrLatchIsSwitchedOff)
{
    struct Case { bool ownClock; const char* parameter; };
    // Both switches with both clocks, since each has to end a pattern that no held key keeps
    // going.
    const Case cases[] { { true, "play_run" }, { true, "play_latch" }, { false, "play_run" }, { false, "play_latch" } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.ownClock ? "own clock, " : "host clock, ") + c.parameter + " off");
        hosting::HostHarness fresh;
        juce::String error;
        ASSERT_TRUE (fresh.load (builtBundle (format()), 48000.0, 512, error)) << error;
        // Run has to be on from the start, or switching it off later would change nothing.
        ASSERT_TRUE (set (fresh, { { "play_keys", "Trigger" }, { "play_clock", c.ownClock ? "Own" : "Host" },
                                   { "play_latch", "on" }, { "play_run", "on" } }));
        fresh.transport.playing = ! c.ownClock;

        // Latched by a key at sample 0, whose pulse sounds with either clock: ons at 0, 6000, 12000.
        auto events = fresh.play (15000, { keyOn (0, 62), keyOff (100, 62) });
        // Takes effect at 15000, where the next call begins. The note from 12000 is sounding then
        // and would otherwise last until 16500.
        ASSERT_TRUE (fresh.setParameter (c.parameter, "off"));

        for (auto event : fresh.play (15000))
        {
            event.sample += c.ownClock ? 15000 : 0;   // a stopped host's time stands still
            events.push_back (event);
        }

        std::vector<std::pair<juce::int64, int>> ons;

        for (juce::int64 sample = 0; sample < 15000; sample += pulseSamples)
            ons.push_back ({ sample, 62 });

        // The cut at 15000 ends the third note early, and the list holds nothing after it, so any
        // note in the second half fails the comparison.
        EXPECT_EQ (sequencerNotes (events), defaultPatternNotes (ons, 15000, 30000));
    }
}

TEST_P (PlayWithoutHost, EveryWayTheGateClosesEndsAHeldNoteAtItsSample)
{
    // Stage 2 is tied: the note that stage 1 starts at sample 0 is held until stage 3 at 12000,
    // unless the gate closes first: a key's release at 8000, settings and a host's panic at the
    // block start 8192 (this VST3 host hands incoming controllers over at a block's start).
    using Settings = std::vector<std::pair<const char*, juce::String>>;
    // Both messages are channel controllers. The channel matters: with a key channel set they
    // count there, and with Omni on any channel, which the case on channel 9 uses.
    const auto notesOff = [] (juce::int64 sample, int channel) { return MidiEvent { sample, juce::MidiMessage::allNotesOff (channel) }; };
    const auto soundOff = [] (juce::int64 sample, int channel) { return MidiEvent { sample, juce::MidiMessage::allSoundOff (channel) }; };

    // `before` is set ahead of playback and `at8192` between the two stretches of it. `note` and
    // `closes` describe the single note expected: its pitch, and the sample of its off.
    struct Case { const char* name; bool ownClock; Settings before, at8192; std::vector<MidiEvent> keys; int note; juce::int64 closes; };
    // 8192 is 16 blocks of 512, so a setting changed there arrives at a block start. A key's
    // release is placed at 8000, inside a block, to show that it acts at its own sample. Where no
    // key was pressed the pattern is not transposed and the note is 60.
    const Case cases[] {
        { "the key released", false, { { "play_keys", "Trigger" } }, {}, { keyOn (0, 62), keyOff (8000, 62) }, 62, 8000 },
        { "Run switched off, latched", false, { { "play_keys", "Trigger" }, { "play_latch", "on" } }, { { "play_run", "off" } },
          { keyOn (0, 62), keyOff (100, 62) }, 62, 8192 },
        { "Latch switched off, no key held", false, { { "play_keys", "Trigger" }, { "play_latch", "on" } }, { { "play_latch", "off" } },
          { keyOn (0, 62), keyOff (100, 62) }, 62, 8192 },
        { "Keys switched from Transpose to Trigger, no key held", false, { { "play_keys", "Transpose" } }, { { "play_keys", "Trigger" } },
          {}, 60, 8192 },
        { "Keys switched from Off to Trigger", false, { { "play_keys", "Off" } }, { { "play_keys", "Trigger" } }, {}, 60, 8192 },
        { "All Notes Off on the key channel, the key still held", false, { { "play_keys", "Trigger" } }, {},
          { keyOn (0, 62), notesOff (8192, keyChannel) }, 62, 8192 },
        { "All Sound Off, latched, on any channel with Omni", false,
          { { "play_keys", "Trigger" }, { "play_latch", "on" }, { "play_key_channel", "Omni" } }, {},
          { keyOn (0, 62), keyOff (100, 62), soundOff (8192, 9) }, 62, 8192 },
        { "own clock: the key released", true, { { "play_keys", "Trigger" } }, {}, { keyOn (0, 62), keyOff (8000, 62) }, 62, 8000 },
        { "own clock: Keys switched to Trigger while Run plays", true, { { "play_keys", "Off" } }, { { "play_keys", "Trigger" } },
          {}, 60, 8192 },
        { "own clock: All Notes Off, latched", true, { { "play_keys", "Trigger" }, { "play_latch", "on" } }, {},
          { keyOn (0, 62), keyOff (100, 62), notesOff (8192, keyChannel) }, 62, 8192 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        hosting::HostHarness fresh;
        juce::String error;
        ASSERT_TRUE (fresh.load (builtBundle (format()), 48000.0, 512, error)) << error;
        // The tie removes the off that stage 1 would have at 4500. Run is on in each case: the own
        // clock needs it while Keys is Off, and one case switches it off later.
        ASSERT_TRUE (set (fresh, { { "stage2_tie", "on" }, { "play_clock", c.ownClock ? "Own" : "Host" }, { "play_run", "on" } }));
        ASSERT_TRUE (set (fresh, c.before));
        fresh.transport.playing = ! c.ownClock;

        Timeline timeline { fresh };
        std::vector<MidiEvent> events;
        // The list goes into both calls; an event at 8192 belongs to the second.
        timeline.playUntil (8192, events, c.keys);
        ASSERT_TRUE (set (fresh, c.at8192));
        timeline.playUntil (30000, events, c.keys);

        expectKeysTaken (events);
        // One on and one off are the whole result up to 30000. A gate that closed late would end
        // the note at 12000, and one that opened again would add notes.
        EXPECT_EQ (sequencerNotes (events), (std::vector<Note> { { 0, true, c.note }, { c.closes, false, c.note } }));
    }
}

TEST_P (PlayWithoutHost, ClosingTheGateCentresABendAGlideLeftOffCentre)
{
    // Stage 2 slides from 60 to 64 from sample 6000. Its glide counts from the next block
    // (6144), lasts 5760 samples and reaches its note in the block from 11776 to 12288.
    struct Case { const char* name; bool ownClock, latch; const char* settingOff; std::vector<MidiEvent> keys; juce::int64 closes; };
    // 6144 + 5760 = 11904, so a release at 11876 comes 28 samples before the glide is done, in the
    // same block. 11776 is 23 blocks of 512, which lets the settings and the panic arrive at a
    // block start. A null settingOff means that a key's release or a panic in `keys` closes the
    // gate.
    const Case cases[] {
        { "the key released in the block where the glide ends", false, false, nullptr, { keyOn (0, 60), keyOff (11876, 60) }, 11876 },
        { "the key released at that block's start", false, false, nullptr, { keyOn (0, 60), keyOff (11776, 60) }, 11776 },
        { "the key released mid-glide", false, false, nullptr, { keyOn (0, 60), keyOff (9000, 60) }, 9000 },
        { "Run switched off, latched", false, true, "play_run", { keyOn (0, 60), keyOff (100, 60) }, 11776 },
        { "Latch switched off", false, true, "play_latch", { keyOn (0, 60), keyOff (100, 60) }, 11776 },
        { "All Notes Off", false, false, nullptr, { keyOn (0, 60), { 11776, juce::MidiMessage::allNotesOff (keyChannel) } }, 11776 },
        { "own clock: the key released", true, false, nullptr, { keyOn (0, 60), keyOff (11876, 60) }, 11876 },
        { "own clock: Run switched off, latched", true, true, "play_run", { keyOn (0, 60), keyOff (100, 60) }, 11776 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        hosting::HostHarness fresh;
        juce::String error;
        ASSERT_TRUE (fresh.load (builtBundle (format()), 48000.0, 512, error)) << error;
        ASSERT_TRUE (set (fresh, { { "stage2_pitch", "64" }, { "stage2_slide", "on" }, { "play_keys", "Trigger" },
                                   { "play_clock", c.ownClock ? "Own" : "Host" }, { "play_run", "on" },
                                   { "play_latch", c.latch ? "on" : "off" } }));
        fresh.transport.playing = ! c.ownClock;

        Timeline timeline { fresh };
        std::vector<MidiEvent> events;
        // Stops at the block start where settingOff has to arrive. In the other cases playback
        // simply goes on from here.
        timeline.playUntil (11776, events, c.keys);

        if (c.settingOff != nullptr)
            ASSERT_TRUE (fresh.setParameter (c.settingOff, "off"));

        timeline.playUntil (20000, events, c.keys);

        // The glide had the bend off centre until the gate closed; from there on it is centred.
        const auto bends = sequencerBends (events);
        // Splits the bends, which are in time order, at the closing sample.
        const auto firstAfter = std::find_if (bends.begin(), bends.end(), [&] (const auto& b) { return b.first >= c.closes; });
        // There has to be a bend before the split, or std::prev on the next line would step in
        // front of the first one.
        ASSERT_NE (firstAfter, bends.begin());
        // Shows that there was something to centre; with the bend already at rest the checks below
        // would prove little.
        EXPECT_NE (std::prev (firstAfter)->second, 8192);
        ASSERT_NE (firstAfter, bends.end());
        EXPECT_EQ (firstAfter->first, c.closes);

        // Catches a glide that goes on after the gate has closed and bends the silent channel
        // again.
        for (auto b = firstAfter; b != bends.end(); ++b)
            EXPECT_EQ (b->second, 8192) << "at " << b->first;
    }
}

TEST_P (PlayWithoutHost, APanicEndsTheSequencersNoteAndReleasesTheKeysOnTheKeyChannel)
{
    // Stage 2 slides to 64: the note that starts at 6000 glides while a panic arrives at the
    // block start 7680. A key 62 pressed at 0 moves the pattern up 2; it is released at 100
    // (latched) or at 20000.
    constexpr juce::int64 panicAt = 7680, end = 30000;
    // Pulse number modulo the eight stages: 1 is stage 2 with its 64, the others have 60, and the
    // held key adds 2. Sample 6000 gives 66 and sample 12000 gives 62.
    const auto notesAt = [] (juce::int64 sample) { return ((sample / pulseSamples) % 8 == 1 ? 64 : 60) + 2; };

    // Twelve combinations of clock, key mode and panic channel.
    for (const bool ownClock : { false, true })
        for (const char* keys : { "Trigger", "Trigger latched", "Transpose" })
            for (const bool onKeyChannel : { true, false })
            {
                const bool triggers = juce::String (keys).startsWith ("Trigger");
                const bool latched = juce::String (keys).endsWith ("latched");
                // 5 is neither the key channel nor the sequencer's, so a panic there must end the
                // note without releasing the key.
                const int channel = onKeyChannel ? keyChannel : 5;
                // Alternates the two messages so that each is sent with both clocks and on both
                // channels, without doubling the combinations.
                const auto panic = onKeyChannel != ownClock ? juce::MidiMessage::allNotesOff (channel) : juce::MidiMessage::allSoundOff (channel);
                SCOPED_TRACE (juce::String (ownClock ? "own clock, " : "host clock, ") + keys + ", " + panic.getDescription());

                hosting::HostHarness fresh;
                juce::String error;
                ASSERT_TRUE (fresh.load (builtBundle (format()), 48000.0, 512, error)) << error;
                ASSERT_TRUE (set (fresh, { { "stage2_pitch", "64" }, { "stage2_slide", "on" }, { "play_clock", ownClock ? "Own" : "Host" },
                                           { "play_run", "on" }, { "play_keys", triggers ? "Trigger" : "Transpose" },
                                           { "play_latch", latched ? "on" : "off" }, { "play_key_channel", juce::String (keyChannel) } }));
                fresh.transport.playing = ! ownClock;

                const auto release = latched ? 100 : 20000;
                const auto events = Timeline { fresh }.play (end, { keyOn (0, 62), { panicAt, panic }, keyOff (release, 62) });
                expectKeysTaken (events);

                // The panic ends the note at its sample. Released keys close the Trigger gate; else
                // the pattern plays on, until a key's own release.
                const bool gateCloses = triggers && onKeyChannel;
                // An unlatched Trigger pattern ends with the key's release at 20000. A latched or
                // transposed one runs on to the end.
                const auto cut = triggers && ! latched ? (juce::int64) release : end;
                std::vector<std::pair<juce::int64, int>> ons;

                // If the gate closes, the notes at 0 and 6000 are the last. Otherwise the pulses
                // after the panic sound too, at 12000, 18000 and, without a cut at 20000, at
                // 24000.
                for (juce::int64 sample = 0; sample < (gateCloses ? panicAt : cut); sample += pulseSamples)
                    ons.push_back ({ sample, notesAt (sample) });

                auto expected = defaultPatternNotes (ons, cut, end);

                // The second note would end at 6000 + 4500 = 10500. That off is the one the panic
                // brings forward to 7680; the others keep their places.
                for (auto& note : expected)
                    if (! note.on && note.sample == pulseSamples + pulseSamples * 3 / 4)
                        note.sample = panicAt;

                std::stable_sort (expected.begin(), expected.end(), [] (const Note& a, const Note& b) { return a.sample < b.sample; });
                EXPECT_EQ (sequencerNotes (events), expected);

                // The glide ends centred at the panic's sample, and the panic passes through there.
                const auto bends = sequencerBends (events);
                EXPECT_NE (std::find (bends.begin(), bends.end(), std::pair<juce::int64, int> { panicAt, 8192 }), bends.end());

                // Up to the next pulse at 12000 the ended glide must not bend again.
                for (const auto& [sample, value] : bends)
                    if (sample >= panicAt && sample < 2 * pulseSamples)
                        EXPECT_EQ (value, 8192) << "at " << sample;

                // Compared byte by byte, and the size first, so that memcmp stays within both
                // messages. A count of exactly 1 rules out a lost panic as well as a doubled one.
                EXPECT_EQ (std::count_if (events.begin(), events.end(), [&] (const MidiEvent& e)
                                          { return e.sample == panicAt && e.message.getRawDataSize() == panic.getRawDataSize()
                                                && std::memcmp (e.message.getRawData(), panic.getRawData(), (size_t) panic.getRawDataSize()) == 0; }),
                           1);
            }
}

TEST_P (PlayWithoutHost, AnIdleSequencerCentresTheBendOnceAndThenSendsNothing)
{
    // At 8192 the note 64 of stage 2 sounds and its slide's glide bends; there playback goes idle.
    constexpr juce::int64 idleFrom = 8192, idleBlocks = 1000;

    // stoppedWhileIdle tells whether a reset during the idle time is expected to send a centred
    // bend. It is false in the one case where the host's transport goes on moving while the
    // plug-in waits for a key.
    struct Case { const char* name; bool ownClock; const char* keys; const char* settingOff; bool hostStops; bool stoppedWhileIdle; };
    const Case cases[] {
        { "the host stops", false, "Off", nullptr, true, true },
        { "the own clock's Run switched off", true, "Off", "play_run", false, true },
        { "Trigger waits for a key with the own clock", true, "Trigger", nullptr, false, true },
        { "Trigger waits for a key with the host playing", false, "Trigger", nullptr, false, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        hosting::HostHarness fresh;
        juce::String error;
        ASSERT_TRUE (fresh.load (builtBundle (format()), 48000.0, 512, error)) << error;
        ASSERT_TRUE (set (fresh, { { "stage2_pitch", "64" }, { "stage2_slide", "on" }, { "play_clock", c.ownClock ? "Own" : "Host" },
                                   { "play_run", "on" }, { "play_keys", c.keys } }));
        fresh.transport.playing = ! c.ownClock;

        // With Trigger a key plays the pattern; its release leaves it waiting for the next.
        const bool keyed = juce::String (c.keys) == "Trigger";
        Timeline timeline { fresh };
        // Plays up to the middle of stage 2's note, with a key held from 0 where one is needed to
        // open the gate.
        timeline.play (idleFrom, keyed ? std::vector<MidiEvent> { keyOn (0, 60) } : std::vector<MidiEvent> {});

        if (c.settingOff != nullptr)
            ASSERT_TRUE (fresh.setParameter (c.settingOff, "off"));

        // Changes something in the first case alone: with the own clock the host already stands
        // still, and in the last case it has to keep playing.
        fresh.transport.playing = fresh.transport.playing && ! c.hostStops;
        // The key's release falls on the first idle sample, so the Trigger cases go idle at 8192
        // like the others.
        const auto idle = timeline.play (idleBlocks * 512, keyed ? std::vector<MidiEvent> { keyOff (idleFrom, 60) } : std::vector<MidiEvent> {});

        // The change to idle: the note ends and the bend is centred, once.
        ASSERT_EQ (idle.size(), 2u);
        // The note from 6000 would have lasted until 10500; going idle ends it early.
        EXPECT_EQ (sequencerNotes (idle), (std::vector<Note> { { idleFrom, false, 64 } }));
        EXPECT_EQ (sequencerBends (idle), (std::vector<std::pair<juce::int64, int>> { { idleFrom, 8192 } }));

        // A prepare and a state load each owe one centred bend to a stopped output, at once.
        const std::pair<const char*, std::function<void()>> resets[] {
            { "prepared", [&] { fresh.prepare (48000.0, 512); } },
            { "state loaded", [&] { fresh.setPluginState (fresh.getPluginState()); } },
        };

        for (const auto& [what, reset] : resets)
        {
            SCOPED_TRACE (what);
            using Bends = std::vector<std::pair<juce::int64, int>>;
            // Worked out before playing, because play() moves timeline.now on and the bend is due
            // at the first sample of that call.
            const auto expected = c.stoppedWhileIdle ? Bends { { timeline.now, 8192 } } : Bends {};
            reset();
            const auto after = timeline.play (idleBlocks * 512);
            // The total size is checked too, since sequencerBends() would hide a stray note or
            // controller.
            EXPECT_EQ (after.size(), expected.size());
            EXPECT_EQ (sequencerBends (after), expected);
        }
    }
}

TEST_P (PlayWithoutHost, ANewFirstKeyStartsALatchedPatternOverAsTheFirstKeyDid)
{
    // Own clock, Trigger, latched. Stage 1 accumulates +2 on each visit; stage 3 slides from 62
    // to 69. The second first key comes at a block start three cycles on, while stage 3's note
    // sounds and its glide bends: what follows it repeats what followed the first key (a glide
    // bends at points counted from the block's start, so both keys start a block).
    constexpr juce::int64 secondKey = 312 * 512, window = 150000;
    // 159744 is 15744 samples into the fourth round, so stage 1 has been visited four times and
    // stage 3's note from 156000 is sounding. A restart that kept the accumulation or the position
    // would play other notes than the first key did.
    ASSERT_TRUE (set (host, { { "play_clock", "Own" }, { "play_keys", "Trigger" }, { "play_latch", "on" }, { "play_run", "on" },
                              { "stage1_acc_amount", "2" }, { "stage1_acc_cycles", "8" },
                              { "stage3_pitch", "67" }, { "stage3_slide", "on" } }));
    host.transport.playing = false;

    // Played in one call of 309744 samples, so that the window after the second key is as long as
    // the one after the first.
    const auto events = Timeline { host }.play (secondKey + window,
                                                { keyOn (0, 62), keyOff (100, 62), keyOn (secondKey, 62), keyOff (secondKey + 100, 62) });
    expectKeysTaken (events);

    // Note-ons and bends from a key on, counted from the key. At the key's own sample the
    // restart centres the bend besides the first note's own bend: bends there are compared apart.
    const auto after = [&] (juce::int64 key)
    {
        // Sample, kind and value; the flag is true for a note-on and false for a bend.
        std::vector<std::tuple<juce::int64, bool, int>> played;

        for (const auto& event : events)
        {
            const auto& m = event.message;
            // Counted from the key, so that the two stretches can be compared as they are.
            const auto at = event.sample - key;

            // The window of 150000 is shorter than the 159744 samples between the keys, so the
            // first stretch holds nothing of the restart.
            if (m.getChannel() != 1 || at < 0 || at >= window)
                continue;

            // Note-offs match neither branch and are left out. A bend at 0 is skipped for the
            // reason given above; a note-on at 0 is kept.
            if (m.isNoteOn())
                played.emplace_back (at, true, m.getNoteNumber());
            else if (m.isPitchWheel() && at > 0)
                played.emplace_back (at, false, m.getPitchWheelValue());
        }

        return played;
    };

    const auto first = after (0);
    // The window holds 25 pulses, so more than 40 entries can't be reached by notes alone: there
    // must be bends among them, and the comparison covers the glides too.
    ASSERT_GT (first.size(), 40u);
    EXPECT_EQ (after (secondKey), first);

    const auto bends = sequencerBends (events);
    const auto atKey = std::count (bends.begin(), bends.end(), std::pair<juce::int64, int> { secondKey, 8192 });
    // One or more, as the restart and the first note may both send a bend at this sample. The line
    // after this asks that none of them is off centre.
    EXPECT_GE (atKey, 1);
    EXPECT_TRUE (std::all_of (bends.begin(), bends.end(), [] (const auto& b) { return b.first != secondKey || b.second == 8192; }));
}

TEST_P (PlayWithoutHost, KeysAreTakenOutAndEverythingElsePassesThroughAtItsOwnSample)
{
    const auto cc = [] (int channel) { return juce::MidiMessage::controllerEvent (channel, 1, 64); };

    // One block of 512 samples: the settings made before it, what goes in, and what has to come
    // out. The blocks of a case run on the same instance, so a key pressed in one can be released
    // in the next.
    struct Block { std::vector<std::pair<const char*, juce::String>> settings; std::vector<MidiEvent> sent, passed; };
    struct Case { const char* name; std::vector<Block> blocks; };

    // The last three cases hold one rule: a note-off goes the way its note-on went, whatever the
    // settings are by then. Otherwise a synth behind the plug-in would keep a note sounding whose
    // off was taken, or get an off for a note it never had.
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
        // With both host and Run stopped, the pattern adds no notes of its own.
        fresh.transport.playing = false;

        for (const auto& block : c.blocks)
        {
            ASSERT_TRUE (set (fresh, block.settings));
            // Positions here count from the block's start, so the samples in the table must stay
            // below 512.
            juce::MidiBuffer incoming;

            for (const auto& event : block.sent)
                incoming.addEvent (event.message, (int) event.sample);

            std::vector<MidiEvent> passed;

            // Channel 1 is left out because the sequencer may send there itself, such as its
            // centring bend; none of the keys or controllers in the table use that channel.
            for (const auto& event : fresh.processBlock (512, incoming))
                if (event.message.getChannel() != 1)
                    passed.push_back (event);

            // Has to hold before the loop, which indexes both lists with one counter.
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
    // The values are told apart by what plays later: tempo, key channel and reference key each
    // change the expected notes.
    ASSERT_TRUE (set (host, { { "play_clock", "Own" }, { "play_run", "on" }, { "play_tempo", "150" }, { "play_keys", "Transpose" },
                              { "play_key_channel", "16" }, { "play_reference_key", "48" }, { "play_latch", "on" } }));
    host.transport.playing = false;
    host.transport.reportsTempo = false;
    // A block runs before the state is read, so that the settings have a process call to arrive
    // in.
    host.processBlock (512);
    const auto saved = host.getPluginState();

    // A second instance with default settings, so whatever matches afterwards came out of the
    // saved state.
    hosting::HostHarness reopened;
    juce::String error;
    ASSERT_TRUE (reopened.load (builtBundle (format()), 48000.0, 512, error)) << error;
    reopened.setPluginState (saved);
    // Saving again without playing must give back the same data.
    EXPECT_EQ (reopened.getPluginState(), saved);

    // It plays on its own clock at 150 bpm (4800 samples a pulse), C4 on channel 16 a fifth up.
    reopened.transport.playing = false;
    // Without a tempo from the host, the restored 150 bpm has to be used; a host tempo would hide
    // it.
    reopened.transport.reportsTempo = false;
    // The key is 55 - 48 = 7 above the restored reference key, so the pattern's 60 becomes 67.
    const auto events = reopened.play (10000, { keyOn (0, 55, 16) });
    expectKeysTaken (events);
    // At a pulse of 4800 the gate is 3600, so the offs are at 3600 and 8400. The third note is
    // still sounding when playback ends at 10000 and has no off.
    EXPECT_EQ (sequencerNotes (events), defaultPatternNotes ({ { 0, 67 }, { 4800, 67 }, { 9600, 67 } }, 10000, 10000, 4800));
}

// Runs the tests above once for each value of everyFormat, with formatName making the ending of
// each test's name.
INSTANTIATE_TEST_SUITE_P (Formats, PlayWithoutHost, everyFormat, formatName);
} // namespace quorva::test

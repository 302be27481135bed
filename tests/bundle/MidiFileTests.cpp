// The MIDI files written from what the harness collects, read back by the framework's reader.

#include "BundleTestSupport.h"
#include "hosting/MidiFileExport.h"

namespace quorva::test
{
namespace
{
/** A tempo as a fraction, so that ticks can be worked out in whole numbers. */
struct Tempo
{
    // Beats per minute as numerator over denominator: 93.7 is held as 937 / 10 and 171.5 as 343 /
    // 2, neither of them rounded.
    juce::int64 numerator, denominator;
    double bpm() const   { return (double) numerator / (double) denominator; }
};

/** The tick of a sample at 960 per quarter note, rounded half up, in whole numbers. */
juce::int64 exactTick (juce::int64 sample, Tempo tempo, juce::int64 sampleRate)
{
    // The tick is sample * bpm * 16 / sampleRate. Both sides of the division are doubled so that
    // half the divisor is a whole number, and adding that half turns truncation into rounding half
    // up. At 120 bpm and 48 kHz a tick is 25 samples: sample 12 gives (46080 + 48000) / 96000 = 0,
    // and sample 13 gives (49920 + 48000) / 96000 = 1. This holds for samples from zero up, as
    // integer division truncates towards zero.
    const auto twiceTicks = 2 * sample * tempo.numerator * 16;   // 960 ticks / 60 s
    const auto divisor = 2 * sampleRate * tempo.denominator;
    return (twiceTicks + divisor / 2) / divisor;
}

// Leaves out the message's time stamp, which is a sample position on one side of the comparison
// and a tick on the other.
std::vector<juce::uint8> bytesOf (const juce::MidiMessage& message)
{
    return { message.getRawData(), message.getRawData() + message.getRawDataSize() };
}
} // namespace

TEST_F (BundleTest, WrittenFileHoldsEveryEventAtTheTickOfItsSample)
{
    struct Render
    {
        Tempo tempo;
        juce::int64 sampleRate;
        int blockSize;
        std::vector<std::pair<const char*, const char*>> settings;
    };

    // In the first render a tick is exactly 25 samples. In the other two a quarter note is no
    // whole number of samples, about 28239.06 and 33586.01, so a drifting or differently rounded
    // conversion would show. The blocks of 333 and 7 samples put block edges at odd places.
    const Render renders[] {
        { { 120, 1 }, 48000, 512, {} },
        { { 937, 10 }, 44100, 333, { { "global_rate", "1/8" }, { "stage2_slide", "on" }, { "stage2_pitch", "67" },
                                     { "stage4_slide", "on" }, { "stage4_pitch", "55" }, { "stage5_ratchet", "3" },
                                     { "stage6_tie", "on" }, { "stage7_slide", "on" }, { "stage7_pitch", "72" } } },
        { { 343, 2 }, 96000, 7, { { "global_rate", "1/16T" }, { "stage3_slide", "on" }, { "stage3_pitch", "48" } } },
    };

    for (const auto& render : renders)
    {
        SCOPED_TRACE (juce::String (render.tempo.bpm()) + " bpm, " + juce::String (render.sampleRate) + " Hz, blocks of "
                      + juce::String (render.blockSize));
        hosting::HostHarness harness;
        juce::String error;
        ASSERT_TRUE (harness.load (builtBundle(), (double) render.sampleRate, render.blockSize, error)) << error;

        for (const auto& [id, value] : render.settings)
            ASSERT_TRUE (harness.setParameter (id, juce::String (value))) << id;

        harness.transport.bpm = render.tempo.bpm();
        // Eight quarter notes, rounded to a whole sample: 192000 in the first render, 225912 in
        // the second.
        const auto length = (juce::int64) std::llround ((double) render.sampleRate * 60.0 / render.tempo.bpm() * 8.0);
        auto events = harness.play (length);
        // What the stop sends belongs to the render too. It is added after the played events,
        // which keeps the list in the order the file is compared in.
        const auto stopped = harness.stop();
        events.insert (events.end(), stopped.begin(), stopped.end());

        const auto file = juce::File::createTempFile (".mid");
        ASSERT_TRUE (hosting::writeMidiFile (events, render.tempo.bpm(), (double) render.sampleRate, length, file));
        const auto midiFile = readMidiFile (file);
        // Deleted before the first check of its contents, so that a failing assertion, which
        // leaves the test at once, does not leave the file behind.
        file.deleteFile();

        // `exactTick` counts 960 ticks to the quarter note, so the comparison below means
        // something only with this time format.
        ASSERT_EQ (midiFile.getTimeFormat(), 960);
        ASSERT_EQ (midiFile.getNumTracks(), 1);
        const auto& track = *midiFile.getTrack (0);

        std::vector<std::pair<juce::int64, std::vector<juce::uint8>>> expected, written;

        for (const auto& event : events)
            expected.emplace_back (exactTick (event.sample, render.tempo, render.sampleRate), bytesOf (event.message));

        // Meta events are the writer's own additions, with no counterpart among the played events;
        // they are checked separately below. The time stamps are still ticks here, as the
        // comparison with `exactTick` needs.
        for (const auto* holder : track)
            if (! holder->message.isMetaEvent())
                written.emplace_back ((juce::int64) holder->message.getTimeStamp(), bytesOf (holder->message));

        // Order counts as well as content: events that share a tick have to come back in the order
        // they were played.
        EXPECT_EQ (written, expected);

        // The render has what can go wrong: events at block starts and inside blocks, several at one
        // sample, and the slides' trains of bends.
        const auto atBlockStart = std::count_if (events.begin(), events.end(), [&] (const auto& e) { return e.sample % render.blockSize == 0; });
        // Looking at neighbours is enough because the events are in order of time.
        const auto atOneSample = std::adjacent_find (events.begin(), events.end(), [] (const auto& a, const auto& b) { return a.sample == b.sample; });
        EXPECT_GT (atBlockStart, 0);
        EXPECT_LT (atBlockStart, (long) events.size());
        EXPECT_NE (atOneSample, events.end());

        const auto& first = track.getEventPointer (0)->message;
        const auto& second = track.getEventPointer (1)->message;
        const auto& last = track.getEventPointer (track.getNumEvents() - 1)->message;
        EXPECT_EQ (bytesOf (first), (std::vector<juce::uint8> { 0xff, 0x58, 0x04, 4, 2, 24, 8 }));
        EXPECT_TRUE (second.isTempoMetaEvent());
        // A MIDI file stores the tempo as whole microseconds per quarter note, so it can be off by
        // a fraction of one: 171.5 bpm is about 349854.23 microseconds.
        EXPECT_NEAR (second.getTempoSecondsPerQuarterNote(), 60.0 / render.tempo.bpm(), 1.0e-6);
        EXPECT_TRUE (last.isEndOfTrackMetaEvent());
        // The track ends at the length given to the writer, not at its last note, so silence at
        // the end of a render is kept.
        EXPECT_EQ ((juce::int64) last.getTimeStamp(), exactTick (length, render.tempo, render.sampleRate));
    }
}
} // namespace quorva::test

// The AS PLAYED clip through the built bundles: a generative pattern played as a host plays it,
// and the clip the plug-in makes of its last bars held against what the host received.

#include "BundleTestSupport.h"

#include <algorithm>
#include <cmath>

namespace quorva::test
{
namespace
{
constexpr double sampleRate = 48000.0;
constexpr double samplesPerQuarter = 24000.0;   // 120 bpm
constexpr juce::int64 barSamples = 4 * 24000;

/** A stretch of the host's song: the sequencer plays through it or not, and the host may jump
    back to another song position first. */
struct Segment
{
    double bars = 1.0;
    bool plays = true;
    double jumpToQuarter = -1.0;   // where the host's transport jumps at the segment's start
};

/** An event the host received, at its place in the time the sequencer played. */
struct Received
{
    juce::int64 played = 0;
    juce::MidiMessage message;
};

/** "tick:bytes" of one message, for comparing clips as sets per tick: a MIDI file read back
    puts note-offs before note-ons of the same tick. */
std::string entry (juce::int64 tick, const juce::MidiMessage& message)
{
    return std::to_string (tick) + ":" + juce::String::toHexString (message.getRawData(), message.getRawDataSize()).toStdString();
}

/** What the clip of the played samples [from, to) must hold: every event the host received in
    it at its tick, a note begun before it left out, a note still sounding at its end ended there. */
std::vector<std::string> expectedClip (const std::vector<Received>& received, juce::int64 from, juce::int64 to)
{
    const auto tickOf = [from] (juce::int64 played) { return (juce::int64) std::llround ((double) (played - from) * 960.0 / samplesPerQuarter); };
    const auto endTick = tickOf (to);
    bool sounding[16][128] {};
    std::vector<std::string> entries;

    for (const auto& [played, message] : received)
    {
        const auto tick = tickOf (played);

        if (tick < 0 || tick >= endTick)
            continue;

        auto& isSounding = sounding[message.getChannel() - 1][message.getNoteNumber() & 0x7f];

        if (message.isNoteOn())
            isSounding = true;
        else if (message.isNoteOff() && ! std::exchange (isSounding, false))
            continue;

        entries.push_back (entry (tick, message));
    }

    for (int channel = 0; channel < 16; ++channel)
        for (int note = 0; note < 128; ++note)
            if (sounding[channel][note])
                entries.push_back (entry (endTick, juce::MidiMessage::noteOff (channel + 1, note)));

    std::sort (entries.begin(), entries.end());
    return entries;
}

std::vector<std::string> clipEntries (const juce::MemoryBlock& bytes, juce::String& texts)
{
    juce::MemoryInputStream stream (bytes, false);
    juce::MidiFile file;
    std::vector<std::string> entries;

    if (! file.readFrom (stream) || file.getNumTracks() != 1)
        return { "unreadable" };

    for (const auto* event : *file.getTrack (0))
    {
        if (event->message.isTextMetaEvent())
            texts << event->message.getTextFromTextMetaEvent();

        if (! event->message.isMetaEvent())
            entries.push_back (entry ((juce::int64) event->message.getTimeStamp(), event->message));
    }

    std::sort (entries.begin(), entries.end());
    return entries;
}

double fileTempo (const juce::MemoryBlock& bytes)
{
    juce::MemoryInputStream stream (bytes, false);
    juce::MidiFile file;
    file.readFrom (stream);

    for (const auto* event : *file.getTrack (0))
        if (event->message.isTempoMetaEvent())
            return 60.0 / event->message.getTempoSecondsPerQuarterNote();

    return 0.0;
}

class AsPlayedTest : public EveryFormatTest
{
protected:
    /** A pattern that never plays the same twice: the chain of the saved project's memories,
        random direction, probabilities, ratchets, slides, humanize and swing, on channel 3, with
        keys transposing it. */
    void makeGenerative()
    {
        juce::MemoryBlock project;
        ASSERT_TRUE (juce::File (QUORVA_TEST_FIXTURES).getChildFile ("project-with-memories.state").loadFileAsData (project));
        host.setPluginState (project);

        for (const auto& [id, value] : { std::pair { "global_direction", "Random" }, { "global_swing", "62" },
                                         { "global_humanize", "20" }, { "global_channel", "3" }, { "play_keys", "Transpose" },
                                         { "stage2_probability", "0.6" }, { "stage4_ratchet", "3" }, { "stage3_slide", "on" },
                                         { "stage6_slide", "on" }, { "stage5_probability", "0.5" } })
            ASSERT_TRUE (host.setParameter (id, juce::String (value))) << id;
    }

    /** Plays the segments with keys pressed and released mid-bar, taking in the recording every
        bar as the plug-in's timer would; returns what the host received, placed in played time. */
    std::vector<Received> playSegments (const std::vector<Segment>& segments, bool ownClock)
    {
        if (ownClock)
            host.setParameter ("play_clock", juce::String ("Own"));

        std::vector<Received> received;
        juce::int64 played = 0;
        int barsDone = 0;

        for (const auto& segment : segments)
        {
            if (segment.jumpToQuarter >= 0.0)
                host.transport.ppq = segment.jumpToQuarter;

            if (ownClock)
                host.setParameter ("play_run", segment.plays ? 1.0f : 0.0f);
            else
                host.transport.playing = segment.plays;

            const auto length = (juce::int64) std::llround (segment.bars * barSamples);
            const auto start = host.transport.timeInSamples;

            for (juce::int64 done = 0; done < length; ++barsDone)
            {
                const auto chunk = std::min (barSamples, length - done);
                const auto chunkStart = start + done;

                // A key every bar, half a bar in, transposing by a different amount each time.
                const auto keyAt = chunkStart + chunk / 2 + 3;
                const std::vector<hosting::MidiEvent> keys { { keyAt, juce::MidiMessage::noteOn (1, 60 + (barsDone * 5) % 12, (juce::uint8) 90) },
                                                             { keyAt + 1000, juce::MidiMessage::noteOff (1, 60 + ((barsDone + 11) * 5) % 12) } };

                for (const auto& event : host.play (chunk, keys))
                    received.push_back ({ segment.plays ? played + (event.sample - chunkStart) : played, event.message });

                if (segment.plays)
                    played += chunk;

                done += chunk;
                host.transport.timeInSamples = start + done;
                host.drainPlayedRecording();
            }
        }

        playedSamples = played;
        return received;
    }

    /** The clip of the last bars against what the host received. */
    void expectClipOfLastBars (const std::vector<Received>& received, int bars)
    {
        const auto lastBarLine = playedSamples / barSamples * barSamples;
        const auto clip = host.asPlayedClip (bars);
        ASSERT_TRUE (clip.has_value());
        EXPECT_EQ (clip->bars, bars);
        EXPECT_EQ (clip->lostEvents, 0u);

        juce::String texts;
        const auto actual = clipEntries (clip->midiFile, texts);
        const auto expected = expectedClip (received, lastBarLine - bars * barSamples, lastBarLine);

        EXPECT_GT (expected.size(), 100u);
        EXPECT_EQ (actual, expected);
        EXPECT_NEAR (fileTempo (clip->midiFile), 120.0, 0.001);
        EXPECT_TRUE (texts.isEmpty()) << texts;
    }

    juce::int64 playedSamples = 0;
};
} // namespace

TEST_P (AsPlayedTest, NothingPlayedGivesNoClip)
{
    host.play (barSamples / 2);
    const auto clip = host.asPlayedClip (4);
    ASSERT_TRUE (clip.has_value());
    EXPECT_TRUE (clip->midiFile.isEmpty());

    // The host's transport stopped: no played time, whatever else goes on.
    host.transport.playing = false;
    host.play (4 * barSamples);
    EXPECT_TRUE (host.asPlayedClip (4)->midiFile.isEmpty());
}

TEST_P (AsPlayedTest, LastBarsOfAGenerativePatternAreWhatTheHostReceived)
{
    makeGenerative();
    auto received = playSegments ({ { 16.0 } }, false);

    for (const auto& event : host.stop())
        received.push_back ({ playedSamples, event.message });

    expectClipOfLastBars (received, 8);
}

TEST_P (AsPlayedTest, TheOwnClockStoppedAndStartedTwiceLeavesNoHoleInTheClip)
{
    makeGenerative();
    const auto received = playSegments ({ { 10.0 }, { 1.5, false }, { 2.25 }, { 0.75, false }, { 3.75 } }, true);
    expectClipOfLastBars (received, 8);
}

TEST_P (AsPlayedTest, AHostLoopJumpingBackLeavesNoHoleInTheClip)
{
    makeGenerative();
    const auto received = playSegments ({ { 11.5 }, { 2.25, true, 30.0 }, { 2.25, true, 30.0 } }, false);
    expectClipOfLastBars (received, 8);
}

INSTANTIATE_TEST_SUITE_P (Bundles, AsPlayedTest, everyFormat, formatName);
} // namespace quorva::test

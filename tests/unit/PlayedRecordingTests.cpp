// What the sequencer sent, kept in played time: the recorder on the audio thread, the queue
// between the threads, the history and the clip of the last bars taken from it.

#include "processor/PlayedRecording.h"

#include <gtest/gtest.h>

namespace quorva::test
{
namespace
{
PlayedEvent eventAt (double quarter, juce::uint8 status, int data1, int data2 = 0)
{
    PlayedEvent event;
    event.quarter = quarter;
    event.bytes[0] = status;
    event.bytes[1] = (juce::uint8) data1;
    event.bytes[2] = (juce::uint8) data2;
    return event;
}

/** Plays on from where the recorder's played time stands up to `untilQuarter`, in one block at
    120 bpm and 1000 samples a quarter, sending each event at its place. */
void recordPlaced (PlayedRecorder& recorder, const std::vector<PlayedEvent>& events, double untilQuarter = 100.0)
{
    constexpr double samplesPerQuarter = 1000.0;
    const double start = recorder.published().quarters;
    recorder.markPlayed (0, (int) std::llround ((untilQuarter - start) * samplesPerQuarter), 120.0, 2.0 * samplesPerQuarter, 4, 4);

    for (const auto& event : events)
        recorder.record (event.bytes[0], event.bytes[1], event.bytes[2], (int) std::llround ((event.quarter - start) * samplesPerQuarter));

    recorder.flush();
}

PlayedEvent noteOn (double quarter, int note)    { return eventAt (quarter, 0x90, note, 100); }
PlayedEvent noteOff (double quarter, int note)   { return eventAt (quarter, 0x80, note); }

PlayedPosition positionAt (double quarters, double quartersPerBar = 4.0)
{
    return { quarters, quarters / quartersPerBar, 120.0, quartersPerBar };
}

/** A history holding the events, drained with played time standing at `now`. */
PlayedHistory historyOf (const std::vector<PlayedEvent>& events, const PlayedPosition& now, int capacity = 64)
{
    PlayedRecorder recorder (256);
    recordPlaced (recorder, events);

    PlayedHistory history (capacity);
    history.drain (recorder.queue, now);
    return history;
}

/** "tick:on/off:note" or "tick:bend", for comparing a clip at a glance. */
std::vector<juce::String> describe (const AsPlayedClip& clip)
{
    std::vector<juce::String> lines;

    for (const auto& [tick, message] : clip.messages)
        lines.push_back (juce::String (tick) + (message.isNoteOn() ? ":on:" : message.isNoteOff() ? ":off:" : ":other:")
                         + juce::String (message.getNoteNumber()));

    return lines;
}
} // namespace

TEST (PlayedRecorder, DropsAndCountsMessagesThatFindNoRoomAndWorksOnAfterwards)
{
    PlayedRecorder recorder (16);
    std::vector<PlayedEvent> out;
    const auto take = [&out] (const PlayedEvent& event) { out.push_back (event); };

    // One batch sends more than the ring holds before anything is taken from it.
    recorder.markPlayed (0, 1000, 120.0, 200.0, 4, 4);

    for (int i = 0; i < 1000; ++i)
        recorder.record (0x90, (juce::uint8) (i % 128), 100, i);

    recorder.flush();
    recorder.queue.popEach (take);
    const auto dropped = recorder.queue.dropped();
    ASSERT_GT (dropped, 0u);
    ASSERT_EQ (out.size() + dropped, 1000u);

    for (size_t i = 0; i < out.size(); ++i)
        ASSERT_DOUBLE_EQ (out[i].quarter, (double) i / 100.0);

    // Many rounds through the ring, records split across its end: every message comes out once,
    // in order, placed in played time.
    for (int round = 0; round < 100; ++round)
    {
        recorder.markPlayed (0, 64, 120.0, 64.0, 4, 4);   // 32 samples a quarter

        for (int i = 0; i < 3; ++i)
            recorder.record (0x90, (juce::uint8) (round % 128), (juce::uint8) (i + 1), 16 * i);

        recorder.flush();
        out.clear();
        recorder.queue.popEach (take);
        ASSERT_EQ (out.size(), 3u);

        for (int i = 0; i < 3; ++i)
        {
            EXPECT_DOUBLE_EQ (out[(size_t) i].quarter, 10.0 + round * 2.0 + i * 0.5);
            EXPECT_EQ (out[(size_t) i].bytes[1], round % 128);
            EXPECT_EQ (out[(size_t) i].bytes[2], i + 1);
        }
    }

    EXPECT_EQ (recorder.queue.dropped(), dropped);
}

TEST (PlayedRecorder, PlacesEveryMessageOfABlockInPlayedTimeAcrossItsStretches)
{
    PlayedRecorder recorder (64);
    constexpr double sampleRate = 200.0;   // 100 samples a quarter at 120 bpm
    std::vector<PlayedEvent> out;
    const auto take = [&out] (const PlayedEvent& event) { out.push_back (event); };

    // A block of 1000 samples playing [0, 200) and [600, 1000) at 4/4; the rest is not played.
    // A message can be sent after later stretches were marked, as a glide's bends are.
    struct Case { int sample; double quarter; };
    const Case cases[] { { 0, 0.0 }, { 150, 1.5 }, { 200, 2.0 }, { 400, 2.0 }, { 600, 2.0 }, { 700, 3.0 }, { 999, 5.99 } };

    recorder.markPlayed (0, 200, 120.0, sampleRate, 4, 4);
    recorder.record (0x90, 60, 100, 150);
    recorder.markPlayed (600, 1000, 120.0, sampleRate, 4, 4);

    for (const auto& c : cases)
        recorder.record (0xe0, 0, 64, c.sample);

    recorder.endBlock (1000);   // past a bar line: published at once
    recorder.queue.popEach (take);
    ASSERT_EQ (out.size(), 1 + std::size (cases));
    EXPECT_DOUBLE_EQ (out[0].quarter, 1.5);

    for (size_t i = 0; i < std::size (cases); ++i)
        EXPECT_DOUBLE_EQ (out[i + 1].quarter, cases[i].quarter) << cases[i].sample;

    EXPECT_DOUBLE_EQ (recorder.published().quarters, 6.0);
    EXPECT_DOUBLE_EQ (recorder.published().bars, 1.5);

    // The next block goes on from there, here at 3/4 and another tempo.
    recorder.markPlayed (0, 300, 240.0, sampleRate, 3, 4);
    recorder.record (0x80, 60, 0, 0);
    recorder.endBlock (300);
    out.clear();
    recorder.queue.popEach (take);
    ASSERT_EQ (out.size(), 1u);
    EXPECT_DOUBLE_EQ (out[0].quarter, 6.0);
    EXPECT_FLOAT_EQ (out[0].bpm, 240.0f);

    const auto now = recorder.published();
    EXPECT_DOUBLE_EQ (now.quarters, 12.0);
    EXPECT_DOUBLE_EQ (now.bars, 3.5);
    EXPECT_DOUBLE_EQ (now.bpm, 240.0);
    EXPECT_DOUBLE_EQ (now.quartersPerBar, 3.0);
}

TEST (PlayedRecorder, GathersSmallBlocksAndPublishesEveryBarLineAsItIsPassed)
{
    // Blocks of 7 samples at 100 samples a quarter in 4/4, a bar every 400 samples. Every block
    // sends a message at its sample 3. Blocks 100 to 159 are not played, odd blocks are played
    // in two stretches (a key between them), and a block after the pause is played from its
    // sample 2 only.
    PlayedRecorder recorder (4096);
    std::vector<double> expected;
    std::int64_t played = 0;

    for (int block = 0; block < 1000; ++block)
    {
        const bool plays = block < 100 || block >= 160;
        const int from = block == 160 ? 2 : 0;
        const auto quarterOf3 = (double) (played + (plays ? std::max (0, 3 - from) : 0)) / 100.0;

        if (plays && block % 2 == 1)
        {
            recorder.markPlayed (from, 4, 120.0, 200.0, 4, 4);
            recorder.markPlayed (4, 7, 120.0, 200.0, 4, 4);
        }
        else if (plays)
        {
            recorder.markPlayed (from, 7, 120.0, 200.0, 4, 4);
        }

        recorder.record (0x90, 60, 100, 3);
        expected.push_back (quarterOf3);
        played += plays ? 7 - from : 0;
        recorder.endBlock (7);

        // Never ahead, behind by less than a batch, and past every bar line that was passed.
        const auto now = recorder.published();
        ASSERT_LE (now.quarters, (double) played / 100.0 + 1.0e-9) << block;
        ASSERT_GT (now.quarters, (double) (played - PlayedRecorder::samplesPerBatch) / 100.0) << block;
        ASSERT_EQ (std::floor (now.bars + 1.0e-9), std::floor ((double) played / 400.0 + 1.0e-9)) << block;
    }

    recorder.flush();
    EXPECT_DOUBLE_EQ (recorder.published().quarters, (double) played / 100.0);

    std::vector<double> placed;
    recorder.queue.popEach ([&placed] (const PlayedEvent& event) { placed.push_back (event.quarter); });
    ASSERT_EQ (placed.size(), expected.size());

    for (size_t i = 0; i < placed.size(); ++i)
        ASSERT_NEAR (placed[i], expected[i], 1.0e-9) << i;
}

TEST (PlayedHistory, ClipsTheLastWholeBarsLeavingOutNotesBegunBeforeAndEndingNotesStillSounding)
{
    // Played time stands in bar 4 (13.5 quarters): the last whole bars end at quarter 12.
    const auto history = historyOf ({ noteOn (3.5, 60), noteOff (4.25, 60),     // begun before a 2-bar clip
                                      noteOn (4.0, 62), noteOff (4.5, 62),
                                      eventAt (8.0, 0xe0, 0, 64),
                                      noteOn (11.75, 64),                       // still sounding at the end
                                      noteOn (12.0, 65), noteOff (12.5, 65) },  // after the last bar line
                                    positionAt (13.5));

    const auto clip = history.clip (2);
    EXPECT_EQ (clip.bars, 2);
    EXPECT_EQ (clip.endTick, 8 * 960);
    EXPECT_EQ (describe (clip), (std::vector<juce::String> { "0:on:62", "480:off:62", "3840:other:0", "7440:on:64", "7680:off:64" }));

    // Asked for more than played: what there is, from the start.
    const auto all = history.clip (32);
    EXPECT_EQ (all.bars, 3);
    EXPECT_EQ (describe (all).front(), "3360:on:60");
    EXPECT_EQ (history.clip (0).bars, 3);

    // Not a whole bar played, or nothing in the bars: no clip.
    EXPECT_TRUE (historyOf ({ noteOn (1.0, 60) }, positionAt (3.9)).clip (4).isEmpty());
    EXPECT_TRUE (historyOf ({}, positionAt (16.0)).clip (4).isEmpty());
    EXPECT_EQ (historyOf ({}, positionAt (16.0)).clip (4).bars, 4);
}

TEST (PlayedHistory, PutsEventsInTheOrderTheyPlayedAndCountsBarsInTheTimeSignatureInForce)
{
    // A block's glide bends reach the queue after the note that ends the glide.
    const auto history = historyOf ({ noteOn (1.0, 60), eventAt (0.5, 0xe0, 0, 70), eventAt (0.75, 0xe0, 0, 72) },
                                    positionAt (7.0, 3.0));   // 3/4: bars end at 3 and 6

    const auto clip = history.clip (2);
    EXPECT_EQ (clip.endTick, 6 * 960);
    EXPECT_EQ (describe (clip), (std::vector<juce::String> { "480:other:0", "720:other:0", "960:on:60", "5760:off:60" }));
}

TEST (PlayedHistory, DropsTheOldestEventsAndClipsOnlyTheWholeBarsItStillHolds)
{
    // One note a bar for 20 bars, into a history of 16 events: bars 1 to 12 lost something.
    std::vector<PlayedEvent> events;

    for (int bar = 0; bar < 20; ++bar)
    {
        events.push_back (noteOn (bar * 4.0, 60));
        events.push_back (noteOff (bar * 4.0 + 1.0, 60));
    }

    const auto history = historyOf (events, positionAt (80.0), 16);
    EXPECT_EQ (history.size(), 16);

    const auto all = history.clip (0);
    EXPECT_EQ (all.bars, 8);
    EXPECT_EQ (all.messages.size(), 16u);
    EXPECT_EQ (history.clip (4).bars, 4);
}

TEST (PlayedHistory, ReportsEventsTheQueueDroppedInTheClipThatLostThemAndTheFileSaysSo)
{
    PlayedRecorder recorder (16);
    PlayedHistory history (2048);

    // Bar 1 plays more events than the queue has room for before the first drain.
    std::vector<PlayedEvent> bar1;

    for (int i = 0; i < 1000; ++i)
        bar1.push_back (noteOn (i * 0.004, 60 + i % 12));

    recordPlaced (recorder, bar1, 4.0);
    const auto lost = recorder.queue.dropped();
    ASSERT_GT (lost, 0u);
    history.drain (recorder.queue, recorder.published());
    EXPECT_EQ ((std::uint64_t) history.size() + lost, bar1.size());

    // Bars 2 and 3 lose nothing.
    recordPlaced (recorder, { noteOn (4.0, 70), noteOn (6.0, 71), noteOn (8.0, 72), noteOn (10.0, 73) }, 12.0);
    history.drain (recorder.queue, recorder.published());

    EXPECT_EQ (history.clip (3).lostEvents, lost);
    EXPECT_EQ (history.clip (2).lostEvents, 0u);

    const auto bytes = history.clip (3).midiFileBytes();
    juce::MemoryInputStream stream (bytes, false);
    juce::MidiFile file;
    ASSERT_TRUE (file.readFrom (stream));

    juce::String texts;

    for (const auto* event : *file.getTrack (0))
        if (event->message.isTextMetaEvent())
            texts << event->message.getTextFromTextMetaEvent();

    EXPECT_TRUE (texts.contains (juce::String ((juce::int64) lost) + " events")) << texts;
    EXPECT_TRUE (playedRecording::lossText (2).contains ("could not be recorded"));
}
} // namespace quorva::test

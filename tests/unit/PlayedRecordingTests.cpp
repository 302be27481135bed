// What the sequencer sent, kept in played time: the queue between the threads, the played clock,
// the history and the clip of the last bars taken from it.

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

/** Queues one event already placed in played time: a block of one message whose start is there. */
bool pushPlaced (PlayedEventQueue& queue, const PlayedEvent& event)
{
    PlayedBlockHeader header;
    header.numMessages = 1;
    header.quartersAtStart = event.quarter;
    header.bpm = event.bpm;

    SentMessage message;
    std::copy (std::begin (event.bytes), std::end (event.bytes), message.bytes);
    return queue.push (header, nullptr, &message);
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
    PlayedEventQueue queue (256);

    for (const auto& event : events)
        pushPlaced (queue, event);

    PlayedHistory history (capacity);
    history.drain (queue, now);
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

TEST (PlayedEventQueue, DropsAndCountsABlockThatFindsNoRoomAndWorksOnAfterwards)
{
    PlayedEventQueue queue (16);   // 32 words: a header takes 4, a message 1

    SentMessage messages[20];

    for (int i = 0; i < 20; ++i)
        messages[i] = { i, { 0x90, (juce::uint8) i, 100 } };

    PlayedBlockHeader block;
    block.numMessages = 20;
    EXPECT_TRUE (queue.push (block, nullptr, messages));
    EXPECT_FALSE (queue.push (block, nullptr, messages));
    EXPECT_EQ (queue.dropped(), 20u);

    std::vector<PlayedEvent> out;
    const auto take = [&out] (const PlayedEvent& event) { out.push_back (event); };
    queue.popEach (take);
    ASSERT_EQ (out.size(), 20u);
    EXPECT_EQ (out.back().bytes[1], 19);

    // Many rounds through the ring, records split across its end: every message comes out once,
    // in order, placed by its block's stretch.
    const PlayedStretch stretch { 0, 64, 32.0, 0.0 };
    block.numStretches = 1;
    block.numMessages = 3;

    for (int round = 0; round < 100; ++round)
    {
        block.quartersAtStart = round * 2.0;

        for (int i = 0; i < 3; ++i)
            messages[i] = { 16 * i, { 0x90, (juce::uint8) (round % 128), (juce::uint8) (i + 1) } };

        ASSERT_TRUE (queue.push (block, &stretch, messages));
        out.clear();
        queue.popEach (take);
        ASSERT_EQ (out.size(), 3u);

        for (int i = 0; i < 3; ++i)
        {
            EXPECT_DOUBLE_EQ (out[(size_t) i].quarter, round * 2.0 + i * 0.5);
            EXPECT_EQ (out[(size_t) i].bytes[1], round % 128);
            EXPECT_EQ (out[(size_t) i].bytes[2], i + 1);
        }
    }

    EXPECT_EQ (queue.dropped(), 20u);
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

    recorder.beginBlock();
    recorder.clock.markPlayed (0, 200, 120.0, sampleRate, 4, 4);
    recorder.record (0x90, 60, 100, 150);
    recorder.clock.markPlayed (600, 1000, 120.0, sampleRate, 4, 4);

    for (const auto& c : cases)
        recorder.record (0xe0, 0, 64, c.sample);

    recorder.endBlock();
    recorder.queue.popEach (take);
    ASSERT_EQ (out.size(), 1 + std::size (cases));
    EXPECT_DOUBLE_EQ (out[0].quarter, 1.5);

    for (size_t i = 0; i < std::size (cases); ++i)
        EXPECT_DOUBLE_EQ (out[i + 1].quarter, cases[i].quarter) << cases[i].sample;

    EXPECT_DOUBLE_EQ (recorder.clock.published().quarters, 6.0);
    EXPECT_DOUBLE_EQ (recorder.clock.published().bars, 1.5);

    // The next block goes on from there, here at 3/4 and another tempo.
    recorder.beginBlock();
    recorder.record (0x80, 60, 0, 0);
    recorder.clock.markPlayed (0, 300, 240.0, sampleRate, 3, 4);
    recorder.endBlock();
    out.clear();
    recorder.queue.popEach (take);
    ASSERT_EQ (out.size(), 1u);
    EXPECT_DOUBLE_EQ (out[0].quarter, 6.0);
    EXPECT_FLOAT_EQ (out[0].bpm, 240.0f);

    const auto now = recorder.clock.published();
    EXPECT_DOUBLE_EQ (now.quarters, 12.0);
    EXPECT_DOUBLE_EQ (now.bars, 3.5);
    EXPECT_DOUBLE_EQ (now.bpm, 240.0);
    EXPECT_DOUBLE_EQ (now.quartersPerBar, 3.0);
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
    PlayedEventQueue queue (16);
    PlayedHistory history (64);

    // Bar 1 plays 8 events, one block each, into a queue with room for 6 of them before the
    // first drain.
    std::uint64_t lost = 0;

    for (int i = 0; i < 8; ++i)
        lost += pushPlaced (queue, noteOn (i * 0.5, 60 + i)) ? 0 : 1;

    ASSERT_EQ (lost, 2u);

    history.drain (queue, positionAt (4.0));

    // Bars 2 and 3 lose nothing.
    for (int i = 0; i < 4; ++i)
        pushPlaced (queue, noteOn (4.0 + i * 2.0, 70 + i));

    history.drain (queue, positionAt (12.0));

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

    EXPECT_TRUE (texts.contains ("2 events")) << texts;
    EXPECT_TRUE (playedRecording::lossText (2).contains ("could not be recorded"));
}
} // namespace quorva::test

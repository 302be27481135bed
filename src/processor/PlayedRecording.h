#pragma once

#include "MidiFileWriter.h"

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstring>
#include <cstdint>
#include <vector>

namespace quorva
{
/** One short message the sequencer sent, at its place in played time: the quarter notes played
    before it, counted only while the sequencer plays (the host's transport with the host clock,
    the own clock running, a Trigger gate open). */
struct PlayedEvent
{
    double quarter = 0.0;
    float bpm = 120.0f;          // the tempo in force
    juce::uint8 bytes[3] {};
};

/** Where played time stands: what has played so far, and the tempo and bar length in force. */
struct PlayedPosition
{
    double quarters = 0.0;
    double bars = 0.0;
    double bpm = 120.0;
    double quartersPerBar = 4.0;
};

/** The quarter notes of a bar in a time signature; 4 for none or a nonsensical one. */
double quartersPerBarOf (int numerator, int denominator) noexcept;

/** One stretch of samples during which the sequencer plays, counted from the start of a batch
    of blocks. */
struct PlayedStretch
{
    std::int32_t from = 0, to = 0;
};

/** What the queue carries of a batch of blocks played at one tempo and bar length: where played
    time stood at its start, and how many messages and stretches follow it, in that order. */
struct PlayedBatchHeader
{
    std::uint32_t numMessages = 0, numStretches = 0;
    double quartersAtStart = 0.0;
    double samplesPerQuarter = 1.0;
    double bpm = 120.0;
};

/** One message as the sequencer sent it, at a sample of its batch. */
struct SentMessage
{
    std::int32_t sample = 0;
    juce::uint8 bytes[3] {};
};

/** Places samples of a batch in played time. A sample between two stretches lies where the first
    ended; one after the last, at the end of what the batch has played. */
class PlayedBatchTimeline
{
public:
    PlayedBatchTimeline (const PlayedBatchHeader& header, const PlayedStretch* stretches) noexcept;

    double quarterAt (std::int32_t sample) const noexcept;

    static constexpr int maxStretches = 128;

private:
    const PlayedBatchHeader& header;
    const PlayedStretch* stretches;
    std::int64_t playedBefore[maxStretches + 1];   // samples played before each stretch, then in all
};

/** A preallocated single-producer single-consumer ring of words between the audio thread, which
    writes batches of played blocks, and the message thread, which takes their messages placed
    in played time. */
class PlayedEventQueue
{
public:
    using Word = std::uint64_t;

    /** Room for a batch of `capacity` messages while one as large is still being taken. */
    explicit PlayedEventQueue (int capacity);

    //============================================================================== producer
    /** Where the next record goes. */
    std::uint32_t writePosition() const noexcept            { return writeIndex.load (std::memory_order_relaxed); }

    /** The position up to which a record begun before `at` may write messages and still finish
        with its stretches: `at` itself when there is no room. */
    std::uint32_t messageRoomEnd (std::uint32_t at) const noexcept;

    Word& wordAt (std::uint32_t at) noexcept                { return words[at & mask]; }
    std::uint32_t wordsToRingEnd (std::uint32_t at) const noexcept  { return (std::uint32_t) words.size() - (at & mask); }
    std::uint32_t copyIn (const void* source, size_t bytes, std::uint32_t at) noexcept;

    /** Hands the words up to `end` to the consumer. */
    void publishUpTo (std::uint32_t end) noexcept           { writeIndex.store (end, std::memory_order_release); }
    void countDropped (std::uint64_t messages) noexcept     { droppedCount.fetch_add (messages, std::memory_order_release); }

    static constexpr std::uint32_t headerWords = sizeof (PlayedBatchHeader) / sizeof (Word);

    //============================================================================== consumer
    /** Every event queued so far, placed in played time, in the order sent. */
    template <typename Take>
    void popEach (Take&& take)
    {
        auto read = readIndex.load (std::memory_order_relaxed);
        const auto end = writeIndex.load (std::memory_order_acquire);
        PlayedStretch stretches[PlayedBatchTimeline::maxStretches];

        while (read != end)
        {
            PlayedBatchHeader header;
            read = copyOut (&header, sizeof (header), read);
            const auto messagesAt = read;
            read += header.numMessages;
            read = copyOut (stretches, header.numStretches * sizeof (PlayedStretch), read);
            const PlayedBatchTimeline timeline (header, stretches);

            for (std::uint32_t i = 0; i < header.numMessages; ++i)
            {
                SentMessage message;
                copyOut (&message, sizeof (message), messagesAt + i);

                PlayedEvent event;
                event.quarter = timeline.quarterAt (message.sample);
                event.bpm = (float) header.bpm;
                std::copy (std::begin (message.bytes), std::end (message.bytes), event.bytes);
                take (event);
            }
        }

        readIndex.store (read, std::memory_order_release);
    }

    /** The events dropped so far; any thread. */
    std::uint64_t dropped() const noexcept      { return droppedCount.load (std::memory_order_acquire); }

    /** Words a record keeps for its header and stretches besides its messages. */
    static constexpr std::uint32_t reservedWords = headerWords + PlayedBatchTimeline::maxStretches;

private:
    static_assert (sizeof (PlayedBatchHeader) % sizeof (Word) == 0 && sizeof (PlayedStretch) == sizeof (Word)
                   && sizeof (SentMessage) == sizeof (Word), "a record's parts are whole words, read back as written");

    std::uint32_t copyOut (void* destination, size_t bytes, std::uint32_t at) const noexcept;

    std::vector<Word> words;
    std::uint32_t mask = 0;
    std::atomic<std::uint32_t> readIndex { 0 }, writeIndex { 0 };
    std::atomic<std::uint64_t> droppedCount { 0 };
};

/** What the audio thread keeps of the messages the sequencer itself sends, and of the time it
    plays. Blocks are gathered in batches: each message is written straight into the queue at
    its sample of the batch, and the batch's played stretches follow it at its end. A batch ends,
    and where played time stands is published with it, at every bar line played time passes, at
    a change of tempo or bar length, and otherwise at least every `samplesPerBatch` samples; the
    message thread places the messages in played time. */
class PlayedRecorder
{
public:
    explicit PlayedRecorder (int queueCapacity);

    PlayedEventQueue queue;

    /** Audio thread: samples [from, to) of the current block play at a host's tempo (an unusable
        one plays at 120 bpm) and time signature (4/4 for a nonsensical one), at a sample rate.
        Stretches come in the order of the block, each marked before the messages sent in it. */
    void markPlayed (int from, int to, double hostBpm, double sampleRate, int numerator, int denominator) noexcept
    {
        if (to <= from)
            return;

        // Most often the block goes on from the last stretch at the same tempo: one stretch.
        if (blockStart + from == openTo && meter.isFor (hostBpm, sampleRate, numerator, denominator))
            playOn (from, to);
        else
            markStretch (from, to, hostBpm, sampleRate, numerator, denominator);
    }

    /** Audio thread: a message sent at a sample of the current block. With no room in the queue
        it is dropped and counted as lost. */
    void record (juce::uint8 status, juce::uint8 data1, juce::uint8 data2, int sample) noexcept
    {
        if (next == roomEnd && ! makeRoom())
            return;

        // A SentMessage, written in place.
        auto* const at = next;
        const std::int32_t batchSample = blockStart + sample;
        std::memcpy (at + offsetof (SentMessage, sample), &batchSample, sizeof (batchSample));
        at[offsetof (SentMessage, bytes)] = status;
        at[offsetof (SentMessage, bytes) + 1] = data1;
        at[offsetof (SentMessage, bytes) + 2] = data2;
        next = at + sizeof (PlayedEventQueue::Word);
    }

    /** Audio thread: the current block, of `numSamples`, is over. */
    void endBlock (int numSamples) noexcept
    {
        blockStart += numSamples;

        if (playedInBatch >= playedAtBarLine || blockStart >= samplesPerBatch)
            flush();
    }

    /** Audio thread: queues the batch so far and publishes where played time stands. */
    void flush() noexcept;

    /** Where played time stood at the last batch's end; any thread. */
    PlayedPosition published() const noexcept;

    static constexpr int samplesPerBatch = 8192;

private:
    /** The tempo and bar length of the batch, worked out once for all its stretches. */
    struct Meter
    {
        double hostBpm = -1.0, sampleRate = 0.0;
        int numerator = 0, denominator = 0;
        double bpm = 120.0, samplesPerQuarter = 1.0, quartersPerBar = 4.0;

        bool isFor (double otherBpm, double otherRate, int otherNumerator, int otherDenominator) const noexcept
        {
            return hostBpm == otherBpm && sampleRate == otherRate && numerator == otherNumerator && denominator == otherDenominator;
        }
    };

    /** Ends the batch and begins one at a new tempo or bar length; false, changing nothing, for
        one at which nothing can play (no sample rate). */
    bool beginMeter (double hostBpm, double sampleRate, int numerator, int denominator) noexcept;
    void markStretch (int from, int to, double hostBpm, double sampleRate, int numerator, int denominator) noexcept;

    /** The open stretch goes on to `to`. */
    void playOn (int from, int to) noexcept
    {
        openTo = blockStart + to;
        playedInBatch += to - from;
    }

    std::uint32_t nextIndex() const noexcept;
    void moveTo (std::uint32_t index) noexcept;
    bool makeRoom() noexcept;
    void queueBatch() noexcept;
    void publish() noexcept;
    void beginBatch() noexcept;

    Meter meter;
    double quartersAtBatchStart = 0.0, barsAtBatchStart = 0.0;   // played time; the audio thread's own

    // The next message is written at `next`, word `runIndex` + its distance from `runStart`;
    // there is room for messages up to `roomEnd`, which stops at the ring's end.
    juce::uint8* next = nullptr;
    juce::uint8* roomEnd = nullptr;
    juce::uint8* runStart = nullptr;
    std::uint32_t runIndex = 0;
    std::uint32_t batchStart = 0;
    std::int32_t blockStart = 0;            // the current block's first sample in the batch
    PlayedStretch stretches[PlayedBatchTimeline::maxStretches - 1];
    int numStretches = 0;
    std::int32_t openFrom = 0, openTo = -1;  // the last stretch, which may go on; none when negative
    std::int64_t playedInBatch = 0, playedAtBarLine = 0;
    std::uint64_t droppedInBatch = 0;       // counted in the queue with the batch

    // A sequence lock: odd while the audio thread writes the fields.
    std::atomic<std::uint32_t> sequence { 0 };
    std::atomic<double> sharedQuarters { 0.0 }, sharedBars { 0.0 }, sharedBpm { 120.0 }, sharedQuartersPerBar { 4.0 };
};

/** The last N bars of played time as a MIDI clip. */
struct AsPlayedClip
{
    std::vector<TickedMessage> messages;   // in the order they played
    double bpm = 120.0;
    int bars = 0;                          // whole bars the clip spans; 0 when nothing played
    juce::int64 endTick = 0;
    std::uint64_t lostEvents = 0;          // dropped while recording the clip's bars

    bool isEmpty() const noexcept           { return messages.empty(); }

    /** The Standard MIDI File; a clip that lost events says so in a text event at its start. */
    juce::MemoryBlock midiFileBytes() const;
};

/** The message thread's bounded history of played events; the oldest drop first. */
class PlayedHistory
{
public:
    /** Room for `capacity` events. */
    explicit PlayedHistory (int capacity);

    /** Takes what the queue holds. The position must be read before the queue is emptied, so
        that every event played up to it is taken. */
    void drain (PlayedEventQueue& queue, const PlayedPosition& now);

    /** The last `bars` whole bars (all that the history holds when `bars` < 1) counted back from
        the last bar line played time has passed. A note begun before the clip is left out; one
        still sounding at its end ends there. */
    AsPlayedClip clip (int bars) const;

    const PlayedPosition& position() const noexcept    { return now; }
    int size() const noexcept                           { return count; }

private:
    struct Loss
    {
        double fromQuarter = 0.0, toQuarter = 0.0;
        std::uint64_t count = 0;
    };

    void append (const PlayedEvent& event) noexcept;
    const PlayedEvent& at (int index) const noexcept    { return events[(size_t) ((first + index) % (int) events.size())]; }

    std::vector<PlayedEvent> events;   // a ring: `count` events from `first` on
    int first = 0, count = 0;
    bool pushedOut = false;             // the oldest events made room for newer ones
    double lastPushedOut = 0.0;         // the quarter of the newest event pushed out
    PlayedPosition now;
    std::uint64_t droppedBefore = 0;
    std::vector<Loss> losses;           // the newest last, bounded like the events
};

namespace playedRecording
{
    /** Sized for 64 bars at 300 bpm with every stage ratcheted four times at 1/32: 128 triggers
        a bar, each sending a bend, a note-on and a note-off (24576 events), twice over for the
        bends of glides. */
    constexpr int historyCapacity = 65536;

    /** About a second of the busiest playing between two drains of the message thread. */
    constexpr int queueCapacity = 16384;

    /** The message a clip that lost events carries. */
    juce::String lossText (std::uint64_t lostEvents);
} // namespace playedRecording
} // namespace quorva

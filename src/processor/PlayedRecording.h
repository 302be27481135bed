#pragma once

#include "MidiFileWriter.h"

#include <algorithm>
#include <atomic>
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

/** One stretch of a block during which the sequencer plays. */
struct PlayedStretch
{
    int from = 0, to = 0;               // samples of the block
    double samplesPerQuarter = 1.0;
    double quartersBefore = 0.0;        // played in the block before the stretch
};

/** What the queue carries of one block: where played time stood at its start, how much of it
    the block played, the tempo, and how many stretches and messages follow. */
struct PlayedBlockHeader
{
    std::uint32_t numStretches = 0, numMessages = 0;
    double quartersAtStart = 0.0;
    double quartersInBlock = 0.0;       // played in the block by the time its messages were queued
    double bpm = 120.0;
};

/** One message as the sequencer sent it, at a sample of its block. */
struct SentMessage
{
    std::int32_t sample = 0;
    juce::uint8 bytes[3] {};
};

/** The quarter notes played before a sample of a block, from the block's stretches. A sample
    after the last stretch lies at the end of what the block has played. */
double quarterInBlock (const PlayedBlockHeader& block, const PlayedStretch* stretches, int sample) noexcept;

/** A preallocated single-producer single-consumer queue of played events: the audio thread
    pushes a block's messages as they were sent, with the block's stretches, without allocating
    or waiting; the message thread pops them placed in played time. A block that finds no room
    is dropped whole and its messages are counted as lost. */
class PlayedEventQueue
{
public:
    /** Room for about `capacity` messages of the busiest blocks: a message takes a word, and each
        block a header and its stretches besides. */
    explicit PlayedEventQueue (int capacity);

    /** Producer: one block's record. False, with its messages counted as lost, when it does not fit. */
    bool push (const PlayedBlockHeader& header, const PlayedStretch* stretches, const SentMessage* messages) noexcept;

    /** Consumer: every event queued so far, placed in played time, in the order sent. */
    template <typename Take>
    void popEach (Take&& take)
    {
        auto read = readIndex.load (std::memory_order_relaxed);
        const auto end = writeIndex.load (std::memory_order_acquire);
        PlayedStretch stretches[maxStretchesPerRecord];

        while (read != end)
        {
            PlayedBlockHeader header;
            read = copyOut (&header, sizeof (header), read);
            read = copyOut (stretches, header.numStretches * sizeof (PlayedStretch), read);

            for (std::uint32_t i = 0; i < header.numMessages; ++i)
            {
                SentMessage message;
                read = copyOut (&message, sizeof (message), read);

                PlayedEvent event;
                event.quarter = quarterInBlock (header, stretches, message.sample);
                event.bpm = (float) header.bpm;
                std::copy (std::begin (message.bytes), std::end (message.bytes), event.bytes);
                take (event);
            }
        }

        readIndex.store (read, std::memory_order_release);
    }

    /** The events dropped so far; any thread. */
    std::uint64_t dropped() const noexcept      { return droppedCount.load (std::memory_order_acquire); }

    // A block played in more stretches than this (a storm of keys in one block) places the later
    // ones' messages at the end of its played time; the played total stays exact.
    static constexpr int maxStretchesPerRecord = 128;

private:
    using Word = std::uint64_t;

    static constexpr std::uint32_t wordsOf (size_t bytes) noexcept  { return (std::uint32_t) ((bytes + sizeof (Word) - 1) / sizeof (Word)); }
    template <typename CopyRun>
    std::uint32_t forEachRun (size_t bytes, std::uint32_t at, CopyRun&& copyRun) const noexcept;
    std::uint32_t copyIn (const void* source, size_t bytes, std::uint32_t at) noexcept;
    std::uint32_t copyOut (void* destination, size_t bytes, std::uint32_t at) const noexcept;

    std::vector<Word> words;
    std::uint32_t mask = 0;
    std::atomic<std::uint32_t> readIndex { 0 }, writeIndex { 0 };
    std::atomic<std::uint64_t> droppedCount { 0 };
};

/** Played time on the audio thread, block by block. A block is marked in stretches where the
    sequencer plays; the place in played time of any sample of the block follows from them, also
    for messages sent after the block's later stretches (a glide's bends go out at its end).
    At the block's end the position is published for the message thread. */
class PlayedClock
{
public:
    void beginBlock() noexcept                  { numStretches = 0; }

    /** Samples [from, to) of the block play at a host's tempo (an unusable one plays at 120 bpm)
        and time signature (4/4 for a nonsensical one), at a sample rate. Stretches come in the
        order of the block. */
    void markPlayed (int from, int to, double hostBpm, double sampleRate, int numerator, int denominator) noexcept;

    /** The block so far, for the queue: its header (without messages) and its stretches. */
    PlayedBlockHeader blockSoFar() const noexcept;
    const PlayedStretch* stretchesSoFar() const noexcept    { return stretches; }

    /** Adds the block's played stretches to the total and publishes it. */
    void endBlock() noexcept;

    /** Where played time stood at the end of the last block; any thread. */
    PlayedPosition published() const noexcept;

private:
    /** The tempo and bar length the last stretch played at, worked out once for the blocks that
        follow at the same ones. */
    struct Meter
    {
        double hostBpm = -1.0, sampleRate = 0.0;
        int numerator = 0, denominator = 0;
        double bpm = 120.0, samplesPerQuarter = 1.0, quartersPerBar = 4.0;
    };

    Meter meter;
    PlayedStretch stretches[PlayedEventQueue::maxStretchesPerRecord];
    int numStretches = 0;
    double blockQuarters = 0.0, blockBars = 0.0;
    PlayedPosition position;                   // at the block's start; the audio thread's own copy

    // A sequence lock: odd while the audio thread writes the fields.
    std::atomic<std::uint32_t> sequence { 0 };
    std::atomic<double> sharedQuarters { 0.0 }, sharedBars { 0.0 }, sharedBpm { 120.0 }, sharedQuartersPerBar { 4.0 };
};

/** What the audio thread keeps of the messages the sequencer itself sends. A block's messages
    are set aside as they are sent, a copy each, and queued at its end with its stretches: the
    message thread places them in played time. */
class PlayedRecorder
{
public:
    explicit PlayedRecorder (int queueCapacity) : queue (queueCapacity) {}

    PlayedClock clock;
    PlayedEventQueue queue;

    /** Audio thread, around a block's messages. */
    void beginBlock() noexcept                  { clock.beginBlock(); }
    void endBlock() noexcept;

    /** Audio thread: a message sent at a sample of the current block. */
    void record (juce::uint8 status, juce::uint8 data1, juce::uint8 data2, int sample) noexcept
    {
        if (numSetAside == maxSetAside)
            queueSetAside();

        auto& message = setAside[numSetAside++];
        message.sample = sample;
        message.bytes[0] = status;
        message.bytes[1] = data1;
        message.bytes[2] = data2;
    }

private:
    void queueSetAside() noexcept;

    // A block that sends more is queued in parts; a message's place in played time does not
    // depend on when it is queued, as every stretch up to its sample is marked before it is sent.
    static constexpr int maxSetAside = 512;

    SentMessage setAside[maxSetAside];
    int numSetAside = 0;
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

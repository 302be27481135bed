#pragma once

#include "MidiFileWriter.h"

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

/** A preallocated single-producer single-consumer queue of played events: the audio thread
    pushes without allocating or waiting, the message thread pops. A push into a full queue drops
    the event and counts it. */
class PlayedEventQueue
{
public:
    /** Room for `capacity` events, rounded up to a power of two. */
    explicit PlayedEventQueue (int capacity);

    /** Producer. False, with the loss counted, when the queue is full. */
    bool push (const PlayedEvent& event) noexcept;

    /** Consumer. False when the queue is empty. */
    bool pop (PlayedEvent& event) noexcept;

    /** The events dropped so far; any thread. */
    std::uint64_t dropped() const noexcept      { return droppedCount.load (std::memory_order_acquire); }

private:
    std::vector<PlayedEvent> slots;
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

    /** Samples [from, to) of the block play at a tempo and bar length. Stretches come in the
        order of the block. */
    void markPlayed (int from, int to, double samplesPerQuarter, double bpm, double quartersPerBar) noexcept;

    /** The quarter notes played before a sample of the block. */
    double quarterAt (int sample) const noexcept;

    /** The tempo in force: the block's, or the last played block's. */
    double bpm() const noexcept                 { return position.bpm; }

    /** Adds the block's played stretches to the total and publishes it. */
    void endBlock() noexcept;

    /** Where played time stood at the end of the last block; any thread. */
    PlayedPosition published() const noexcept;

private:
    struct Stretch
    {
        int from = 0, to = 0;
        double samplesPerQuarter = 1.0;
        double quartersBefore = 0.0;   // played in the block before the stretch
    };

    // A block played in more stretches than this (a storm of keys in one block) places the
    // later ones' messages at the end of its played time; the total stays exact.
    static constexpr int maxStretches = 128;

    Stretch stretches[maxStretches];
    int numStretches = 0;
    double blockQuarters = 0.0, blockBars = 0.0;
    PlayedPosition position;                   // at the block's start; the audio thread's own copy

    // A sequence lock: odd while the audio thread writes the fields.
    std::atomic<std::uint32_t> sequence { 0 };
    std::atomic<double> sharedQuarters { 0.0 }, sharedBars { 0.0 }, sharedBpm { 120.0 }, sharedQuartersPerBar { 4.0 };
};

/** What the audio thread keeps of the messages the sequencer itself sends: each one goes into
    the queue at its place in played time. */
class PlayedRecorder
{
public:
    explicit PlayedRecorder (int queueCapacity) : queue (queueCapacity) {}

    PlayedClock clock;
    PlayedEventQueue queue;

    /** Audio thread: a message sent at a sample of the current block. */
    void record (const juce::uint8 (&bytes)[3], int sample) noexcept
    {
        PlayedEvent event;
        event.quarter = clock.quarterAt (sample);
        event.bpm = (float) clock.bpm();
        event.bytes[0] = bytes[0];
        event.bytes[1] = bytes[1];
        event.bytes[2] = bytes[2];
        queue.push (event);
    }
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

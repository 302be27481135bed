/*
 * Records played events together with the played time they fall in, and cuts clips of whole bars
 * from them. The recorder writes a batch straight into a ring queue as header, messages and
 * stretches, then publishes how many quarters and bars have passed. The history drains that queue
 * into a bounded store of the newest events, and a clip counts its bars back from the published
 * position. Gaps between stretches take up no time. Events that found no room are counted and
 * reported as lost.
 */
#include "PlayedRecording.h"
#include "ClockMath.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

namespace quorva
{
namespace
{
    // Played time this close to a bar line has passed it.
    constexpr double barLineTolerance = 1.0e-9;
} // namespace

double quartersPerBarOf (int numerator, int denominator) noexcept
{
    // Signatures out of range count as 4/4, which also keeps the divisor above zero; 6/8 gives 6 *
    // 4 / 8 = 3 quarters.
    if (numerator < 1 || numerator > 64 || denominator < 1 || denominator > 64)
        return 4.0;

    return numerator * 4.0 / denominator;
}

//============================================================================== queue
PlayedBatchTimeline::PlayedBatchTimeline (const PlayedBatchHeader& batch, const PlayedStretch* batchStretches) noexcept
    : header (batch), stretches (batchStretches)
{
    // playedBefore[i] is the played length ahead of stretch i, with the total as one extra entry:
    // stretches 0-100 and 300-400 give 0, 100, 200.
    std::int64_t played = 0;

    for (std::uint32_t i = 0; i < header.numStretches; ++i)
    {
        playedBefore[i] = played;
        played += stretches[i].to - stretches[i].from;
    }

    playedBefore[header.numStretches] = played;
}

double PlayedBatchTimeline::quarterAt (std::int32_t sample) const noexcept
{
    const auto* end = stretches + header.numStretches;
    // Needs the stretches in ascending order. With 0-100 and 300-400, sample 350 has 100 + 50
    // played; sample 200, in the gap, stays at 100; from 400 on it is the total, 200.
    const auto* stretch = std::upper_bound (stretches, end, sample,
                                            [] (std::int32_t s, const PlayedStretch& candidate) { return s < candidate.to; });
    const auto index = (size_t) (stretch - stretches);
    const auto played = playedBefore[index] + (stretch != end ? std::max (0, sample - stretch->from) : 0);
    return header.quartersAtStart + (double) played / header.samplesPerQuarter;
}

PlayedEventQueue::PlayedEventQueue (int capacity)
{
    std::uint32_t size = 1;

    while (size < 2 * std::max ((std::uint32_t) std::max (capacity, 1), reservedWords))
        size <<= 1;

    words.resize (size);
    mask = size - 1;
}

std::uint32_t PlayedEventQueue::messageRoomEnd (std::uint32_t at) const noexcept
{
    // Messages stop short of the reserved words so that the batch's stretches still fit behind
    // them. Indices wrap at 32 bits, hence the signed difference instead of a plain comparison.
    const auto end = readIndex.load (std::memory_order_acquire) + (std::uint32_t) words.size() - reservedWords;
    return (std::int32_t) (end - at) > 0 ? end : at;
}

// Records are a few words each: copied a word at a time, through the ring's end and on at its start.
std::uint32_t PlayedEventQueue::copyIn (const void* source, size_t bytes, std::uint32_t at) noexcept
{
    for (size_t done = 0; done < bytes; done += sizeof (Word))
        std::memcpy (&wordAt (at++), static_cast<const juce::uint8*> (source) + done, sizeof (Word));

    return at;
}

std::uint32_t PlayedEventQueue::copyOut (void* destination, size_t bytes, std::uint32_t at) const noexcept
{
    for (size_t done = 0; done < bytes; done += sizeof (Word))
        std::memcpy (static_cast<juce::uint8*> (destination) + done, &words[at++ & mask], sizeof (Word));

    return at;
}

//============================================================================== recorder
PlayedRecorder::PlayedRecorder (int queueCapacity)
    : queue (queueCapacity)
{
    beginBatch();
}

bool PlayedRecorder::beginMeter (double hostBpm, double sampleRate, int numerator, int denominator) noexcept
{
    const double bpm = usableTempo (hostBpm);
    const double samplesPerQuarter = samplesPerQuarterAt (sampleRate, bpm);

    if (! (samplesPerQuarter > 0.0))
        return false;

    // The old batch closes first, because its samples turn into quarters and bars at the old tempo
    // and meter; beginBatch then measures to the bar line by the new ones.
    queueBatch();
    meter = { hostBpm, sampleRate, numerator, denominator, bpm, samplesPerQuarter, quartersPerBarOf (numerator, denominator) };
    publish();
    beginBatch();
    return true;
}

void PlayedRecorder::markStretch (int from, int to, double hostBpm, double sampleRate, int numerator, int denominator) noexcept
{
    if (! meter.isFor (hostBpm, sampleRate, numerator, denominator) && ! beginMeter (hostBpm, sampleRate, numerator, denominator))
        return;

    // After a gap, the stretch before it is done.
    if (blockStart + from != openTo)
    {
        if (openTo >= 0 && numStretches == (int) std::size (stretches))
            flush();   // a storm of keys: the stretches so far go out with the blocks before this one
        else if (openTo >= 0)
            stretches[numStretches++] = { openFrom, openTo };

        openFrom = blockStart + from;
    }

    playOn (from, to);
}

std::uint32_t PlayedRecorder::nextIndex() const noexcept
{
    return runIndex + (std::uint32_t) ((size_t) (next - runStart) / sizeof (PlayedEventQueue::Word));
}

void PlayedRecorder::moveTo (std::uint32_t index) noexcept
{
    runIndex = index;
    runStart = next = reinterpret_cast<juce::uint8*> (&queue.wordAt (index));
    // A run ends at the ring's end or at the end of the message room, whichever comes first, so
    // that messages can be written through a plain pointer without wrapping.
    roomEnd = next + sizeof (PlayedEventQueue::Word) * std::min (queue.messageRoomEnd (index) - index, queue.wordsToRingEnd (index));
}

bool PlayedRecorder::makeRoom() noexcept
{
    // A used-up run may only mean the ring's end or an outdated read index, so it is set up afresh
    // before the event counts as dropped.
    moveTo (nextIndex());

    if (next != roomEnd)
        return true;

    ++droppedInBatch;
    return false;
}

void PlayedRecorder::queueBatch() noexcept
{
    const auto end = nextIndex();
    // A message takes one word. A batch without messages is not published, though its played time
    // still counts below.
    const auto numMessages = end - batchStart - PlayedEventQueue::headerWords;

    if (numMessages > 0)
    {
        // Every message was written where the stretches still fit after it.
        const PlayedStretch open { openFrom, openTo };
        PlayedBatchHeader header;
        header.numMessages = numMessages;
        header.numStretches = (std::uint32_t) numStretches + (openTo >= 0 ? 1 : 0);
        header.quartersAtStart = quartersAtBatchStart;
        header.samplesPerQuarter = meter.samplesPerQuarter;
        header.bpm = meter.bpm;
        // The header fills the gap left at the batch's front, since its counts are known only now;
        // publishUpTo comes after all the copying.
        queue.copyIn (&header, sizeof (header), batchStart);
        const auto closed = queue.copyIn (stretches, (size_t) numStretches * sizeof (PlayedStretch), end);
        queue.publishUpTo (openTo >= 0 ? queue.copyIn (&open, sizeof (open), closed) : closed);
    }

    if (droppedInBatch > 0)
        queue.countDropped (std::exchange (droppedInBatch, 0));

    if (playedInBatch > 0)
    {
        // 48000 samples at 24000 a quarter add 2 quarters, half a bar in 4/4. Bars have their own
        // sum because a meter change alters the ratio.
        const double quarters = (double) playedInBatch / meter.samplesPerQuarter;
        quartersAtBatchStart += quarters;
        barsAtBatchStart += quarters / meter.quartersPerBar;
    }
}

void PlayedRecorder::publish() noexcept
{
    const auto before = sequence.load (std::memory_order_relaxed);
    // The number is odd while the values change and even once they agree. Raising it by a plain
    // load and store relies on there being a single writer.
    sequence.store (before + 1, std::memory_order_relaxed);
    std::atomic_thread_fence (std::memory_order_release);
    sharedQuarters.store (quartersAtBatchStart, std::memory_order_relaxed);
    sharedBars.store (barsAtBatchStart, std::memory_order_relaxed);
    sharedBpm.store (meter.bpm, std::memory_order_relaxed);
    sharedQuartersPerBar.store (meter.quartersPerBar, std::memory_order_relaxed);
    sequence.store (before + 2, std::memory_order_release);
}

void PlayedRecorder::beginBatch() noexcept
{
    batchStart = queue.writePosition();
    moveTo (batchStart + PlayedEventQueue::headerWords);
    blockStart = 0;
    numStretches = 0;
    openTo = -1;
    playedInBatch = 0;

    // The batch ends at the next bar line, or a sample before it: a clip taken then ends there.
    const double nextBarLine = std::floor (barsAtBatchStart + barLineTolerance) + 1.0;
    const double samplesToBarLine = (nextBarLine - barLineTolerance - barsAtBatchStart) * meter.quartersPerBar * meter.samplesPerQuarter;
    // From bar 0 in 4/4 at 24000 samples a quarter, the distance is just under 96000 and the limit
    // 95999 - 1 = 95998. A line at most two samples away, a NaN or a huge distance gives 1.
    playedAtBarLine = samplesToBarLine > 2.0 && samplesToBarLine < 1.0e15 ? (std::int64_t) samplesToBarLine - 1 : 1;
}

void PlayedRecorder::flush() noexcept
{
    // The order matters: queueBatch advances the totals that publish shares and beginBatch
    // measures from, and the events are queued before the position that covers them is published.
    queueBatch();
    publish();
    beginBatch();
}

PlayedPosition PlayedRecorder::published() const noexcept
{
    for (;;)
    {
        const auto before = sequence.load (std::memory_order_acquire);
        PlayedPosition read;
        read.quarters = sharedQuarters.load (std::memory_order_relaxed);
        read.bars = sharedBars.load (std::memory_order_relaxed);
        read.bpm = sharedBpm.load (std::memory_order_relaxed);
        read.quartersPerBar = sharedQuartersPerBar.load (std::memory_order_relaxed);
        std::atomic_thread_fence (std::memory_order_acquire);

        // Reads again when a write was under way (odd) or came in between, so that the four values
        // belong to one publish.
        if ((before & 1) == 0 && sequence.load (std::memory_order_relaxed) == before)
            return read;
    }
}

//============================================================================== history
PlayedHistory::PlayedHistory (int capacity)
    : events ((size_t) std::max (capacity, 1))
{
}

void PlayedHistory::append (const PlayedEvent& event) noexcept
{
    const int capacity = (int) events.size();

    if (count < capacity)
    {
        events[(size_t) ((first + count) % capacity)] = event;
        ++count;
        return;
    }

    pushedOut = true;
    // Events can arrive out of time order, so the newest quarter let go of is a maximum, not
    // simply the last one overwritten.
    lastPushedOut = std::max (lastPushedOut, events[(size_t) first].quarter);
    events[(size_t) first] = event;
    first = (first + 1) % capacity;
}

void PlayedHistory::drain (PlayedEventQueue& queue, const PlayedPosition& position)
{
    const auto before = now;
    now = position;

    queue.popEach ([this] (const PlayedEvent& event) { append (event); });

    const auto dropped = queue.dropped();

    if (dropped == droppedBefore)
        return;

    // The losses happened since the last drain, in the played time between the two.
    losses.push_back ({ before.quarters, now.quarters, dropped - droppedBefore });
    droppedBefore = dropped;

    if (losses.size() > events.size())
        losses.erase (losses.begin());
}

AsPlayedClip PlayedHistory::clip (int bars) const
{
    AsPlayedClip result;
    result.bpm = std::max (now.bpm, slowestMidiFileTempo);

    const double perBar = now.quartersPerBar;
    // Bars are counted back from now at the present meter: at bar 10.5 and quarter 42 in 4/4,
    // quarter 40 is bar 10 and bar 8 is quarter 32.
    const auto barOf = [this, perBar] (double quarter) { return now.bars - (now.quarters - quarter) / perBar; };
    const auto quarterOf = [this, perBar] (double bar) { return now.quarters - (now.bars - bar) * perBar; };

    // Bars from which the history lost nothing: the bar of the newest event it let go of is no
    // longer whole.
    const double endBar = std::floor (now.bars + barLineTolerance);
    const double firstWholeBar = pushedOut ? std::floor (barOf (lastPushedOut) + barLineTolerance) + 1.0
                                           : std::max (0.0, std::ceil (barOf (0.0) - barLineTolerance));
    // At that position with quarter 9 pushed out (bar 2.25), the whole bars run from 3 to 10:
    // asking for 2 starts at 8, asking for 20 or 0 starts at 3.
    const double startBar = bars >= 1 ? std::max (endBar - bars, firstWholeBar) : firstWholeBar;

    if (endBar <= startBar)
        return result;

    const double startQuarter = quarterOf (startBar);
    const double endQuarter = quarterOf (endBar);
    const auto tickOf = [startQuarter] (double quarter) { return (juce::int64) std::llround ((quarter - startQuarter) * ticksPerQuarterNote); };

    result.bars = (int) (endBar - startBar);
    result.endTick = tickOf (endQuarter);

    std::vector<const PlayedEvent*> inClip;

    for (int i = 0; i < count; ++i)
    {
        const auto tick = tickOf (at (i).quarter);

        // An event on the closing bar line belongs to the next bar, so the end is exclusive.
        if (tick >= 0 && tick < result.endTick)
            inClip.push_back (&at (i));
    }

    // A block's glide bends were recorded after the notes that follow them.
    std::stable_sort (inClip.begin(), inClip.end(), [] (const PlayedEvent* a, const PlayedEvent* b) { return a->quarter < b->quarter; });

    bool sounding[16][128] {};

    for (const auto* event : inClip)
    {
        const juce::MidiMessage message (event->bytes[0], event->bytes[1], event->bytes[2]);
        const int channel = event->bytes[0] & 0x0f;
        const int note = event->bytes[1] & 0x7f;

        if (message.isNoteOn())
            sounding[channel][note] = true;
        else if (message.isNoteOff() && ! std::exchange (sounding[channel][note], false))
            continue;   // its note began before the clip

        result.messages.push_back ({ tickOf (event->quarter), message });
    }

    // Notes still on at the last bar line end there. Appending keeps the time order, since the
    // messages before them lie ahead of endTick.
    for (int channel = 0; channel < 16; ++channel)
        for (int note = 0; note < 128; ++note)
            if (sounding[channel][note])
                result.messages.push_back ({ result.endTick, juce::MidiMessage::noteOff (channel + 1, note) });

    // A loss is known only by the span between two drains, so an overlap counts in full: 38 to 41
    // counts for a clip of 32 to 40.
    for (const auto& loss : losses)
        if (loss.toQuarter > startQuarter && loss.fromQuarter < endQuarter)
            result.lostEvents += loss.count;

    return result;
}

juce::MemoryBlock AsPlayedClip::midiFileBytes() const
{
    if (lostEvents == 0)
        return midiFileBytesAtTicks (messages, bpm, endTick);

    // The notice goes in front at tick 0, in a copy, so the clip's own messages stay as they were.
    auto withLoss = messages;
    withLoss.insert (withLoss.begin(), { 0, juce::MidiMessage::textMetaEvent (1, playedRecording::lossText (lostEvents)) });
    return midiFileBytesAtTicks (withLoss, bpm, endTick);
}

juce::String playedRecording::lossText (std::uint64_t lostEvents)
{
    return juce::String ((juce::int64) lostEvents) + (lostEvents == 1 ? " event" : " events")
         + " played in these bars could not be recorded and are missing";
}
} // namespace quorva

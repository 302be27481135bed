#include "PlayedRecording.h"
#include "ClockMath.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace quorva
{
double quartersPerBarOf (int numerator, int denominator) noexcept
{
    if (numerator < 1 || numerator > 64 || denominator < 1 || denominator > 64)
        return 4.0;

    return numerator * 4.0 / denominator;
}

//============================================================================== queue
double quarterInBlock (const PlayedBlockHeader& block, const PlayedStretch* stretches, int sample) noexcept
{
    for (std::uint32_t i = 0; i < block.numStretches; ++i)
    {
        const auto& stretch = stretches[i];

        if (sample <= stretch.from)
            return block.quartersAtStart + stretch.quartersBefore;

        if (sample < stretch.to)
            return block.quartersAtStart + stretch.quartersBefore + (sample - stretch.from) / stretch.samplesPerQuarter;
    }

    return block.quartersAtStart + block.quartersInBlock;
}

PlayedEventQueue::PlayedEventQueue (int capacity)
{
    std::uint32_t size = 1;

    while (size < 2 * (std::uint32_t) std::max (capacity, 1))
        size <<= 1;

    words.resize (size);
    mask = size - 1;
}

template <typename CopyRun>
std::uint32_t PlayedEventQueue::forEachRun (size_t bytes, std::uint32_t at, CopyRun&& copyRun) const noexcept
{
    // The words from `at` on, in at most two runs: up to the ring's end, then from its start.
    for (size_t done = 0; done < bytes;)
    {
        const auto index = at & mask;
        const auto run = std::min ((size_t) (words.size() - index) * sizeof (Word), bytes - done);
        copyRun (index, done, run);
        done += run;
        at += wordsOf (run);
    }

    return at;
}

std::uint32_t PlayedEventQueue::copyIn (const void* source, size_t bytes, std::uint32_t at) noexcept
{
    return forEachRun (bytes, at, [this, source] (std::uint32_t index, size_t offset, size_t run)
    {
        std::memcpy (words.data() + index, static_cast<const juce::uint8*> (source) + offset, run);
    });
}

std::uint32_t PlayedEventQueue::copyOut (void* destination, size_t bytes, std::uint32_t at) const noexcept
{
    return forEachRun (bytes, at, [this, destination] (std::uint32_t index, size_t offset, size_t run)
    {
        std::memcpy (static_cast<juce::uint8*> (destination) + offset, words.data() + index, run);
    });
}

bool PlayedEventQueue::push (const PlayedBlockHeader& header, const PlayedStretch* stretches, const SentMessage* messages) noexcept
{
    const auto stretchBytes = header.numStretches * sizeof (PlayedStretch);
    const auto messageBytes = header.numMessages * sizeof (SentMessage);
    static_assert (sizeof (PlayedBlockHeader) % sizeof (Word) == 0 && sizeof (PlayedStretch) % sizeof (Word) == 0
                   && sizeof (SentMessage) % sizeof (Word) == 0, "a record's parts are whole words, read back as written");
    const auto needed = wordsOf (sizeof (header)) + wordsOf (stretchBytes) + wordsOf (messageBytes);
    const auto write = writeIndex.load (std::memory_order_relaxed);

    if ((std::uint64_t) (write - readIndex.load (std::memory_order_acquire)) + needed > words.size())
    {
        droppedCount.fetch_add (header.numMessages, std::memory_order_release);
        return false;
    }

    copyIn (messages, messageBytes, copyIn (stretches, stretchBytes, copyIn (&header, sizeof (header), write)));
    writeIndex.store (write + needed, std::memory_order_release);
    return true;
}

//============================================================================== clock
void PlayedClock::markPlayed (int from, int to, double hostBpm, double sampleRate, int numerator, int denominator) noexcept
{
    if (hostBpm != meter.hostBpm || sampleRate != meter.sampleRate || numerator != meter.numerator || denominator != meter.denominator)
    {
        const double bpm = usableTempo (hostBpm);
        meter = { hostBpm, sampleRate, numerator, denominator, bpm, samplesPerQuarterAt (sampleRate, bpm),
                  quartersPerBarOf (numerator, denominator) };
    }

    if (to <= from || ! (meter.samplesPerQuarter > 0.0))
        return;

    if (numStretches < PlayedEventQueue::maxStretchesPerRecord)
        stretches[numStretches++] = { from, to, meter.samplesPerQuarter, blockQuarters };

    const double quarters = (to - from) / meter.samplesPerQuarter;
    blockQuarters += quarters;
    blockBars += quarters / meter.quartersPerBar;
    position.bpm = meter.bpm;
    position.quartersPerBar = meter.quartersPerBar;
}

PlayedBlockHeader PlayedClock::blockSoFar() const noexcept
{
    PlayedBlockHeader header;
    header.numStretches = (std::uint32_t) numStretches;
    header.quartersAtStart = position.quarters;
    header.quartersInBlock = blockQuarters;
    header.bpm = position.bpm;
    return header;
}

void PlayedClock::endBlock() noexcept
{
    position.quarters += blockQuarters;
    position.bars += blockBars;
    blockQuarters = 0.0;
    blockBars = 0.0;

    const auto before = sequence.load (std::memory_order_relaxed);
    sequence.store (before + 1, std::memory_order_relaxed);
    std::atomic_thread_fence (std::memory_order_release);
    sharedQuarters.store (position.quarters, std::memory_order_relaxed);
    sharedBars.store (position.bars, std::memory_order_relaxed);
    sharedBpm.store (position.bpm, std::memory_order_relaxed);
    sharedQuartersPerBar.store (position.quartersPerBar, std::memory_order_relaxed);
    sequence.store (before + 2, std::memory_order_release);
}

PlayedPosition PlayedClock::published() const noexcept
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

        if ((before & 1) == 0 && sequence.load (std::memory_order_relaxed) == before)
            return read;
    }
}

//============================================================================== recorder
void PlayedRecorder::queueSetAside() noexcept
{
    auto header = clock.blockSoFar();
    header.numMessages = (std::uint32_t) numSetAside;
    queue.push (header, clock.stretchesSoFar(), setAside);
    numSetAside = 0;
}

void PlayedRecorder::endBlock() noexcept
{
    if (numSetAside > 0)
        queueSetAside();

    clock.endBlock();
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
    const auto barOf = [this, perBar] (double quarter) { return now.bars - (now.quarters - quarter) / perBar; };
    const auto quarterOf = [this, perBar] (double bar) { return now.quarters - (now.bars - bar) * perBar; };

    // Bars from which the history lost nothing: the bar of the newest event it let go of is no
    // longer whole.
    constexpr double tolerance = 1.0e-9;
    const double endBar = std::floor (now.bars + tolerance);
    const double firstWholeBar = pushedOut ? std::floor (barOf (lastPushedOut) + tolerance) + 1.0 : std::max (0.0, std::ceil (barOf (0.0) - tolerance));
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

    for (int channel = 0; channel < 16; ++channel)
        for (int note = 0; note < 128; ++note)
            if (sounding[channel][note])
                result.messages.push_back ({ result.endTick, juce::MidiMessage::noteOff (channel + 1, note) });

    for (const auto& loss : losses)
        if (loss.toQuarter > startQuarter && loss.fromQuarter < endQuarter)
            result.lostEvents += loss.count;

    return result;
}

juce::MemoryBlock AsPlayedClip::midiFileBytes() const
{
    if (lostEvents == 0)
        return midiFileBytesAtTicks (messages, bpm, endTick);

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

// Feeds arbitrary state blocks to a processor. Bit 0 of the first byte picks the mode: clear
// hands the rest over as a raw block, set wraps the rest as document text the way a host stores
// it, so that mutated documents reach the reader. The other seven bits pick the song position
// the loaded pattern then plays from (pre-roll included).
//
// After every input each model value must be in range, memory texts and playable slots must
// agree, saving, loading the saved block into another processor and saving again must give the
// same bytes, and playing the loaded pattern must leave no note sounding once the transport stops.
//
// Both processors live for the whole run: building one costs far more than reading a document.
// The first starts every input from the default state, loaded the way a host loads any state;
// the second needs no reset, since a saved document states every value it holds.

#include "ModelRanges.h"
#include "state/GlobalFields.h"
#include "support/TestHost.h"
#include "unit/StateBytes.h"

#include <array>
#include <cstdio>
#include <cstdlib>

namespace
{
using namespace quorva;

constexpr int blockSize = 1024;
constexpr int playedSamples = 24 * blockSize;

[[noreturn]] void fail (const juce::String& what)
{
    std::fprintf (stderr, "state fuzzer: %s\n", what.toRawUTF8());
    std::abort();
}

void checkRanges (const StageSequencerAudioProcessor& processor, const char* when)
{
    if (const auto problem = test::findValueOutOfRange (processor.getModel().capture()); problem.isNotEmpty())
        fail (problem + " out of range " + when);
}

struct Instances
{
    test::TestHost host { 48000.0, blockSize };
    StageSequencerAudioProcessor reloaded;
    const juce::MemoryBlock defaultState = test::saveState (host.processor);
    bool holdsDefaultState = true;
};

// Never destroyed: the framework's own statics may be gone by the time the fuzzer exits.
Instances& instances()
{
    static auto* created = new Instances();
    return *created;
}

/** Plays from a song position (in sixteenths, eight of them pre-roll), then stops the transport
    and sets the clock to the host's, which stops the own clock too: every note switched on must be
    switched off by then. */
void playAndStop (test::TestHost& host, int startSixteenth)
{
    host.processor.seedRandom (1);
    host.playHead.playing = true;
    host.playHead.ppq = 0.25 * (startSixteenth - 8);
    host.playHead.bpm = 240.0;

    auto events = host.play (playedSamples);
    host.playHead.playing = false;
    host.processor.setGlobalValue (GlobalValueType::clock, clockHost);

    for (auto& e : host.processBlock (blockSize))
        events.push_back (e);

    std::array<bool, 128> sounding {};

    for (const auto& e : events)
    {
        if (e.isNoteOn())
            sounding[(size_t) e.note()] = true;
        else if (e.isNoteOff())
            sounding[(size_t) e.note()] = false;
    }

    for (size_t note = 0; note < sounding.size(); ++note)
        if (sounding[note])
            fail ("note " + juce::String ((int) note) + " still sounds after the transport stopped");
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    if (size == 0 || size > (1 << 20))
        return 0;

    const auto block = (data[0] & 1) != 0 ? test::wrapBytes (data + 1, size - 1)
                                          : juce::MemoryBlock (data + 1, size - 1);

    // Attribute names an input makes up stay in the framework's identifier pool; dropping them
    // after each input keeps its allocations balanced, so that the fuzzer's leak check (which
    // runs an input again whenever it keeps memory) runs for real leaks only.
    const struct PoolCleaner
    {
        ~PoolCleaner()    { juce::StringPool::getGlobalPool().garbageCollect(); }
    } poolCleaner;

    auto& [host, reloaded, defaultState, holdsDefaultState] = instances();
    auto& processor = host.processor;

    // Loading the default state puts back every value a state document holds. A block the
    // processor refuses changes nothing (not even the revision), so the default state stays.
    if (! holdsDefaultState)
        test::loadState (processor, defaultState);

    const auto revision = processor.getModelRevision();
    test::loadState (processor, block);
    holdsDefaultState = processor.getModelRevision() == revision;

    if (holdsDefaultState)
        return 0;

    checkRanges (processor, "after loading");

    for (int slot = 0; slot < numMemorySlots; ++slot)
    {
        const bool playable = (processor.getMemoryMask() >> slot) & 1;

        if (playable != processor.hasMemory (slot))
            fail ("memory text and playable mask disagree on slot " + juce::String (slot));

        if (playable && ! processor.tryLoadMemory (slot))
            fail ("playable slot " + juce::String (slot) + " does not load");

        checkRanges (processor, "after loading a memory");
    }

    const auto saved = test::saveState (processor);
    test::loadState (reloaded, saved);

    if (test::saveState (reloaded) != saved)
        fail ("a saved state does not load back to the same bytes");

    playAndStop (host, data[0] >> 1);
    checkRanges (processor, "after playing");

    return 0;
}

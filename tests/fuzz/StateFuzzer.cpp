// Feeds arbitrary state blocks to a processor. The first byte picks the mode: even bytes hand
// the rest over as a raw block, odd bytes wrap the rest as document text the way a host stores
// it, so that mutated documents reach the reader. After every input each model value must be in
// range, memory texts and playable slots must agree, and saving, loading the saved block into
// another processor and saving again must give the same bytes.
//
// Both processors live for the whole run and start every input from the default state, loaded
// the way a host loads any state: building a processor costs far more than reading a document.

#include "ModelRanges.h"
#include "unit/StateBytes.h"

#include <cstdio>
#include <cstdlib>

namespace
{
using namespace quorva;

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

struct Processors
{
    StageSequencerAudioProcessor loaded, reloaded;
    const juce::MemoryBlock defaultState = test::saveState (loaded);
};

// Never destroyed: the framework's own statics may be gone by the time the fuzzer exits.
Processors& processors()
{
    static auto* instance = new Processors();
    return *instance;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    if (size == 0 || size > (1 << 20))
        return 0;

    const auto block = (data[0] & 1) != 0 ? test::wrapBytes (data + 1, size - 1)
                                          : juce::MemoryBlock (data + 1, size - 1);

    // Loading the default state puts back every value a state document holds.
    auto& [processor, reloaded, defaultState] = processors();
    test::loadState (processor, defaultState);
    test::loadState (reloaded, defaultState);

    test::loadState (processor, block);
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

    return 0;
}

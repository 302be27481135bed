// Feeds arbitrary state blocks to a fresh processor. The first byte picks the mode: even bytes
// hand the rest over as a raw block, odd bytes wrap the rest as document text the way a host
// stores it, so that mutated documents reach the reader. After every input each model value
// must be in range, memory texts and playable slots must agree, and saving, loading the saved
// block into another processor and saving again must give the same bytes.

#include "ModelRanges.h"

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

juce::MemoryBlock wrapAsDocument (const uint8_t* text, size_t size)
{
    juce::MemoryOutputStream out;
    out.writeInt (0x21324356);
    out.writeInt ((int) size + 1);
    out.write (text, size);
    out.writeByte (0);
    return out.getMemoryBlock();
}

juce::MemoryBlock save (StageSequencerAudioProcessor& processor)
{
    juce::MemoryBlock block;
    processor.getStateInformation (block);
    return block;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    if (size == 0 || size > (1 << 20))
        return 0;

    const auto block = (data[0] & 1) != 0 ? wrapAsDocument (data + 1, size - 1)
                                          : juce::MemoryBlock (data + 1, size - 1);

    StageSequencerAudioProcessor processor;
    processor.setStateInformation (block.getData(), (int) block.getSize());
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

    const auto saved = save (processor);
    StageSequencerAudioProcessor reloaded;
    reloaded.setStateInformation (saved.getData(), (int) saved.getSize());

    if (save (reloaded) != saved)
        fail ("a saved state does not load back to the same bytes");

    return 0;
}

#pragma once

#include "processor/StageSequencerAudioProcessor.h"

namespace quorva::test
{
/** The processor's state block. */
inline juce::MemoryBlock saveState (StageSequencerAudioProcessor& processor)
{
    juce::MemoryBlock block;
    processor.getStateInformation (block);
    return block;
}

/** The state block a preset file holds. */
inline juce::MemoryBlock savePresetState (StageSequencerAudioProcessor& processor)
{
    juce::MemoryBlock block;
    processor.getPresetState (block);
    return block;
}

/** The document inside the processor's state block. */
inline std::unique_ptr<juce::XmlElement> savedDocument (StageSequencerAudioProcessor& processor)
{
    const auto block = saveState (processor);
    return juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());
}

/** Wraps any bytes the way a host stores a state text: magic number, length, bytes, a zero byte. */
inline juce::MemoryBlock wrapBytes (const void* bytes, size_t size)
{
    juce::MemoryOutputStream out;
    out.writeInt (0x21324356);
    out.writeInt ((int) size + 1);
    out.write (bytes, size);
    out.writeByte (0);
    return out.getMemoryBlock();
}

inline juce::MemoryBlock wrapText (const juce::String& text)
{
    return wrapBytes (text.toRawUTF8(), text.getNumBytesAsUTF8());
}

inline void loadState (StageSequencerAudioProcessor& processor, const juce::MemoryBlock& block)
{
    processor.setStateInformation (block.getData(), (int) block.getSize());
}

inline void loadText (StageSequencerAudioProcessor& processor, const juce::String& text)
{
    loadState (processor, wrapText (text));
}
} // namespace quorva::test

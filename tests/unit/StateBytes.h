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

/** The document inside the processor's state block. */
inline std::unique_ptr<juce::XmlElement> savedDocument (StageSequencerAudioProcessor& processor)
{
    const auto block = saveState (processor);
    return juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());
}

/** Wraps any text the way a host stores a state: magic number, length, text, a zero byte. */
inline juce::MemoryBlock wrapText (const juce::String& text)
{
    juce::MemoryOutputStream out;
    out.writeInt (0x21324356);
    out.writeInt ((int) text.getNumBytesAsUTF8() + 1);
    out.write (text.toRawUTF8(), text.getNumBytesAsUTF8());
    out.writeByte (0);
    return out.getMemoryBlock();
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

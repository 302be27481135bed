#include "StateFile.h"

#include "HostDocument.h"
#include "state/DocumentReader.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <cstring>

namespace quorva::tools
{
namespace
{
    /** More than any state of the plug-in takes: six full memories and a long preset name come
        to a few tens of kilobytes. */
    constexpr int largestStateFile = 1 << 20;

    /** The plug-in's own documents: its whole state, or one pattern as a memory stores it. */
    bool isPluginDocument (const juce::XmlElement& document)
    {
        return document.hasTagName ("StageSequencerState") || document.hasTagName ("StageSequencerMemory");
    }
} // namespace

bool readStateFile (const juce::File& file, juce::MemoryBlock& pluginState, juce::String& error)
{
    const auto name = file.getFullPathName();
    juce::FileInputStream stream (file);
    juce::MemoryBlock bytes;

    if (file.isDirectory() || ! stream.openedOk())
    {
        error = "cannot read the state file " + name;
        return false;
    }

    // Read with a limit, so that a device or a pipe without end cannot exhaust the memory.
    if (stream.readIntoMemoryBlock (bytes, largestStateFile + 1) > (size_t) largestStateFile)
    {
        error = name + " is larger than 1 MiB, more than any state of the plug-in";
        return false;
    }

    std::unique_ptr<juce::XmlElement> document;

    if (bytes.getSize() >= 4 && juce::ByteOrder::littleEndianInt (bytes.getData()) == stateBlockMagic)
    {
        document = parseStateBlock (bytes.getData(), (int) bytes.getSize());
        juce::MemoryBlock wrapped;

        if (document != nullptr && hosting::extractPluginState (*document, wrapped))
            document = parseStateBlock (wrapped.getData(), (int) wrapped.getSize());
    }
    else
    {
        // A byte-order mark is not part of the text.
        const char byteOrderMark[] { '\xef', '\xbb', '\xbf' };
        const auto skip = bytes.getSize() >= 3 && std::memcmp (bytes.getData(), byteOrderMark, 3) == 0 ? 3 : 0;
        document = parseDocument (juce::String::fromUTF8 (static_cast<const char*> (bytes.getData()) + skip,
                                                          (int) bytes.getSize() - skip));
    }

    if (document == nullptr)
    {
        error = name + " is neither a state block nor an XML document that can be read";
        return false;
    }

    if (! isPluginDocument (*document))
    {
        error = name + " holds no state of the plug-in (its document is <" + document->getTagName() + ">)";
        return false;
    }

    juce::AudioProcessor::copyXmlToBinary (*document, pluginState);
    return true;
}
} // namespace quorva::tools

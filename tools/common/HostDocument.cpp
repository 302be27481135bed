/*
 * Unpacks the plug-in's bytes from the host's XML state and packs them again. Unpacking parses the
 * binary block, decodes the component element's text and trims the wrapper's tail. Packing adds no
 * tail, which unpacking accepts, as data without the marker is kept whole.
 */
#include "HostDocument.h"

#include "state/DocumentReader.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <cstring>

namespace quorva::hosting
{
namespace
{
    const char* const hostStateTag = "VST3PluginState";
    const char* const componentStateTag = "IComponent";
    const char* const privateDataMarker = "JUCEPrivateData";

    /** Size of the plug-in's own bytes in the component state: the wrapper appends 8 zero bytes,
        its private data, the private data's size (int64) and a marker. */
    size_t pluginBytesInComponentState (const juce::MemoryBlock& component)
    {
        const auto markerSize = std::strlen (privateDataMarker);
        const auto size = component.getSize();

        // The length test must come first, since the marker is then read back from the end.
        if (size < markerSize + 2 * sizeof (juce::int64)
            || std::memcmp (component.begin() + size - markerSize, privateDataMarker, markerSize) != 0)
            return size;

        const auto privateSize = (juce::uint64) juce::ByteOrder::littleEndianInt64 (component.begin() + size - markerSize - sizeof (juce::int64));
        const auto tailSize = markerSize + 2 * sizeof (juce::int64);

        // A negative stored size becomes huge as unsigned and also ends here, so the subtraction
        // below cannot wrap.
        if (privateSize > size - tailSize)
            return size;

        // With 100 plug-in bytes and 20 private ones the component has 151: the tail takes 15 + 16
        // = 31, and 151 - 31 - 20 gives 100.
        return size - tailSize - (size_t) privateSize;
    }
} // namespace

bool extractPluginState (const juce::MemoryBlock& hostState, juce::MemoryBlock& pluginState)
{
    const auto document = parseStateBlock (hostState.getData(), (int) hostState.getSize());
    return document != nullptr && extractPluginState (*document, pluginState);
}

bool extractPluginState (const juce::XmlElement& hostDocument, juce::MemoryBlock& pluginState)
{
    if (! hostDocument.hasTagName (hostStateTag))
        return false;

    const auto* componentElement = hostDocument.getChildByName (componentStateTag);
    juce::MemoryBlock component;

    // This is JUCE's own text form, a byte count and a dot before the data, so standard Base64
    // does not decode here.
    if (componentElement == nullptr || ! component.fromBase64Encoding (componentElement->getAllSubText()))
        return false;

    pluginState.replaceAll (component.getData(), pluginBytesInComponentState (component));
    return true;
}

juce::MemoryBlock wrapPluginState (const juce::MemoryBlock& pluginState)
{
    juce::XmlElement document (hostStateTag);
    document.createNewChildElement (componentStateTag)->addTextElement (pluginState.toBase64Encoding());

    juce::MemoryBlock hostState;
    juce::AudioProcessor::copyXmlToBinary (document, hostState);
    return hostState;
}
} // namespace quorva::hosting

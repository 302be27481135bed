#pragma once

#include <juce_core/juce_core.h>

namespace quorva
{
/** First four bytes (little-endian) of a state block as copyXmlToBinary writes it. */
constexpr juce::uint32 stateBlockMagic = 0x21324356;

/** False for texts that JUCE's XML parser must not see: it reads past the end of invalid
    UTF-8, loops forever on a processing instruction followed by text inside an element, and
    expands entities from a DOCTYPE without limit. The plug-in's own documents contain none. */
bool isSafeToParse (const char* utf8) noexcept;

/** The root element of a document text, or null when the text is unsafe or does not parse. */
std::unique_ptr<juce::XmlElement> parseDocument (const juce::String& text);

/** Unwraps a state block (magic number, length, text, as copyXmlToBinary writes it) and parses
    its text; null when the block is 8 bytes or shorter, the magic number differs, the stored
    length is not positive or the text does not parse. */
std::unique_ptr<juce::XmlElement> parseStateBlock (const void* data, int size);
} // namespace quorva

#pragma once

#include <juce_core/juce_core.h>

namespace quorva
{
/** First four bytes (little-endian) of a state block as copyXmlToBinary writes it. */
constexpr juce::uint32 stateBlockMagic = 0x21324356;

/** The deepest element nesting a readable document may have. The plug-in's own documents are
    three deep (state, current pattern, stage); the bound keeps every walk over a read tree short. */
constexpr int documentDepthLimit = 16;

/** The largest document text, in bytes, that is read at all: many times the largest state the
    plug-in writes (six memories and every value). */
constexpr int documentSizeLimit = 1 << 20;

/** The most attributes one element may carry; the plug-in's elements carry at most fifteen. */
constexpr int documentAttributeLimit = 256;

/** The root element of a document text, or null unless the text is well-formed UTF-8 XML within
    the limits above, with no document type declaration. Documents come from outside (hosts,
    files), so the reader is a parser made for untrusted input: it never recurses, expands no
    entities and takes time in proportion to the text. Text content is kept as the framework's
    own reader keeps it: line breaks become "\n", runs of whitespace alone are dropped. */
std::unique_ptr<juce::XmlElement> parseDocument (const juce::String& text);

/** Unwraps a state block (magic number, length, text, as copyXmlToBinary writes it) and parses
    its text, up to the first zero byte; null when the block is 8 bytes or shorter, the magic
    number differs, the stored length is not positive or the text does not parse. */
std::unique_ptr<juce::XmlElement> parseStateBlock (const void* data, int size);
} // namespace quorva

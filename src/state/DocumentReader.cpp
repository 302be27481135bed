/*
 * Turns XML text, either alone or wrapped in a state block, into a juce::XmlElement tree. Both
 * entry points end in parseUtf8, which checks the size, creates an expat parser and attaches a
 * TreeBuilder to it. The builder's static callbacks gather text and keep the open elements on a
 * stack until their end tags arrive. A root is handed out only when expat reports success and no
 * callback has failed; otherwise the caller gets null.
 */
#include "DocumentReader.h"

#include <expat.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace quorva
{
namespace
{
    /** Builds an element tree from the events of an expat parser. Elements still open are held
        apart from their parents and attached when they close, so a child is added in constant
        time however many siblings it has. */
    class TreeBuilder
    {
    public:
        explicit TreeBuilder (XML_Parser p) : parser (p)
        {
            // The parser keeps this address and passes it to every callback, so the builder must
            // stay in place until parsing ends.
            XML_SetUserData (parser, this);
            XML_SetElementHandler (parser, startElement, endElement);
            XML_SetCharacterDataHandler (parser, characters);
            XML_SetCdataSectionHandler (parser, startCdata, endCdata);
            XML_SetStartDoctypeDeclHandler (parser, refuseDoctype);
            open.reserve (documentDepthLimit);
        }

        std::unique_ptr<juce::XmlElement> takeRoot() { return failed ? nullptr : std::move (root); }

    private:
        struct OpenElement
        {
            std::unique_ptr<juce::XmlElement> element;
            std::vector<std::unique_ptr<juce::XmlElement>> children;
        };

        XML_Parser parser;
        std::vector<OpenElement> open;
        std::unique_ptr<juce::XmlElement> root;
        std::string text;
        bool insideCdata = false;
        bool failed = false;

        static TreeBuilder& from (void* userData) { return *static_cast<TreeBuilder*> (userData); }

        void fail()
        {
            // Expat may still deliver a few callbacks after it is stopped, so the handlers that
            // build the tree check this flag first.
            failed = true;
            XML_StopParser (parser, XML_FALSE);
        }

        /** Character data since the last tag becomes one text element; whitespace alone counts
            only inside a CDATA section. */
        void flushText()
        {
            // Empty text passes inside a CDATA section, so an empty section still becomes a text
            // element.
            if (open.empty() || (text.empty() && ! insideCdata))
                return;

            const auto content = juce::String::fromUTF8 (text.data(), (int) text.size());
            text.clear();

            if (insideCdata || content.containsNonWhitespaceChars())
                open.back().children.emplace_back (juce::XmlElement::createTextElement (content));
        }

        static void XMLCALL startElement (void* userData, const XML_Char* name, const XML_Char** attributes)
        {
            auto& builder = from (userData);

            if (builder.failed)
                return;

            // Checked before the push, so the stack holds at most 16 elements and the 17th nested
            // one fails the document.
            if ((int) builder.open.size() >= documentDepthLimit)
                return builder.fail();

            // Text ahead of this tag belongs to the parent, which is still on top of the stack.
            builder.flushText();
            auto element = std::make_unique<juce::XmlElement> (juce::String::fromUTF8 (name));

            // Expat passes names and values alternately, ended by a null. The attribute's index is
            // therefore i / 2, and the 257th (i = 512) fails.
            for (int i = 0; attributes[i] != nullptr; i += 2)
            {
                if (i / 2 >= documentAttributeLimit)
                    return builder.fail();

                element->setAttribute (juce::Identifier (juce::String::fromUTF8 (attributes[i])),
                                       juce::String::fromUTF8 (attributes[i + 1]));
            }

            builder.open.push_back ({ std::move (element), {} });
        }

        static void XMLCALL endElement (void* userData, const XML_Char*)
        {
            auto& builder = from (userData);

            if (builder.failed)
                return;

            // Trailing text must be flushed before the pop, while its own element is still on top.
            builder.flushText();
            auto closed = std::move (builder.open.back());
            builder.open.pop_back();

            // Prepending from last to first keeps the document order: C, B, A put at the front one
            // by one read A, B, C. Each release passes ownership to the element.
            std::for_each (closed.children.rbegin(), closed.children.rend(),
                           [&] (auto& child) { closed.element->prependChildElement (child.release()); });

            if (builder.open.empty())
                builder.root = std::move (closed.element);
            else
                builder.open.back().children.push_back (std::move (closed.element));
        }

        static void XMLCALL characters (void* userData, const XML_Char* data, int length)
        {
            auto& builder = from (userData);

            // Expat may split one run of text over several calls, even between entities or lines,
            // so the bytes are only joined here and converted in flushText.
            if (! builder.failed)
                builder.text.append (data, (size_t) length);
        }

        static void XMLCALL startCdata (void* userData)
        {
            auto& builder = from (userData);

            if (! builder.failed)
            {
                // Flushed before the flag is set, so whitespace ahead of the section is still
                // dropped.
                builder.flushText();
                builder.insideCdata = true;
            }
        }

        static void XMLCALL endCdata (void* userData)
        {
            auto& builder = from (userData);

            if (! builder.failed)
            {
                // Flushed while the flag is still set, so whitespace inside the section is kept.
                builder.flushText();
                builder.insideCdata = false;
            }
        }

        // A declared entity can expand without bound, and no document of ours declares one.
        static void XMLCALL refuseDoctype (void* userData, const XML_Char*, const XML_Char*, const XML_Char*, int)
        {
            from (userData).fail();
        }
    };

    bool isXmlWhitespace (char c) noexcept
    {
        return c == ' ' || c == '\t' || c == '\r' || c == '\n';
    }

    std::unique_ptr<juce::XmlElement> parseUtf8 (const char* data, size_t size)
    {
        // Whitespace ahead of the XML declaration was always accepted.
        while (size > 0 && isXmlWhitespace (*data))
        {
            ++data;
            --size;
        }

        // The upper bound also keeps the cast to int for XML_Parse in range.
        if (size == 0 || size > (size_t) documentSizeLimit)
            return {};

        // The encoding given here overrides whatever the document's own declaration names.
        const std::unique_ptr<XML_ParserStruct, decltype (&XML_ParserFree)> parser (XML_ParserCreate ("UTF-8"), XML_ParserFree);

        if (parser == nullptr)
            return {};

        TreeBuilder builder (parser.get());

        // XML_TRUE marks this as the final piece, so text that ends before the root closes is an
        // error.
        if (XML_Parse (parser.get(), data, (int) size, XML_TRUE) != XML_STATUS_OK)
            return {};

        return builder.takeRoot();
    }
} // namespace

std::unique_ptr<juce::XmlElement> parseDocument (const juce::String& text)
{
    return parseUtf8 (text.toRawUTF8(), text.getNumBytesAsUTF8());
}

std::unique_ptr<juce::XmlElement> parseStateBlock (const void* data, int size)
{
    // The size is tested before the magic number is read; a block needs at least one byte after
    // its 8 byte header.
    if (data == nullptr || size <= 8 || juce::ByteOrder::littleEndianInt (data) != stateBlockMagic)
        return {};

    // A stored length of 2^31 or more turns negative in the cast and is refused below.
    const auto length = (int) juce::ByteOrder::littleEndianInt (juce::addBytesToPointer (data, 4));

    if (length <= 0)
        return {};

    const auto* text = static_cast<const char*> (data) + 8;
    // The stored length is not relied on beyond the real block: with size 100 and a stored length
    // of 500, 92 bytes are searched and parsed.
    const auto available = (size_t) std::min (size - 8, length);
    const auto* end = static_cast<const char*> (std::memchr (text, 0, available));

    return parseUtf8 (text, end != nullptr ? (size_t) (end - text) : available);
}
} // namespace quorva

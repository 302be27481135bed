#include "DocumentReader.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace quorva
{
bool isSafeToParse (const char* utf8) noexcept
{
    if (! juce::CharPointer_UTF8::isValidString (utf8, (int) std::min<size_t> (std::strlen (utf8), std::numeric_limits<int>::max())))
        return false;

    bool insideRoot = false;

    for (const char* p = std::strchr (utf8, '<'); p != nullptr; p = std::strchr (p + 1, '<'))
    {
        if (std::strncmp (p, "<!--", 4) == 0)
        {
            p = std::strstr (p + 4, "-->");

            if (p == nullptr)
                return true;
        }
        else if (p[1] == '?')
        {
            if (insideRoot)
                return false;
        }
        else if (p[1] == '!')
        {
            if (juce::CharPointer_UTF8 (p + 2).compareIgnoreCaseUpTo (juce::CharPointer_ASCII ("DOCTYPE"), 7) == 0)
                return false;
        }
        else
        {
            insideRoot = true;
        }
    }

    return true;
}

std::unique_ptr<juce::XmlElement> parseDocument (const juce::String& text)
{
    if (! isSafeToParse (text.toRawUTF8()))
        return {};

    return juce::parseXML (text);
}

std::unique_ptr<juce::XmlElement> parseStateBlock (const void* data, int size)
{
    if (data == nullptr || size <= 8 || juce::ByteOrder::littleEndianInt (data) != stateBlockMagic)
        return {};

    const auto length = (int) juce::ByteOrder::littleEndianInt (juce::addBytesToPointer (data, 4));

    if (length <= 0)
        return {};

    return parseDocument (juce::String::fromUTF8 (static_cast<const char*> (data) + 8, std::min (size - 8, length)));
}
} // namespace quorva

#include "PresetOrder.h"

namespace quorva
{
juce::juce_wchar foldedForOrder (juce::juce_wchar c) noexcept
{
    const auto inRange = [c] (juce::juce_wchar first, juce::juce_wchar last) { return c >= first && c <= last; };

    if (inRange ('a', 'z') || (inRange (0xe0, 0xfe) && c != 0xf7))     // Basic Latin and Latin-1 small letters
        return c - 0x20;

    if (c == 0xff)      return 0x178;   // y with diaeresis
    if (c == 0x131)     return 'I';     // dotless i
    if (c == 0x17f)     return 'S';     // long s
    if (c == 0x3c2)     return 0x3a3;   // final sigma

    // Latin Extended-A pairs each capital with the small letter after it, in two runs that start
    // on even and odd code points.
    if ((inRange (0x100, 0x12f) || inRange (0x132, 0x137) || inRange (0x14a, 0x177)) && (c & 1) != 0)
        return c - 1;

    if ((inRange (0x139, 0x148) || inRange (0x179, 0x17e)) && (c & 1) == 0)
        return c - 1;

    if (inRange (0x3b1, 0x3c9) || inRange (0x430, 0x44f))               // Greek and Cyrillic small letters
        return c - 0x20;

    if (inRange (0x450, 0x45f))                                         // Cyrillic letters with marks
        return c - 0x50;

    return c;
}

std::u32string orderKey (const juce::String& text)
{
    std::u32string key;
    key.reserve ((size_t) text.length());

    for (auto p = text.getCharPointer(); ! p.isEmpty();)
        key.push_back ((char32_t) foldedForOrder (p.getAndAdvance()));

    return key;
}
} // namespace quorva

#pragma once

#include <juce_core/juce_core.h>

#include <string>

namespace quorva
{
/** The upper-case letter a character sorts as in the preset list: one fixed rule, whatever
    locale the host set. Letters with a one-to-one case pair in Basic Latin, Latin-1, Latin
    Extended-A, Greek and Cyrillic fold to their capital, with dotless i folding to I and long s
    to S as Unicode's default mapping has it (dotted capital I stays itself); every other
    character stays as it is. */
juce::juce_wchar foldedForOrder (juce::juce_wchar c) noexcept;

/** The text with every character folded: the key the preset list sorts by. */
std::u32string orderKey (const juce::String& text);
} // namespace quorva

#include "ValueEncoding.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

namespace quorva
{
namespace
{
    bool isCSpace (char c) noexcept
    {
        return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
    }

    bool isDigit (char c) noexcept     { return c >= '0' && c <= '9'; }

    /** The framework's decimal reader sums up the exponent's digits in an int, which overflows
        past ten digits. Nothing before a number's exponent mark can be an e, so the first e or E
        of a text is either that mark or never read. An exponent of more than eight digits
        (leading zeros aside) is far beyond any double, whatever the rest of the text, and is
        read as eight nines: the same value. */
    std::string withBoundedExponent (const char* text)
    {
        std::string result (text);
        const auto mark = result.find_first_of ("eE");

        if (mark == std::string::npos)
            return result;

        auto digits = mark + 1;

        if (digits < result.size() && (result[digits] == '+' || result[digits] == '-'))
            ++digits;

        auto significant = digits;

        while (significant < result.size() && result[significant] == '0')
            ++significant;

        auto end = significant;

        while (end < result.size() && isDigit (result[end]))
            ++end;

        if (end - significant > 8)
            result.replace (digits, end - digits, "99999999");

        return result;
    }
} // namespace

int parseInteger (const char* text) noexcept
{
    if (text == nullptr)
        return 0;

    while (isCSpace (*text))
        ++text;

    const bool negative = *text == '-';

    if (*text == '-' || *text == '+')
        ++text;

    // Accumulate the magnitude in 64 bits and stop growing once it is past the int range.
    constexpr long long limit = (long long) std::numeric_limits<int>::max() + 1;
    long long magnitude = 0;

    for (; isDigit (*text); ++text)
        magnitude = std::min (limit, magnitude * 10 + (*text - '0'));

    const long long value = negative ? -magnitude : magnitude;
    return (int) std::clamp (value, (long long) std::numeric_limits<int>::min(), (long long) std::numeric_limits<int>::max());
}

int readIndex (const juce::XmlElement& element, int count)
{
    const int index = readInt (element, "index", -1, std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
    return index >= 0 && index < count ? index : -1;
}

int readInt (const juce::XmlElement& element, juce::StringRef name, int fallback, int lo, int hi)
{
    if (! element.hasAttribute (name))
        return fallback;

    return std::clamp (parseInteger (element.getStringAttribute (name).toRawUTF8()), lo, hi);
}

float readFloat (const juce::XmlElement& element, juce::StringRef name, float fallback, float lo, float hi)
{
    if (! element.hasAttribute (name))
        return fallback;

    const auto text = withBoundedExponent (element.getStringAttribute (name).toRawUTF8());
    const double value = juce::CharacterFunctions::getDoubleValue (juce::CharPointer_UTF8 (text.c_str()));
    return std::isnan (value) ? lo : (float) std::clamp (value, (double) lo, (double) hi);
}

bool readBool (const juce::XmlElement& element, juce::StringRef name, bool fallback)
{
    return element.getBoolAttribute (name, fallback);
}

void writeBool (juce::XmlElement& element, const juce::Identifier& name, bool value)
{
    element.setAttribute (name, value ? 1 : 0);
}
} // namespace quorva

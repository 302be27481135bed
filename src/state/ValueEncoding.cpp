#include "ValueEncoding.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace quorva
{
namespace
{
    bool isCSpace (char c) noexcept
    {
        return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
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

    for (; *text >= '0' && *text <= '9'; ++text)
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

    const double value = element.getDoubleAttribute (name);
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

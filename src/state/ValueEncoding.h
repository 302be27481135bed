#pragma once

#include <juce_core/juce_core.h>

namespace quorva
{
/** Reads an integer the way the C library does: leading white space, an optional sign, then
    digits up to the first other character. Text without digits reads 0; values beyond the int
    range saturate. */
int parseInteger (const char* text) noexcept;

/** The `index` attribute when it is present and reads 0..count-1, else -1. */
int readIndex (const juce::XmlElement& element, int count);

/** Integer attribute clamped to lo..hi, or `fallback` when the attribute is missing. */
int readInt (const juce::XmlElement& element, juce::StringRef name, int fallback, int lo, int hi);

/** Decimal attribute clamped to lo..hi (a NaN reads as lo), or `fallback` when missing. */
float readFloat (const juce::XmlElement& element, juce::StringRef name, float fallback, float lo, float hi);

/** Bool attribute: true when its first non-blank character is 1, t, T, y or Y; `fallback` when missing. */
bool readBool (const juce::XmlElement& element, juce::StringRef name, bool fallback);

/** Bools are written as the integers 0 and 1. */
void writeBool (juce::XmlElement& element, const juce::Identifier& name, bool value);
} // namespace quorva

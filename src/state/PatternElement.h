#pragma once

#include "PatternModel.h"

#include <juce_core/juce_core.h>

namespace quorva
{
/** Writes direction, rate, mainLength and the eight Stage children into an element. */
void writePatternElement (juce::XmlElement& element, const Pattern& pattern);

/** Reads a pattern element into `pattern`; whatever the element leaves out keeps its value
    (except a stage's on switch, which reads as true when missing). The tag is not checked. */
void readPatternElement (const juce::XmlElement& element, Pattern& pattern);

/** A stand-alone StageSequencerMemory element for a pattern. */
std::unique_ptr<juce::XmlElement> createMemoryElement (const Pattern& pattern);

/** Parses a memory text; true when it is a StageSequencerMemory document, which is then read
    over `pattern`. */
bool readMemoryText (const juce::String& text, Pattern& pattern);
} // namespace quorva

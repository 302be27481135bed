#include "PatternElement.h"
#include "DocumentReader.h"
#include "ValueEncoding.h"
#include "../processor/StageSequencerAudioProcessor.h"

namespace quorva
{
void writePatternElement (juce::XmlElement& element, const Pattern& p)
{
    element.setAttribute ("direction", p.direction);
    element.setAttribute ("rate", p.rate);
    element.setAttribute ("mainLength", p.mainLength);

    for (int s = 0; s < stageCountMax; ++s)
    {
        auto* stage = element.createNewChildElement ("Stage");
        stage->setAttribute ("index", s);
        stage->setAttribute ("pitch", p.pitch[s]);
        stage->setAttribute ("pulses", p.pulses[s]);
        stage->setAttribute ("probability", (double) p.probability[s]);
        stage->setAttribute ("gate", (double) p.gate[s]);
        stage->setAttribute ("ratchet", p.ratchet[s]);
        stage->setAttribute ("velocity", p.velocity[s]);
        writeBool (*stage, "on", p.on[s] != 0);
        writeBool (*stage, "skip", p.skip[s] != 0);
        writeBool (*stage, "tie", p.tie[s] != 0);
        writeBool (*stage, "slide", p.slide[s] != 0);
        writeBool (*stage, "accent", p.accent[s] != 0);
        stage->setAttribute ("condition", p.condition[s]);
        stage->setAttribute ("accAmount", p.accAmount[s]);
        stage->setAttribute ("accCycles", p.accCycles[s]);
    }
}

void readPatternElement (const juce::XmlElement& element, Pattern& p)
{
    p.direction = readInt (element, "direction", p.direction, 0, 4);
    p.rate = readInt (element, "rate", p.rate, 0, 11);
    p.mainLength = readInt (element, "mainLength", p.mainLength, 1, 8);

    for (auto* stage : element.getChildIterator())
    {
        const int s = stage->getTagName() == "Stage" ? readIndex (*stage, stageCountMax) : -1;

        if (s < 0)
            continue;

        p.pitch[s] = readInt (*stage, "pitch", p.pitch[s], 0, 127);
        p.pulses[s] = readInt (*stage, "pulses", p.pulses[s], 1, 8);
        p.probability[s] = readFloat (*stage, "probability", p.probability[s], 0.0f, 1.0f);
        p.gate[s] = readFloat (*stage, "gate", p.gate[s], 0.05f, 1.0f);
        p.ratchet[s] = readInt (*stage, "ratchet", p.ratchet[s], 1, 4);
        p.velocity[s] = readInt (*stage, "velocity", p.velocity[s], 1, 127);
        p.on[s] = readBool (*stage, "on", true);
        p.skip[s] = readBool (*stage, "skip", p.skip[s] != 0);
        p.tie[s] = readBool (*stage, "tie", p.tie[s] != 0);
        p.slide[s] = readBool (*stage, "slide", p.slide[s] != 0);
        p.accent[s] = readBool (*stage, "accent", p.accent[s] != 0);
        p.condition[s] = readInt (*stage, "condition", p.condition[s], 0, 8);
        p.accAmount[s] = readInt (*stage, "accAmount", p.accAmount[s], -8, 8);
        p.accCycles[s] = readInt (*stage, "accCycles", p.accCycles[s], 1, 8);
    }
}

std::unique_ptr<juce::XmlElement> createMemoryElement (const Pattern& pattern)
{
    auto element = std::make_unique<juce::XmlElement> ("StageSequencerMemory");
    element->setAttribute ("version", 15);
    writePatternElement (*element, pattern);
    return element;
}

bool readMemoryText (const juce::String& text, Pattern& pattern)
{
    const auto xml = parseDocument (text);

    if (xml == nullptr || xml->getTagName() != "StageSequencerMemory")
        return false;

    readPatternElement (*xml, pattern);
    return true;
}

//==============================================================================
std::unique_ptr<juce::XmlElement> StageSequencerAudioProcessor::createMemoryXml() const
{
    return createMemoryElement (capturePattern());
}

bool StageSequencerAudioProcessor::parseMemoryXml (const juce::XmlElement& element, Pattern& out) const
{
    if (element.getTagName() != "StageSequencerMemory" && element.getTagName() != "CurrentPattern")
        return false;

    out = capturePattern();
    readPatternElement (element, out);
    return true;
}

void StageSequencerAudioProcessor::applyMemoryXml (const juce::XmlElement& element)
{
    Pattern pattern;

    if (parseMemoryXml (element, pattern))
        applyPattern (pattern, true);
}
} // namespace quorva

#include "../processor/StageSequencerAudioProcessor.h"

namespace quorva
{
std::unique_ptr<juce::XmlElement> StageSequencerAudioProcessor::createMemoryXml() const { return std::make_unique<juce::XmlElement> ("StageSequencerMemory"); }
bool StageSequencerAudioProcessor::parseMemoryXml (const juce::XmlElement&, Pattern&) const { return false; }
void StageSequencerAudioProcessor::applyMemoryXml (const juce::XmlElement&) {}
} // namespace quorva

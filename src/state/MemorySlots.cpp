#include "../processor/StageSequencerAudioProcessor.h"

namespace quorva
{
void StageSequencerAudioProcessor::storeMemory (int) {}
void StageSequencerAudioProcessor::clearMemory (int) {}
void StageSequencerAudioProcessor::queueMemoryLoad (int) {}
bool StageSequencerAudioProcessor::copyMemory (int) { return false; }
bool StageSequencerAudioProcessor::pasteMemory (int) { return false; }
bool StageSequencerAudioProcessor::hasMemory (int) const { return false; }
bool StageSequencerAudioProcessor::clipboardValid() const { return false; }
juce::String StageSequencerAudioProcessor::getMemoryText (int) const { return {}; }
bool StageSequencerAudioProcessor::tryLoadMemory (int) noexcept { return false; }
bool StageSequencerAudioProcessor::advanceChain() noexcept { return false; }
int StageSequencerAudioProcessor::nextChainStep (int) const noexcept { return -1; }
void StageSequencerAudioProcessor::lockMemories() noexcept {}
void StageSequencerAudioProcessor::writeMemoryPattern (int, const Pattern&) noexcept {}
bool StageSequencerAudioProcessor::parseMemoryText (const juce::String&, Pattern&) const { return false; }
} // namespace quorva

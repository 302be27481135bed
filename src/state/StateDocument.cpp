#include "../processor/StageSequencerAudioProcessor.h"

namespace quorva
{
void StageSequencerAudioProcessor::getStateInformation (juce::MemoryBlock&) {}
void StageSequencerAudioProcessor::setStateInformation (const void*, int) {}
juce::String StageSequencerAudioProcessor::getCurrentPresetName() const { const juce::ScopedLock sl (presetNameLock); return currentPresetName; }
void StageSequencerAudioProcessor::setCurrentPresetName (const juce::String& name) { const juce::ScopedLock sl (presetNameLock); currentPresetName = name; }
} // namespace quorva

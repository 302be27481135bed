/*
 * JUCE calls this factory to get a new processor instance.
 */
#include "StageSequencerAudioProcessor.h"

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new quorva::StageSequencerAudioProcessor();
}

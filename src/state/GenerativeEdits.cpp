#include "../processor/StageSequencerAudioProcessor.h"

namespace quorva
{
void StageSequencerAudioProcessor::resetAll() {}
void StageSequencerAudioProcessor::randomizePitches() {}
void StageSequencerAudioProcessor::mutatePattern() {}
} // namespace quorva

/*
 * Connects the three generative buttons to the processor, which does the work; the timer later
 * shows the result.
 */
#include "../StageSequencerAudioProcessorEditor.h"

namespace quorva
{
void StageSequencerAudioProcessorEditor::bindGenerativeButtons()
{
    auto& p = processor;
    randomButton.onClick = [&p] { p.randomizePitches(); };
    mutateButton.onClick = [&p] { p.mutatePattern(); };
    resetAllButton.onClick = [&p] { p.resetAll(); };
}
} // namespace quorva

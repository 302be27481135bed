#include "../StageSequencerAudioProcessorEditor.h"

namespace quorva
{
void StageSequencerAudioProcessorEditor::bindGenerativeButtons()
{
    auto& p = processor;
    randomButton.onClick = [&p] { p.performEdit ("RANDOM", [&p] { p.randomizePitches(); }); };
    mutateButton.onClick = [&p] { p.performEdit ("MUTATE", [&p] { p.mutatePattern(); }); };
    resetAllButton.onClick = [&p] { p.performEdit ("RESET ALL", [&p] { p.resetAll(); }); };
}
} // namespace quorva

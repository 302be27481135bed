#pragma once

#include "processor/StageSequencerAudioProcessor.h"

namespace quorva::test
{
/** Every stage sounding, ratchets, slides, scale quantize in scale steps and a fast rate:
    the most work the engine does per block. */
inline void setUpBusyPattern (StageSequencerAudioProcessor& p)
{
    p.setGlobalValue (1, 7);    // "1/32T"
    p.setGlobalValue (2, 8);
    p.setGlobalValue (4, 1);    // "ACC SCALE"
    p.setGlobalValue (5, 1);
    p.setGlobalValue (6, 2);
    p.setGlobalValue (7, 3);
    p.setGlobalValue (10, 4);
    p.setGlobalValue (11, 0);

    for (int s = 0; s < 8; ++s)
    {
        p.setStageValue (s, 0, 48 + 5 * s);
        p.setStageValue (s, 4, 1 + s % 4);
        p.setStageValue (s, 7, s % 2 == 0 ? 3 : -2);
        p.setStageValue (s, 8, 3 + s % 5);
        p.setStageToggle (s, 1, s % 3 == 0);
        p.setStageToggle (s, 3, true);
        p.setTransposeStep (s, s - 3);
    }
}
/** The MOD lane on, gliding on the slides, with a value per stage that differs from its
    neighbours': a message at every trigger and ramps on every slide. */
inline void setUpModLane (StageSequencerAudioProcessor& p)
{
    p.setGlobalValue (GlobalValueType::modOut, 1);
    p.setGlobalValue (GlobalValueType::modGlide, 1);

    for (int s = 0; s < 8; ++s)
        p.setStageValue (s, StageValueType::mod, (s * 47) % 128);
}
} // namespace quorva::test

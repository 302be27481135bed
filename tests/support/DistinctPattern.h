#pragma once

#include "state/PatternModel.h"

namespace quorva::test
{
/** A pattern that differs from the initial one in every field of every stage, so that any mix
    of the two shows. Its stages are all skipped: it plays nothing. */
inline Pattern patternUnlikeTheInitialOne()
{
    auto c = Pattern::initial();
    c.direction = 2;
    c.rate = 3;
    c.mainLength = 5;

    for (int s = 0; s < stageCountMax; ++s)
    {
        c.pitch[s] = 70 + s;
        c.pulses[s] = 2;
        c.probability[s] = 0.5f;
        c.gate[s] = 0.4f;
        c.ratchet[s] = 3;
        c.velocity[s] = 50;
        c.on[s] = 0;
        c.skip[s] = 1;
        c.tie[s] = 1;
        c.slide[s] = 1;
        c.accent[s] = 1;
        c.condition[s] = 3;
        c.accAmount[s] = 5;
        c.accCycles[s] = 7;
    }

    return c;
}
} // namespace quorva::test

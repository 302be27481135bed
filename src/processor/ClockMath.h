#pragma once

#include <cstdint>

namespace quorva
{
enum Direction { directionForward, directionBackward, directionPingPong, directionRandom, directionWalker };

/** Length of one clock pulse in quarter notes for a rate index (clamped to the list's ends). */
double rateToQuarterNotes (int rate) noexcept;

/** Rounds to the nearest integer, halves away from zero; the value must lie inside the int range. */
int roundHalfAway (double value) noexcept;

/** Remainder that is never negative (modulus > 0). */
int floorMod (int value, int modulus) noexcept;

/** Where the block stands on the pulse grid. */
struct PulsePosition
{
    bool boundaryInBlock = false;
    int eventOffset = 0;
    double position = 0.0;
    int pulseCounter = 0;
    double pulseFraction = 0.0;
};

/** Finds the first pulse boundary at or after the block start, if it falls inside the block. */
PulsePosition findPulseBoundary (double ppq, double clockOrigin, double pulseLength,
                                 double samplesPerQuarter, int numSamples) noexcept;

/** The stages of one pattern cycle: how many pulses each takes (0 when skipped or beyond the length). */
struct CycleLayout
{
    int stageCount = 1;
    int pulsesPerCycle = 0;
    int stagePulses[8] {};
};

CycleLayout layOutCycle (int mainLength, const int32_t (&pulses)[8], const bool (&skip)[8]) noexcept;

/** Walk position for the three deterministic directions (Forward, Backward, Ping-Pong). */
int deterministicWalkPosition (int direction, int pulseCounter, int pulsesPerCycle) noexcept;

struct StagePosition
{
    int stage = -1;
    int pulseInStage = 0;
};

/** The stage containing a walk position, and the pulse inside it. */
StagePosition stageAtWalkPosition (const CycleLayout& layout, int walkPosition) noexcept;

/** Which of the ratchet repeats a fraction of the pulse falls in. */
int ratchetIndexFor (int ratchet, double pulseFraction) noexcept;

/** The stage that plays after `stage` for the tie-ahead rule, or -1 (Random, Walker, or none). */
int nextStageForTie (int direction, int stage, int pulseCounter, const CycleLayout& layout) noexcept;
} // namespace quorva

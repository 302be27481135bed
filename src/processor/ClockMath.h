#pragma once

#include <cstdint>

namespace quorva
{
enum Direction { directionForward, directionBackward, directionPingPong, directionRandom, directionWalker };

/** Length of one clock pulse in quarter notes for a rate index (clamped to the list's ends). */
double rateToQuarterNotes (int rate) noexcept;

/** A host's tempo the engine can play at: a finite, positive one. */
bool isUsableTempo (double bpm) noexcept;

/** A host's tempo as the engine plays it: a usable one as given, else 120 bpm. */
double usableTempo (double bpm) noexcept;

/** How many samples a quarter note lasts at a tempo (taken as at least 1 bpm). */
double samplesPerQuarterAt (double sampleRate, double bpm) noexcept;

/** Rounds to the nearest integer, halves away from zero; the value must lie inside the int range.
    Kept off the maths library and inline: it runs for every parameter in every block and for
    every bend and controller value the engine sends. The difference from the truncated value is
    exact for anything inside the int range. */
inline int roundHalfAway (double value) noexcept
{
    const int whole = (int) value;
    const double rest = value - whole;
    return rest >= 0.5 ? whole + 1 : (rest <= -0.5 ? whole - 1 : whole);
}

/** Remainder that is never negative (modulus > 0). */
int floorMod (int value, int modulus) noexcept;

/** Pulse counts are ints; a song position further than this many pulses from the clock origin
    (about 9e7 quarter notes at the fastest rate) is played like a missing one. */
constexpr double maxPulseCount = 1073741824.0;

/** How late swing starts every second pulse, in quarter notes: (2 S - 1) times the pulse length
    for a swing of S percent (50 plays straight: no delay at all). */
double swingDelayOf (int swingPercent, double pulseLength) noexcept;

/** 1 when the pulse starting at `origin` is an odd one of the song's pulse grid (counted from
    song position 0), else 0. An origin between two grid points counts as the pulse it lies in. */
int swingPhaseOf (double origin, double pulseLength) noexcept;

/** Where a block lies on the song's pulse grid. Pulses are counted from the origin; the grid's
    straight positions are the music's (transpose steps, anchors), swing moves only where a pulse
    sounds: boundary k of the song's grid sounds at k L + (k odd ? swingDelay : 0), and each
    pulse, with its ratchet repeats, fills the time up to the next boundary. */
struct PulseGrid
{
    double blockStart = 0.0;        // song position of the block's first sample, in quarter notes
    double origin = 0.0;            // song position from which pulses are counted
    double pulseLength = 0.25;      // quarter notes
    double samplesPerQuarter = 0.0; // not positive: the grid has no samples, nothing triggers
    int numSamples = 0;
    double swingDelay = 0.0;        // quarter notes the odd pulses of the song's grid start late
    int swingPhase = 0;             // swingPhaseOf the origin

    /** The block sample nearest to a song position, as a whole number that may lie outside the
        block. A position exactly between two samples goes to the later one. */
    double sampleOf (double songPosition) const noexcept;

    /** The straight song position of a point inside a pulse (pulse + fraction, counted from the origin). */
    double positionOf (double pulses) const noexcept   { return origin + pulses * pulseLength; }

    /** True when swing delays the start of this (whole) pulse. */
    bool isSwung (double pulse) const noexcept;

    /** Where a point inside a pulse sounds: its fraction of the pulse's swung length after the
        pulse's swung start. Equal to positionOf without swing. */
    double soundingPositionOf (double pulses) const noexcept;

    /** The swung length of a (whole) pulse: the distance from its start to the next one's. */
    double lengthOf (double pulse) const noexcept;
};

/** A pulse boundary or ratchet repeat that sounds in the block. */
struct GridPoint
{
    bool found = false;
    int sample = 0;
    int pulse = 0;
};

/** The first pulse boundary whose nearest sample lies at or after `fromSample` inside the block.
    A boundary belongs to the block holding its nearest sample. */
GridPoint nextPulseBoundary (const PulseGrid& grid, int fromSample) noexcept;

/** The first of ratchet repeats `firstRepeat` .. `ratchetCount` - 1 of `pulse` whose nearest
    sample lies at or after `fromSample` inside the block. Repeat k sounds k / ratchetCount of the
    way through the pulse's swung length; `sample` and `pulse` of the result give the sample and k. */
GridPoint nextRatchetRepeat (const PulseGrid& grid, int pulse, int firstRepeat, int ratchetCount, int fromSample) noexcept;

/** The pulse holding the block start, or false when its count lies beyond maxPulseCount. */
bool pulseAtBlockStart (const PulseGrid& grid, int& pulse) noexcept;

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

/** The stage that plays after `stage` for the tie-ahead rule, or -1 (Random, Walker, or none). */
int nextStageForTie (int direction, int stage, int pulseCounter, const CycleLayout& layout) noexcept;
} // namespace quorva

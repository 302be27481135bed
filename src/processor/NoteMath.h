#pragma once

#include "Scale.h"

namespace quorva
{
constexpr int pitchBendCentre = 8192;

/** Note length in samples: a fraction of one ratchet repeat, at least one sample. */
int gateLengthSamples (float gate, double bpm, double pulseLength, int ratchetCount, double sampleRate) noexcept;

/** The bend a slide starts from: the old note's distance, 12 semitones to 8191 steps. */
int slideStartBend (int lastNote, int newNote) noexcept;

/** Slide glides always last 0.12 s. */
int glideLengthSamples (double sampleRate) noexcept;

/** Shaped glide progress for a curve mode (clamped to 0..3) and linear progress 0..1. */
double glideCurve (int curveMode, double progress) noexcept;

/** The bend value after `elapsed` samples of a glide from `startBend` back to the centre. */
int glideBendValue (int startBend, int elapsed, int length, int curveMode) noexcept;

/** True when a stage with this condition code sounds in the cycle that holds `pulseCounter`. */
bool conditionAllows (int conditionCode, int pulseCounter, int pulsesPerCycle) noexcept;

/** The accumulator's offset for a stage's counter. */
int accumulatorOffset (int counter, int accCycles, int accAmount) noexcept;

/** Velocity with the accent added, clamped to 1..127. */
int accentedVelocity (int velocity, bool accent, int accentAmount) noexcept;

/** Velocity moved by a humanize offset, clamped to 1..127. */
int humanizedVelocity (int velocity, int offset) noexcept;

/** What goes into the note pipeline for one stage. */
struct NoteInputs
{
    int pitch = 60;
    int accumulatorOffset = 0;
    int accumulatorMode = 0;
    int transpose = 0;
    ScaleSettings scale;
    int keyOffset = 0;      // from the keyboard, up to ±maxKeyOffset
};

/** Root, accumulator, transpose (the transpose step's and the keyboard's) and scale quantize, in
    that order. */
int pipelineNote (const NoteInputs& in) noexcept;
} // namespace quorva

#pragma once

namespace quorva
{
/** The three scale settings that decide where notes may land. */
struct ScaleSettings
{
    bool quantize = false;
    int root = 0;   // clamped to 0..11 where used
    int type = 0;   // clamped to 0..12 where used
};

constexpr int numScales = 13;

/** Pitch class of a note relative to a root, always 0..11. */
int pitchClass (int note, int root) noexcept;

/** True when the note's pitch class belongs to the scale (ignores the quantize switch). */
bool isScaleNote (int note, int root, int scaleType) noexcept;

/** The nearest scale note (the lower one on a tie), or the note clamped to 0..127 with quantize off. */
int quantizeToScale (const ScaleSettings& scale, int note) noexcept;

/** Moves a note by a signed number of scale degrees (semitones with quantize off). */
int stepInScale (const ScaleSettings& scale, int note, int degrees) noexcept;
} // namespace quorva

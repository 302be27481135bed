#pragma once

namespace quorva
{
/** Quarter notes per transpose step for the transpose rate (clamped to 0..3): 1, 2, 4 or 8. */
double quarterNotesPerTransposeStep (int transposeRate) noexcept;

/** The transpose step in effect at an absolute song position (pre-roll counts from the end). */
int transposeStepIndex (double songPosition, int transposeRate, int transposeLength) noexcept;
} // namespace quorva

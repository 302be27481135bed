/*
 * Resets playback state while a block may be running: a sounding note or an active glide is not
 * ended here but handed over as an orphan, and stopDue asks for a stop. Both restarts go through
 * restartWalk; the chain's reset stands apart and leaves note and walk alone.
 */
#include "PlaybackState.h"

namespace quorva
{
void PlaybackState::orphanNote (int32_t note) noexcept
{
    // A claim that found no note gives -1 and falls out here; note 60 sets bit 28 of word 1.
    if (note >= 0 && note < 128)
        orphanNotes[note >> 5].fetch_or (1u << (note & 31), std::memory_order_relaxed);
}

void PlaybackState::forgetSoundingNote() noexcept
{
    orphanNote (claimSoundingNote());

    if (glideActive.exchange (false))
        orphanBend.store (true, std::memory_order_relaxed);

    noteOffCountdown = 0;
    noteHeld = false;
    lastNote = -1;
}

void PlaybackState::restartWalk() noexcept
{
    forgetLastPulse();
    lastRatchetIndex = -1;
    pulseInStage = 0;
    randomPosition = 0;
    walkerPosition = 0;
    forgetSoundingNote();
    stopDue = true;
}

void PlaybackState::resetPlaybackState() noexcept
{
    restartWalk();

    for (auto& counter : accentCounters)
        counter = 0;

    playingStage = 0;
    playingTransposeStep = 0;
}

void PlaybackState::restartPlayback() noexcept
{
    restartWalk();
    glideElapsed = 0;
    glideStartBend = 8192;
    glideLength = 0;
    playingStage.exchange (0);
}

void PlaybackState::resetChainPlayback() noexcept
{
    chainStepIndex = -1;
    chainRepeatCounter = 0;
    chainLastCycle = noCycle;
    pendingLastCycle = noCycle;
    chainAnchor.clear();
    memoryAnchor.clear();
    chainStepDue.clear();
    queuedLoadDue.clear();
    chainPlayingStep.exchange (-1);
    chainRepeatCount.exchange (0);
}
} // namespace quorva

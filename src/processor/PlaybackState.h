#pragma once

#include "RelaxedAtomic.h"

#include <atomic>
#include <cmath>
#include <cstdint>
#include <limits>

namespace quorva
{
constexpr int32_t noCycle = std::numeric_limits<int32_t>::min();

/** A song position that may or may not have been set. One atomic value holds both, so that a
    set on the audio thread and a clear on the message thread leave one or the other, never a
    set anchor at a position nobody wrote: "not set" is a NaN, which no song position is. */
class Anchor
{
public:
    void clear() noexcept                               { position = notSet; }
    void set (double songPosition) noexcept             { position = songPosition; }
    bool isSet() const noexcept                         { return ! std::isnan (position.load()); }

    double positionOr (double fallback) const noexcept
    {
        const auto p = position.load();
        return std::isnan (p) ? fallback : p;
    }

private:
    static constexpr double notSet = std::numeric_limits<double>::quiet_NaN();
    Relaxed<double> position { notSet };   // Relaxed holds only lock-free atomics
};

/** The runtime state of playback: the walk, the sounding note, the glide, the accumulators,
    the chain position and the indicators the editor reads. Nothing here is saved.

    Every field is its own relaxed atomic because the message thread may reset the state while
    a block runs. The sounding note is claimed by exchange, so that exactly one side ends it:
    a reset hands the note it forgets to `orphanNotes`, and the next block sends its note-off. */
struct PlaybackState
{
    // Walk
    Relaxed<int32_t> lastPulse { -1 };
    Relaxed<bool> hasLastPulse { false };   // lastPulse is -1 both for "none" and for the real pulse -1
    Relaxed<int32_t> lastRatchetIndex { -1 };
    Relaxed<int32_t> pulseInStage { 0 };
    Relaxed<int32_t> randomPosition { 0 };
    Relaxed<int32_t> walkerPosition { 0 };

    // Note and glide
    Relaxed<int32_t> soundingNote { -1 };
    Relaxed<int32_t> noteOffCountdown { 0 };
    Relaxed<bool> noteHeld { false };
    Relaxed<int32_t> lastNote { -1 };
    Relaxed<int32_t> glideStartBend { 8192 };
    Relaxed<int32_t> glideLength { 0 };
    Relaxed<int32_t> glideElapsed { 0 };
    Relaxed<bool> glideActive { false };
    Relaxed<int32_t> accentCounters[8] {};

    // Chain
    Relaxed<int32_t> chainStepIndex { -1 };
    Relaxed<int32_t> chainRepeatCounter { 0 };
    Relaxed<int32_t> chainLastCycle { noCycle };
    Anchor chainAnchor;
    Relaxed<int32_t> pendingLastCycle { noCycle };
    Anchor memoryAnchor;
    // Set at the boundary where a chain step or a queued load found the memory lock taken: the
    // load is taken up at the start of the next block, counted from that boundary.
    Anchor chainStepDue;
    Anchor queuedLoadDue;

    // Published for the editor
    Relaxed<int32_t> playingStage { 0 };
    Relaxed<int32_t> playingTransposeStep { 0 };
    Relaxed<int32_t> chainPlayingStep { -1 };
    Relaxed<int32_t> chainRepeatCount { 0 };
    Relaxed<bool> ownClockRunning { false };
    Relaxed<bool> sequencerPlaying { false };   // the last block's end: a clock ran and no closed key gate held it
    Relaxed<int32_t> keyOffset { 0 };       // semitones the keyboard moves the notes that start now

    // Notes and a bend that a reset forgot while they sounded; the next block ends them.
    std::atomic<uint32_t> orphanNotes[4] {};
    std::atomic<bool> orphanBend { false };

    // A reset or a state load owes the output a stop: the next idle block sends its note-off and
    // centred bend once, as the change from playing to idle does.
    Relaxed<bool> stopDue { true };

    void forgetLastPulse() noexcept     { hasLastPulse = false; lastPulse = -1; }
    void rememberPulse (int32_t pulse) noexcept { lastPulse = pulse; hasLastPulse = true; }
    bool isNewPulse (int32_t pulse) const noexcept { return ! hasLastPulse || lastPulse != pulse; }
    bool loadIsDue() const noexcept     { return chainStepDue.isSet() || queuedLoadDue.isSet(); }

    /** Takes the sounding note away (-1 if none); whoever gets it sends its note-off. */
    int32_t claimSoundingNote() noexcept { return soundingNote.exchange (-1); }

    void orphanNote (int32_t note) noexcept;
    void resetPlaybackState() noexcept;
    void restartPlayback() noexcept;
    void resetChainPlayback() noexcept;

private:
    void forgetSoundingNote() noexcept;
    void restartWalk() noexcept;
};
} // namespace quorva

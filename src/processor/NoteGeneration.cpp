/*
 * Turns sequencer triggers into notes, pitch bends and controller messages at sample positions
 * within one audio block. handleTrigger ends or holds the sounding note, picks the next one and
 * sets its gate: an end inside the block waits in block.dueNoteOff, a later one counts down in
 * playback.noteOffCountdown. planGlide has to list a running glide's bends before triggers replace
 * the glide state, and sendGlideBends has to run after they have lowered block.glideCut. The MOD
 * lane keeps its own ramp, which is caught up before each note-off or new value.
 */
#include "EngineBlock.h"
#include "NoteMath.h"
#include "../state/GlobalFields.h"

namespace quorva
{
void StageSequencerAudioProcessor::flushOrphans (const MidiOut& midiOut) noexcept
{
    for (int word = 0; word < 4; ++word)
    {
        // The exchange empties the word as it reads it, so each flagged note gets one note-off and
        // a flag set meanwhile waits for the next call. Bit 28 of word 1 is note 60.
        auto bits = playback.orphanNotes[word].exchange (0, std::memory_order_relaxed);

        for (int bit = 0; bits != 0; ++bit, bits >>= 1)
            if (bits & 1u)
                midi::noteOff (midiOut, sendingChannel, word * 32 + bit, 0);
    }

    if (playback.orphanBend.exchange (false, std::memory_order_relaxed))
        midi::pitchBend (midiOut, sendingChannel, pitchBendCentre, 0);
}

void StageSequencerAudioProcessor::followOutputChannel (const MidiOut& midiOut) noexcept
{
    const int channel = outputChannelField.clamped (model.outputChannel);

    if (channel == sendingChannel)
        return;

    // What sounds was started on the old channel and ends there: the note, and a running glide's bend.
    endNoteAndGlide (midiOut);
    sendingChannel = channel;
}

void StageSequencerAudioProcessor::planGlide (Block& block) noexcept
{
    const int length = playback.glideLength;

    if (! playback.glideActive || length <= 0)
        return;

    const int numSamples = block.numSamples;
    const int startBend = playback.glideStartBend;
    const int elapsed = playback.glideElapsed;
    const int curve = model.slewCurveMode;
    const int lastSample = std::max (numSamples - 1, 0);
    auto& bends = block.glide;

    const auto add = [&bends] (int sample, int value)
    {
        bends.sample[bends.count] = sample;
        bends.value[bends.count] = value;
        ++bends.count;
    };

    for (int k = 0; k < 8; ++k)
    {
        // Spreads eight points from the first sample to the last: a block of 512 gives 0, 73, 146
        // and so on up to 511. In a block of one sample, k = 7 would give sample 1, which the
        // outer min brings back to 0.
        const int sample = std::min (k * std::max (numSamples - 1, 1) / 7, lastSample);
        add (sample, glideBendValue (startBend, elapsed + sample, length, curve));
    }

    playback.glideElapsed = elapsed + numSamples;

    if (elapsed + numSamples >= length)
    {
        // The eighth point can stop just short of the centre: with a length of 5760 and 5248
        // samples elapsed, sample 511 of a 512 block is only at 5759. This ninth entry lands on
        // the centre, so the list needs room for nine.
        add (lastSample, pitchBendCentre);
        playback.glideActive = false;
    }
}

void StageSequencerAudioProcessor::sendGlideBends (const MidiOut& midiOut, const Block& block) noexcept
{
    // A new note's own bend sets the pitch from its sample on: the old glide stops there.
    for (int i = 0; i < block.glide.count; ++i)
        if (block.glide.sample[i] < block.glideCut)
            midi::pitchBend (midiOut, sendingChannel, block.glide.value[i], block.glide.sample[i]);
}

// Gives the sample in this block where the gate ends, or takes the block off the countdown and
// returns -1. A countdown of 600 in blocks of 512 leaves 88, which the next block returns. A held
// note has no gate, so its countdown is left alone.
int StageSequencerAudioProcessor::findDueNoteOff (int numSamples) noexcept
{
    if (playback.soundingNote < 0 || playback.noteHeld)
        return -1;

    const int countdown = playback.noteOffCountdown;

    if (countdown < numSamples)
        return std::clamp (countdown, 0, std::max (numSamples - 1, 0));

    playback.noteOffCountdown = countdown - numSamples;
    return -1;
}

void StageSequencerAudioProcessor::endSoundingNote (const MidiOut& midiOut, int sample) noexcept
{
    // The ramp's messages before the note-off go first, so the block's messages come in time order.
    sendModRampBefore (midiOut, sample);
    const int note = playback.claimSoundingNote();

    if (note >= 0)
        midi::noteOff (midiOut, sendingChannel, note, sample);

    // Cleared even when no note was claimed, so that no old gate or tie carries over to the next
    // note.
    playback.noteOffCountdown = 0;
    playback.noteHeld = false;
}

// Clears the pending note-off once sent, so repeated calls through a block send it once. One due
// exactly at `beforeSample` stays pending, because a trigger there settles the note itself.
void StageSequencerAudioProcessor::sendDueNoteOff (const MidiOut& midiOut, Block& block, int beforeSample) noexcept
{
    if (block.dueNoteOff >= 0 && block.dueNoteOff < beforeSample)
    {
        endSoundingNote (midiOut, block.dueNoteOff);
        block.dueNoteOff = -1;
    }
}

void StageSequencerAudioProcessor::handleStop (const MidiOut& midiOut, bool centreBend) noexcept
{
    endSoundingNote (midiOut, 0);

    if (centreBend)
        midi::pitchBend (midiOut, sendingChannel, pitchBendCentre, 0);

    // With no last note, handleTrigger starts the next slide stage at the centre instead of
    // gliding from a pitch played before the stop.
    playback.lastNote = -1;
    playback.glideActive = false;
    stopModRamp (midiOut);
    playback.forgetLastPulse();
    playback.lastRatchetIndex = -1;
    playback.pulseInStage = 0;
    playback.randomPosition = 0;
    playback.walkerPosition = 0;

    // These counters feed accumulatorOffset, so zeroing them puts each stage back on its pitch
    // without an offset.
    for (auto& counter : playback.accentCounters)
        counter = 0;

    playback.playingStage = 0;
    playback.playingTransposeStep = 0;
    resetChainPlayback();
}

// Unlike a stopped transport, centres the bend only when a glide had moved it.
void StageSequencerAudioProcessor::endNoteAndGlide (const MidiOut& midiOut) noexcept
{
    endSoundingNote (midiOut, 0);
    stopModRamp (midiOut);

    if (playback.glideActive.exchange (false))
        midi::pitchBend (midiOut, sendingChannel, pitchBendCentre, 0);
}

void StageSequencerAudioProcessor::endNoteAndGlideAt (const MidiOut& midiOut, Block& whole, int sample) noexcept
{
    endSoundingNote (midiOut, sample);
    stopModRamp (midiOut, sample);

    // The bend stands off centre when a glide runs on past this block, or when this block's glide
    // bends up to `sample`, no new pitch having cut them, stop short of their centring.
    bool offCentre = playback.glideActive.exchange (false);

    // planGlide has already cleared glideActive when the glide finishes in this block, so the flag
    // alone would miss planned bends that are cut before their centring entry.
    if (whole.glide.count > 0 && sample < whole.glideCut)
    {
        int lastSent = -1;

        for (int i = 0; i < whole.glide.count; ++i)
            if (whole.glide.sample[i] < sample)
                lastSent = i;

        // None sent yet in this block: the last one came from a block before, mid-glide.
        offCentre = offCentre || lastSent < 0 || whole.glide.value[lastSent] != pitchBendCentre;
    }

    if (offCentre)
        midi::pitchBend (midiOut, sendingChannel, pitchBendCentre, sample);

    // Keeps sendGlideBends from sending planned bends at or after `sample`, which would pull the
    // pitch away from the centre again.
    whole.glideCut = std::min (whole.glideCut, sample);
}

//============================================================================== MOD lane
void StageSequencerAudioProcessor::followModLane() noexcept
{
    // The lane forgets its last value when sendingChannel differs from the one it knew, so a
    // channel change made after this call reaches it only at the next one.
    modLane.follow (modOutField.clamped (model.modOut) != 0, modControllerField.clamped (model.modController), sendingChannel);
}

// `midi` may be a stretch of the block; the lane counts samples from the block's start.
void StageSequencerAudioProcessor::sendModRampBefore (const MidiOut& midiOut, int sample) noexcept
{
    const MidiOut wholeBlock { midiOut.writer, 0, midiOut.recorder };

    modLane.sendRampBefore (midiOut.offset + sample, [&] (int at, int value)
    {
        midi::controlChange (wholeBlock, sendingChannel, modLane.controllerNumber(), value, at);
    });
}

void StageSequencerAudioProcessor::sendModValue (const MidiOut& midiOut, int stage, int sample) noexcept
{
    if (! modLane.isOut())
        return;

    // Due messages of the old ramp have to go out first, since the trigger below may replace or
    // stop that ramp.
    sendModRampBefore (midiOut, sample);

    // A ramp needs both the global glide switch and the stage's own slide; otherwise the value is
    // sent at once.
    const bool glides = modGlideField.clamped (model.modGlide) != 0 && model.slide[stage];
    const int value = modLane.trigger (midiOut.offset + sample, std::clamp ((int) model.mod[stage], 0, modValueMax), glides,
                                       glideLengthSamples (currentSampleRate.load()), model.slewCurveMode);

    if (value >= 0)
        midi::controlChange (midiOut, sendingChannel, modLane.controllerNumber(), value, sample);
}

// The controller stays at the last value sent rather than jumping to the ramp's target, and the
// lane remembers that value as the start of the next ramp.
void StageSequencerAudioProcessor::stopModRamp (const MidiOut& midiOut, int sample) noexcept
{
    sendModRampBefore (midiOut, sample);
    modLane.stopRamp();
}

// Looks ahead only from the stage's very last note: with 3 pulses and 2 ratchets that is
// pulseInStage 2, ratchetIndex 1. Earlier repeats keep their normal gates.
bool StageSequencerAudioProcessor::tieAheadHolds (const Block& block, const Trigger& trigger) const noexcept
{
    const int lastPulseOfStage = std::clamp ((int) model.pulses[trigger.stage], 1, 8) - 1;

    if (trigger.ratchetIndex != trigger.ratchetCount - 1 || trigger.pulseInStage != lastPulseOfStage)
        return false;

    const int next = nextStageForTie (block.direction, trigger.stage, trigger.pulseCounter, block.layout);
    return next >= 0 && model.on[next] && model.tie[next];
}

void StageSequencerAudioProcessor::handleTrigger (const MidiOut& midiOut, Block& block, const Trigger& trigger) noexcept
{
    const int stage = trigger.stage;
    const int at = trigger.sample;

    // Every path below ends or holds the sounding note here, so its gate no longer applies.
    block.dueNoteOff = -1;

    const auto stopGlide = [this]
    {
        playback.glideActive = false;
        playback.glideStartBend = pitchBendCentre;
        playback.glideLength = 0;
        playback.glideElapsed = 0;
    };

    // An off stage breaks the line: it ends the note, centres the bend and forgets the last note,
    // so the next slide has nothing to start from.
    if (! model.on[stage])
    {
        endSoundingNote (midiOut, at);
        playback.lastNote = -1;
        stopGlide();
        block.glideCut = std::min (block.glideCut, at);
        midi::pitchBend (midiOut, sendingChannel, pitchBendCentre, at);
        return;
    }

    // A tied stage starts no note and leaves pitch and bend alone. It only takes the gate off a
    // note that still sounds; if none does, the stage is silent.
    if (model.tie[stage])
    {
        if (playback.soundingNote >= 0)
        {
            playback.noteHeld = true;
            playback.noteOffCountdown = 0;
        }

        return;
    }

    endSoundingNote (midiOut, at);

    // A stage skipped here or by the draw below keeps lastNote and its accumulator counter, so a
    // later slide still starts from the last note played.
    if (! conditionAllows (model.condition[stage], trigger.pulseCounter, block.layout.pulsesPerCycle))
        return;

    // The draw is taken whatever the probability, so editing a probability does not shift the
    // random sequence by itself. Kept below 1, it passes at a probability of 1.
    const float draw = std::min (engineRandom.nextFloat(), 0.9999999f);

    if (draw > std::clamp ((float) model.probability[stage], 0.0f, 1.0f))
        return;

    const int accCycles = std::clamp ((int) model.accCycles[stage], 1, 8);
    NoteInputs inputs;
    inputs.pitch = model.pitch[stage];
    inputs.accumulatorOffset = accumulatorOffset (playback.accentCounters[stage], accCycles, model.accAmount[stage]);
    inputs.accumulatorMode = model.accumulatorMode;
    inputs.transpose = trigger.transposeOffset;
    inputs.keyOffset = trigger.keyOffset;
    inputs.scale = currentScale();
    const int note = pipelineNote (inputs);

    // Moves on only after the note above has used the counter, so a stage starts without an
    // offset. With accCycles at 3 it runs 0, 1, 2, 0; ratchet repeats that are not a new pulse do
    // not count.
    if (trigger.newPulse && trigger.pulseInStage == 0)
        playback.accentCounters[stage] = floorMod (playback.accentCounters[stage] + 1, accCycles);

    // No draw at all without humanize, so that the other random choices stay as they were.
    const int humanize = humanizeField.clamped (model.humanize);
    // A humanize of 10 draws 0..20 and subtracts 10, which gives a spread of -10..10.
    const int spread = humanize > 0 ? engineRandom.nextInt (2 * humanize + 1) - humanize : 0;
    const int velocity = humanizedVelocity (accentedVelocity (model.velocity[stage], model.accent[stage], model.accentAmount), spread);
    const int previous = playback.lastNote;
    block.glideCut = std::min (block.glideCut, at);
    sendModValue (midiOut, stage, at);

    // Needs an earlier note at another pitch. The bend first places the new note at the old pitch,
    // and planGlide moves it towards the centre from its next run.
    if (model.slide[stage] && previous >= 0 && note != previous)
    {
        const int startBend = slideStartBend (previous, note);
        playback.glideStartBend = startBend;
        playback.glideLength = glideLengthSamples (currentSampleRate.load());
        playback.glideElapsed = 0;
        playback.glideActive = true;
        midi::pitchBend (midiOut, sendingChannel, startBend, at);
    }
    else
    {
        stopGlide();
        midi::pitchBend (midiOut, sendingChannel, pitchBendCentre, at);
    }

    // Bend and controller value go out before the note-on at the same sample, so the note does not
    // start with the old ones.
    midi::noteOn (midiOut, sendingChannel, note, velocity, at);
    playback.soundingNote = note;
    playback.noteHeld = false;
    playback.lastNote = note;

    // Sets no gate, since a note-off before the tied stage would leave that stage nothing to hold.
    if (tieAheadHolds (block, trigger))
    {
        playback.noteHeld = true;
        playback.noteOffCountdown = 0;
        return;
    }

    // The note-off goes out at its own sample: later in this block, or counted down into a later
    // one (a gate ending exactly on the next block's start ends at its sample 0).
    const int gateEnd = at + gateLengthSamples (model.gate[stage], block.bpm, block.grid.lengthOf (trigger.pulseCounter),
                                                trigger.ratchetCount, currentSampleRate.load());

    // A gate of 400 samples from sample 300 ends at 700; in a block of 512 it leaves a countdown
    // of 188.
    if (gateEnd < block.numSamples)
        block.dueNoteOff = gateEnd;
    else
        playback.noteOffCountdown = gateEnd - block.numSamples;
}
} // namespace quorva

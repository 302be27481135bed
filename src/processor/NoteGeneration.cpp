#include "EngineBlock.h"
#include "NoteMath.h"

namespace quorva
{
void StageSequencerAudioProcessor::flushOrphans (juce::MidiBuffer& midiOut) noexcept
{
    for (int word = 0; word < 4; ++word)
    {
        auto bits = playback.orphanNotes[word].exchange (0, std::memory_order_relaxed);

        for (int bit = 0; bits != 0; ++bit, bits >>= 1)
            if (bits & 1u)
                midi::noteOff (midiOut, word * 32 + bit, 0);
    }

    if (playback.orphanBend.exchange (false, std::memory_order_relaxed))
        midi::pitchBend (midiOut, pitchBendCentre, 0);
}

void StageSequencerAudioProcessor::continueGlide (juce::MidiBuffer& midiOut, int numSamples) noexcept
{
    const int length = playback.glideLength;

    if (! playback.glideActive || length <= 0)
        return;

    const int startBend = playback.glideStartBend;
    const int elapsed = playback.glideElapsed;
    const int curve = model.slewCurveMode;
    const int lastSample = std::max (numSamples - 1, 0);

    for (int k = 0; k < 8; ++k)
    {
        const int sample = std::min (k * std::max (numSamples - 1, 1) / 7, lastSample);
        midi::pitchBend (midiOut, glideBendValue (startBend, elapsed + sample, length, curve), sample);
    }

    playback.glideElapsed = elapsed + numSamples;

    if (elapsed + numSamples >= length)
    {
        midi::pitchBend (midiOut, pitchBendCentre, lastSample);
        playback.glideActive = false;
    }
}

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

void StageSequencerAudioProcessor::endSoundingNote (juce::MidiBuffer& midiOut, int sample) noexcept
{
    const int note = playback.claimSoundingNote();

    if (note >= 0)
        midi::noteOff (midiOut, note, sample);

    playback.noteOffCountdown = 0;
    playback.noteHeld = false;
}

void StageSequencerAudioProcessor::handleStop (juce::MidiBuffer& midiOut) noexcept
{
    endSoundingNote (midiOut, 0);
    midi::pitchBend (midiOut, pitchBendCentre, 0);

    playback.lastNote = -1;
    playback.glideActive = false;
    playback.forgetLastPulse();
    playback.lastRatchetIndex = -1;
    playback.pulseInStage = 0;
    playback.randomPosition = 0;
    playback.walkerPosition = 0;

    for (auto& counter : playback.accentCounters)
        counter = 0;

    playback.playingStage = 0;
    playback.playingTransposeStep = 0;
    resetChainPlayback();
}

bool StageSequencerAudioProcessor::tieAheadHolds (const Block& block) const noexcept
{
    const int lastPulseOfStage = std::clamp ((int) model.pulses[block.stage], 1, 8) - 1;

    if (block.ratchetIndex != block.ratchetCount - 1 || block.pulseInStage != lastPulseOfStage)
        return false;

    const int next = nextStageForTie (block.direction, block.stage, block.pulse.pulseCounter, block.layout);
    return next >= 0 && model.on[next] && model.tie[next];
}

void StageSequencerAudioProcessor::handleTrigger (juce::MidiBuffer& midiOut, const Block& block) noexcept
{
    const int stage = block.stage;
    const int at = block.pulse.eventOffset;

    const auto stopGlide = [this]
    {
        playback.glideActive = false;
        playback.glideStartBend = pitchBendCentre;
        playback.glideLength = 0;
        playback.glideElapsed = 0;
    };

    if (! model.on[stage])
    {
        endSoundingNote (midiOut, at);
        playback.lastNote = -1;
        stopGlide();
        midi::pitchBend (midiOut, pitchBendCentre, at);
        return;
    }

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

    if (! conditionAllows (model.condition[stage], block.pulse.pulseCounter, block.layout.pulsesPerCycle))
        return;

    const float draw = std::min (engineRandom.nextFloat(), 0.9999999f);

    if (draw > std::clamp ((float) model.probability[stage], 0.0f, 1.0f))
        return;

    const int accCycles = std::clamp ((int) model.accCycles[stage], 1, 8);
    NoteInputs inputs;
    inputs.pitch = model.pitch[stage];
    inputs.accumulatorOffset = accumulatorOffset (playback.accentCounters[stage], accCycles, model.accAmount[stage]);
    inputs.accumulatorMode = model.accumulatorMode;
    inputs.transpose = block.transposeOffset;
    inputs.scale = currentScale();
    const int note = pipelineNote (inputs);

    if (block.newPulse && block.pulseInStage == 0)
        playback.accentCounters[stage] = floorMod (playback.accentCounters[stage] + 1, accCycles);

    const int velocity = accentedVelocity (model.velocity[stage], model.accent[stage], model.accentAmount);
    const int previous = playback.lastNote;

    if (model.slide[stage] && previous >= 0 && note != previous)
    {
        const int startBend = slideStartBend (previous, note);
        playback.glideStartBend = startBend;
        playback.glideLength = glideLengthSamples (currentSampleRate.load());
        playback.glideElapsed = 0;
        playback.glideActive = true;
        midi::pitchBend (midiOut, startBend, at);
    }
    else
    {
        stopGlide();
        midi::pitchBend (midiOut, pitchBendCentre, at);
    }

    midi::noteOn (midiOut, note, velocity, at);
    playback.soundingNote = note;
    playback.noteHeld = false;
    playback.lastNote = note;

    if (tieAheadHolds (block))
    {
        playback.noteHeld = true;
        playback.noteOffCountdown = 0;
        return;
    }

    const int gateSamples = gateLengthSamples (model.gate[stage], block.bpm, block.pulseLength, block.ratchetCount,
                                               currentSampleRate.load());
    const int left = std::max (0, block.numSamples - at);

    if (gateSamples < left)
        endSoundingNote (midiOut, at + gateSamples);
    else
        playback.noteOffCountdown = std::max (1, gateSamples - left);
}
} // namespace quorva

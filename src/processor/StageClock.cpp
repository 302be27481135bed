#include "EngineBlock.h"
#include "Transpose.h"

#include <cmath>

namespace quorva
{
void StageSequencerAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiOut)
{
    const juce::ScopedNoDenormals noDenormals;

    pullParametersIntoModel();
    buffer.clear();

    const int numSamples = buffer.getNumSamples();
    flushOrphans (midiOut);
    continueGlide (midiOut, numSamples);
    const int dueNoteOff = findDueNoteOff (numSamples);

    auto* head = getPlayHead();

    if (head == nullptr)
        return;

    const auto info = head->getPosition();

    if (! info.hasValue())
        return;

    if (! info->getIsPlaying())
    {
        handleStop (midiOut);
        return;
    }

    const auto ppq = info->getPpqPosition();

    if (! ppq.hasValue() || ! std::isfinite (*ppq))
        return;

    Block block;
    block.numSamples = numSamples;

    const auto bpm = info->getBpm();
    block.bpm = (bpm.hasValue() && std::isfinite (*bpm) && *bpm > 0.0) ? *bpm : 120.0;
    block.pulseLength = rateToQuarterNotes (model.rate);

    const double samplesPerQuarter = currentSampleRate.load() * 60.0 / std::max (block.bpm, 1.0);
    const bool useChainAnchor = model.memoryChainEnabled && playback.chainAnchor.valid;
    const double clockOrigin = useChainAnchor                  ? playback.chainAnchor.position.load()
                             : playback.memoryAnchor.valid     ? playback.memoryAnchor.position.load()
                                                               : 0.0;

    block.pulse = findPulseBoundary (*ppq, clockOrigin, block.pulseLength, samplesPerQuarter, numSamples);

    if (! layOutCurrentCycle (block) || ! runCycleStarts (block))
        return;

    block.direction = std::clamp ((int) model.direction, 0, 4);
    const auto where = stageAtWalkPosition (block.layout, walkPositionFor (block));
    block.stage = where.stage;
    block.pulseInStage = where.pulseInStage;
    playback.pulseInStage = where.pulseInStage;
    playback.playingStage = where.stage;

    const int transposeStep = transposeStepIndex (block.pulse.position, model.transposeRate, model.transposeLength);
    playback.playingTransposeStep = transposeStep;
    block.transposeOffset = std::clamp ((int) model.transposeSteps[transposeStep], -24, 24);

    block.ratchetCount = std::clamp ((int) model.ratchet[block.stage], 1, 4);
    block.ratchetIndex = ratchetIndexFor (block.ratchetCount, block.pulse.pulseFraction);

    block.newPulse = block.pulse.boundaryInBlock && playback.isNewPulse (block.pulse.pulseCounter);
    const bool trigger = block.newPulse
                      || (playback.hasLastPulse && block.ratchetIndex != playback.lastRatchetIndex);

    if (! trigger)
    {
        if (dueNoteOff >= 0)
            endSoundingNote (midiOut, dueNoteOff);

        return;
    }

    playback.rememberPulse (block.pulse.pulseCounter);
    playback.lastRatchetIndex = block.ratchetIndex;
    handleTrigger (midiOut, block);
}

bool StageSequencerAudioProcessor::layOutCurrentCycle (Block& block) noexcept
{
    int32_t pulses[numStages];
    bool skip[numStages];

    for (int i = 0; i < numStages; ++i)
    {
        pulses[i] = model.pulses[i];
        skip[i] = model.skip[i];
    }

    block.layout = layOutCycle (model.mainLength, pulses, skip);

    if (block.layout.pulsesPerCycle >= 1)
        return true;

    playback.playingStage = -1;
    return false;
}

bool StageSequencerAudioProcessor::runCycleStarts (Block& block) noexcept
{
    auto& pulse = block.pulse;

    // A pattern loaded on this boundary starts its first pulse right here.
    const auto restartCountAfterLoad = [&] (Anchor& anchor, Relaxed<int32_t>& lastCycle)
    {
        anchor.set (pulse.position);
        block.pulseLength = rateToQuarterNotes (model.rate);

        if (! layOutCurrentCycle (block))
            return false;

        playback.forgetLastPulse();
        lastCycle = 0;
        pulse.pulseCounter = 0;
        pulse.pulseFraction = 0.0;
        return true;
    };

    const bool cycleStart = floorMod (pulse.pulseCounter, block.layout.pulsesPerCycle) == 0;

    if (model.memoryChainEnabled && pulse.boundaryInBlock && pulse.pulseCounter != playback.chainLastCycle
        && (playback.chainStepIndex == -1 || cycleStart))
    {
        playback.chainLastCycle = pulse.pulseCounter;

        if (advanceChain() && ! restartCountAfterLoad (playback.chainAnchor, playback.chainLastCycle))
            return false;
    }
    else if (pulse.pulseCounter != playback.chainLastCycle)
    {
        playback.chainLastCycle = pulse.pulseCounter;
    }

    if (pulse.boundaryInBlock && pulse.pulseCounter != playback.pendingLastCycle
        && floorMod (pulse.pulseCounter, block.layout.pulsesPerCycle) == 0)
    {
        playback.pendingLastCycle = pulse.pulseCounter;
        const int slot = pendingMemoryLoad.load();

        if (slot >= 0 && tryLoadMemory (slot))
        {
            // Only the request that was served is cleared: a newer one queued meanwhile stays.
            int served = slot;
            pendingMemoryLoad.compare_exchange_strong (served, -1);

            if (! restartCountAfterLoad (playback.memoryAnchor, playback.pendingLastCycle))
                return false;
        }
    }
    else if (pulse.pulseCounter != playback.pendingLastCycle)
    {
        playback.pendingLastCycle = pulse.pulseCounter;
    }

    return true;
}

int StageSequencerAudioProcessor::walkPositionFor (const Block& block) noexcept
{
    const int counter = block.pulse.pulseCounter;
    const int perCycle = block.layout.pulsesPerCycle;

    switch (block.direction)
    {
        case directionRandom:
            if (playback.isNewPulse (counter))
                playback.randomPosition = engineRandom.nextInt (perCycle);

            return std::clamp ((int) playback.randomPosition, 0, perCycle - 1);

        case directionWalker:
            if (playback.isNewPulse (counter))
                playback.walkerPosition = floorMod (playback.walkerPosition - 1 + engineRandom.nextInt (3), perCycle);

            return floorMod (playback.walkerPosition, perCycle);

        default:
            return deterministicWalkPosition (block.direction, counter, perCycle);
    }
}
} // namespace quorva

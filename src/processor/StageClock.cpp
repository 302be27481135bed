#include "EngineBlock.h"
#include "Transpose.h"
#include "../state/GlobalFields.h"

#include <cmath>

namespace quorva
{
namespace
{
    // Bounds the work of one block whatever tempo a host reports. What hosts offer stays well
    // below it: 999 bpm, "1/32T" with four ratchets, 22.05 kHz and 65536-sample blocks make
    // about 2400 points.
    constexpr int maxTriggerPointsPerBlock = 4096;
} // namespace

void StageSequencerAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiBuffer)
{
    const juce::ScopedNoDenormals noDenormals;

    pullParametersIntoModel();
    buffer.clear();

    const int numSamples = buffer.getNumSamples();
    const bool takesKeys = setAsideIncomingKeys (midiBuffer);
    const MidiOut midiOut = blockOut (midiBuffer);
    flushOrphans (midiOut);
    followOutputChannel (midiOut);
    followModLane();

    // A running glide bends over the whole block, up to where a new pitch or a stop cuts it.
    Block whole;
    whole.numSamples = numSamples;
    planGlide (whole);

    const auto transport = readTransport (numSamples);
    stopSentInBlock = false;
    followPlaySettings (midiOut, whole, transport);

    // A key acts at its own sample: the block is played in stretches between the keys it takes,
    // each one as a block of its own. A panic acts there too, and passes through like everything
    // else, at its own sample.
    int from = 0;

    if (takesKeys)
    {
        for (const auto event : incomingEvents)
        {
            const auto action = keyActionFor (event);

            if (action == KeyAction::none)
            {
                midiBuffer.addEvent (event.data, event.numBytes, event.samplePosition);
                continue;
            }

            const int at = std::clamp (event.samplePosition, from, numSamples);
            playStretch (midiOut, whole, transport, from, at);
            from = at;

            if (action == KeyAction::panic)
            {
                midiBuffer.addEvent (event.data, event.numBytes, event.samplePosition);
                answerPanic (midiOut, whole, event, at);
            }
            else
            {
                takeKey (midiOut, whole, action, event, at);
            }
        }
    }

    playStretch (midiOut, whole, transport, from, numSamples);
    sendGlideBends (midiOut, whole);
    sendModRampBefore (midiOut, numSamples);
    modLane.endBlock (numSamples);
    publishPlayState (transport);
    endRecordedBlock (numSamples);
}

// While the host bypasses the plug-in nothing starts, and what sounds ends at the first bypassed
// block. The transport is still read, so that inside the LV2 wrapper the follower counts the
// bypassed blocks: when the bypass ends, the walk goes on where the song is, as after a jump; the
// own clock runs on likewise. Incoming MIDI passes through untouched, but a key released meanwhile
// is no longer held.
void StageSequencerAudioProcessor::processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiBuffer)
{
    pullParametersIntoModel();
    buffer.clear();
    releaseTakenKeys (midiBuffer);

    const MidiOut midiOut = blockOut (midiBuffer);
    flushOrphans (midiOut);
    endNoteAndGlide (midiOut);
    readTransport (buffer.getNumSamples());
    ownClock.advance (buffer.getNumSamples());
    playback.sequencerPlaying = false;
    endRecordedBlock (buffer.getNumSamples());
}

MidiOut StageSequencerAudioProcessor::blockOut (juce::MidiBuffer& midiBuffer) noexcept
{
    midiWriter.begin (midiBuffer);

    if (! recordsPlayed.load())
        return { midiWriter };

    return { midiWriter, 0, &playedRecorder };
}

void StageSequencerAudioProcessor::endRecordedBlock (int numSamples) noexcept
{
    if (recordsPlayed.load())
        playedRecorder.endBlock (numSamples);
}

juce::Optional<juce::AudioPlayHead::PositionInfo> StageSequencerAudioProcessor::readTransport (int numSamples)
{
    auto* head = getPlayHead();
    auto info = head != nullptr ? head->getPosition() : juce::Optional<juce::AudioPlayHead::PositionInfo>();

    if (wrapperType == wrapperType_LV2)
        info = lv2Transport.follow (info, numSamples, currentSampleRate.load());

    if (const auto bpm = info.hasValue() ? info->getBpm() : juce::nullopt; bpm.hasValue() && isUsableTempo (*bpm))
        hostTempo = *bpm;

    return info;
}

void StageSequencerAudioProcessor::playBlock (const MidiOut& midiOut, Block& block,
                                              const juce::AudioPlayHead::PositionInfo& info) noexcept
{
    const auto ppq = info.getPpqPosition();

    if (! ppq.hasValue() || ! std::isfinite (*ppq))
        return;

    block.bpm = usableTempo (info.getBpm().orFallback (0.0));
    block.grid.blockStart = *ppq;
    block.grid.samplesPerQuarter = samplesPerQuarterAt (currentSampleRate.load(), block.bpm);
    block.grid.numSamples = block.numSamples;

    int pulseInProgress = 0;
    takeUpOverdueLoads();

    if (! followPattern (block) || ! pulseAtBlockStart (block.grid, pulseInProgress))
        return;

    showPulseInProgress (block, pulseInProgress);

    // Each trigger point is handled at its own sample, in time order; a sample holds at most one.
    for (int from = 0, points = 0; from < block.numSamples && points < maxTriggerPointsPerBlock; ++points)
    {
        Trigger trigger;

        if (! findNextTrigger (block, from, trigger))
            break;

        sendDueNoteOff (midiOut, block, trigger.sample + 1);

        if (! runTriggerPoint (midiOut, block, trigger))
            break;

        from = trigger.sample + 1;
    }
}

// What the block plays by: the pulse grid, the direction and the cycle. False, with no stage
// playing, when every stage of the cycle is skipped.
bool StageSequencerAudioProcessor::followPattern (Block& block) noexcept
{
    const auto memoryOrigin = playback.memoryAnchor.positionOr (0.0);
    block.grid.pulseLength = rateToQuarterNotes (model.rate);
    block.grid.origin = model.memoryChainEnabled ? playback.chainAnchor.positionOr (memoryOrigin) : memoryOrigin;
    block.grid.swingDelay = swingDelayOf (model.swing, block.grid.pulseLength);
    block.grid.swingPhase = swingPhaseOf (block.grid.origin, block.grid.pulseLength);
    block.direction = directionField.clamped (model.direction);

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

void StageSequencerAudioProcessor::showPulseInProgress (const Block& block, int pulse) noexcept
{
    const auto where = stageAtWalkPosition (block.layout, walkPositionFor (block, pulse, false));
    playback.pulseInStage = where.pulseInStage;
    playback.playingStage = where.stage;
    playback.playingTransposeStep = transposeStepIndex (block.grid.blockStart, model.transposeRate, model.transposeLength);
}

bool StageSequencerAudioProcessor::findNextTrigger (const Block& block, int from, Trigger& trigger) noexcept
{
    const auto boundary = nextPulseBoundary (block.grid, from);

    // The repeats of the pulse that triggered last come before the next boundary.
    if (playback.hasLastPulse)
    {
        const int pulse = playback.lastPulse;
        const int stage = stageAtWalkPosition (block.layout, walkPositionFor (block, pulse, false)).stage;

        if (stage >= 0)
        {
            const int count = std::clamp ((int) model.ratchet[stage], 1, 4);
            const auto repeat = nextRatchetRepeat (block.grid, pulse, playback.lastRatchetIndex + 1, count, from);

            if (repeat.found && (! boundary.found || repeat.sample < boundary.sample))
            {
                trigger.sample = repeat.sample;
                trigger.pulseCounter = pulse;
                trigger.ratchetIndex = repeat.pulse;
                trigger.position = block.grid.positionOf (pulse + (double) repeat.pulse / count);
                return true;
            }
        }
    }

    if (! boundary.found)
        return false;

    trigger.sample = boundary.sample;
    trigger.pulseCounter = boundary.pulse;
    trigger.boundary = true;
    trigger.position = block.grid.positionOf (boundary.pulse);
    return true;
}

bool StageSequencerAudioProcessor::runTriggerPoint (const MidiOut& midiOut, Block& block, Trigger& trigger) noexcept
{
    if (trigger.boundary && ! runCycleStarts (block, trigger))
        return false;

    const auto where = stageAtWalkPosition (block.layout, walkPositionFor (block, trigger.pulseCounter, trigger.boundary));
    trigger.stage = where.stage;
    trigger.pulseInStage = where.pulseInStage;
    playback.pulseInStage = where.pulseInStage;
    playback.playingStage = where.stage;

    const int transposeStep = transposeStepIndex (trigger.position, model.transposeRate, model.transposeLength);
    playback.playingTransposeStep = transposeStep;
    trigger.transposeOffset = transposeStepField.clamped (model.transposeSteps[transposeStep]);
    trigger.ratchetCount = std::clamp ((int) model.ratchet[trigger.stage], 1, 4);
    trigger.keyOffset = currentKeyOffset();

    trigger.newPulse = trigger.boundary && playback.isNewPulse (trigger.pulseCounter);
    const bool fires = trigger.newPulse
                    || (playback.hasLastPulse && trigger.ratchetIndex != playback.lastRatchetIndex);

    if (fires)
    {
        playback.rememberPulse (trigger.pulseCounter);
        playback.lastRatchetIndex = trigger.ratchetIndex;

        if (! block.dropsTriggers)
            handleTrigger (midiOut, block, trigger);
    }

    return true;
}

bool StageSequencerAudioProcessor::runCycleStarts (Block& block, Trigger& trigger) noexcept
{
    // A pattern loaded on this boundary starts its first pulse right here. The boundary may lie
    // anywhere in the block, and the block goes on walking after it: the grid is laid out again
    // from the new pattern's rate, length and anchor, so that the remaining trigger points of the
    // block are searched on it, and this boundary's pulse counter, found on the old grid,
    // becomes pulse 0 of the new one.
    const auto restartCountAfterLoad = [&] (Anchor& anchor, Relaxed<int32_t>& lastCycle)
    {
        anchor.set (trigger.position);

        if (! followPattern (block))
            return false;

        playback.forgetLastPulse();
        lastCycle = 0;
        trigger.pulseCounter = 0;
        return true;
    };

    // A load locked out here is due at the next block, counted from this boundary.
    const auto loadHere = [&] (auto&& load, Anchor& due, Anchor& anchor, Relaxed<int32_t>& lastCycle)
    {
        loadFoundLockTaken = false;

        if (load())
        {
            due.clear();
            return restartCountAfterLoad (anchor, lastCycle);
        }

        if (loadFoundLockTaken && ! due.isSet())
            due.set (trigger.position);

        return true;
    };

    const bool cycleStart = floorMod (trigger.pulseCounter, block.layout.pulsesPerCycle) == 0;

    if (model.memoryChainEnabled && trigger.pulseCounter != playback.chainLastCycle
        && (playback.chainStepIndex == -1 || cycleStart))
    {
        playback.chainLastCycle = trigger.pulseCounter;

        if (! loadHere ([this] { return advanceChain(); }, playback.chainStepDue, playback.chainAnchor, playback.chainLastCycle))
            return false;
    }
    else if (trigger.pulseCounter != playback.chainLastCycle)
    {
        playback.chainLastCycle = trigger.pulseCounter;
    }

    if (trigger.pulseCounter != playback.pendingLastCycle
        && floorMod (trigger.pulseCounter, block.layout.pulsesPerCycle) == 0)
    {
        playback.pendingLastCycle = trigger.pulseCounter;

        if (! loadHere ([this] { return loadQueuedMemory(); }, playback.queuedLoadDue, playback.memoryAnchor, playback.pendingLastCycle))
            return false;
    }
    else if (trigger.pulseCounter != playback.pendingLastCycle)
    {
        playback.pendingLastCycle = trigger.pulseCounter;
    }

    return true;
}

bool StageSequencerAudioProcessor::loadQueuedMemory() noexcept
{
    const int slot = pendingMemoryLoad.load();

    if (slot < 0 || ! tryLoadMemory (slot))
        return false;

    // Only the request that was served is cleared: a newer one queued meanwhile stays.
    int served = slot;
    pendingMemoryLoad.compare_exchange_strong (served, -1);
    return true;
}

// A chain step or queued load that found the memory lock taken on its boundary has had that
// boundary's pulse play the old pattern. It is taken up here, before the block's first trigger
// point, and counted from the boundary it was due on, so that the new pattern and the chain's
// repeats keep their places in the song. A load still locked out stays due for the next block.
void StageSequencerAudioProcessor::takeUpOverdueLoads() noexcept
{
    const auto takeUp = [this] (Anchor& due, Anchor& anchor, Relaxed<int32_t>& lastCycle, auto&& load)
    {
        if (! due.isSet())
            return;

        const auto boundary = due.positionOr (0.0);
        loadFoundLockTaken = false;

        if (load())
        {
            anchor.set (boundary);
            lastCycle = 0;
            playback.rememberPulse (0);
        }

        if (! loadFoundLockTaken)
            due.clear();
    };

    takeUp (playback.chainStepDue, playback.chainAnchor, playback.chainLastCycle, [this] { return advanceChain(); });
    takeUp (playback.queuedLoadDue, playback.memoryAnchor, playback.pendingLastCycle, [this] { return loadQueuedMemory(); });
}

int StageSequencerAudioProcessor::walkPositionFor (const Block& block, int pulse, bool mayDraw) noexcept
{
    const int perCycle = block.layout.pulsesPerCycle;

    switch (block.direction)
    {
        case directionRandom:
            if (mayDraw && playback.isNewPulse (pulse))
                playback.randomPosition = engineRandom.nextInt (perCycle);

            return std::clamp ((int) playback.randomPosition, 0, perCycle - 1);

        case directionWalker:
            if (mayDraw && playback.isNewPulse (pulse))
                playback.walkerPosition = floorMod (playback.walkerPosition - 1 + engineRandom.nextInt (3), perCycle);

            return floorMod (playback.walkerPosition, perCycle);

        default:
            return deterministicWalkPosition (block.direction, pulse, perCycle);
    }
}
} // namespace quorva

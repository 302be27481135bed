#include "../processor/StageSequencerAudioProcessor.h"
#include "../processor/ClockMath.h"

#include <algorithm>
#include <cmath>

namespace quorva
{
namespace
{
    /** Nearest integer (halves away from zero), clamped; the clamp comes first so that any double is safe. */
    int nearestClamped (double value, int lo, int hi) noexcept
    {
        if (std::isnan (value))
            return lo;

        return roundHalfAway (std::clamp (value, (double) lo, (double) hi));
    }

    float floatClamped (double value, float lo, float hi) noexcept
    {
        return std::isnan (value) ? lo : std::clamp ((float) value, lo, hi);
    }

    template <typename T>
    bool storeIfDifferent (Relaxed<T>& field, T value) noexcept
    {
        if (field.load() == value)
            return false;

        field = value;
        return true;
    }

    bool storeIfApart (Relaxed<float>& field, float value) noexcept
    {
        if (std::abs (field.load() - value) <= 0.0001f)
            return false;

        field = value;
        return true;
    }

    constexpr StageField toggleFields[5] { fieldOn, fieldAccent, fieldTie, fieldSlide, fieldSkip };
} // namespace

//==============================================================================
void StageSequencerAudioProcessor::pushValue (int index, float plainValue) noexcept
{
    auto* parameter = parameters[(size_t) index];

    if (parameter == nullptr)
        return;

    const auto& range = parameter->getNormalisableRange();
    const float normalised = range.convertTo0to1 (range.snapToLegalValue (plainValue));

    // Written also when the parameter holds a NaN, which compares unequal to everything.
    if (! (std::abs (parameter->getValue() - normalised) <= 0.0001f))
        parameter->setValue (normalised);
}

void StageSequencerAudioProcessor::gestureWrite (int index, float plainValue)
{
    auto* parameter = parameters[(size_t) index];

    if (parameter == nullptr)
        return;

    const auto& range = parameter->getNormalisableRange();
    parameter->beginChangeGesture();
    parameter->setValueNotifyingHost (range.convertTo0to1 (range.snapToLegalValue (plainValue)));
    parameter->endChangeGesture();
}

//============================================================================== setters
void StageSequencerAudioProcessor::setGlobalValue (int type, double value)
{
    using namespace ParameterIndex;

    // Each gesture write sends the value the setter computed, never the model read back: a block
    // pulling in between may have put the parameter's old value there.
    const auto setInt = [&] (Relaxed<int32_t>& field, int parameterIndex, int lo, int hi)
    {
        const int whole = nearestClamped (value, lo, hi);
        field = whole;
        gestureWrite (parameterIndex, (float) whole);
    };

    const auto setBool = [&] (Relaxed<bool>& field, int parameterIndex)
    {
        const bool on = value >= 0.5;
        field = on;
        gestureWrite (parameterIndex, on ? 1.0f : 0.0f);
    };

    // The pair stays ordered: the end the setter moves wins, the other end follows it if needed.
    const auto setPitchRange = [&] (Relaxed<int32_t>& moved, int movedIndex, Relaxed<int32_t>& other, int otherIndex, bool movedIsLow)
    {
        const int end = nearestClamped (value, 0, 127);
        const int otherEnd = movedIsLow ? std::max (other.load(), end) : std::min (other.load(), end);
        moved = end;
        other = otherEnd;
        gestureWrite (movedIndex, (float) end);
        gestureWrite (otherIndex, (float) otherEnd);
    };

    switch (type)
    {
        case 0: setInt (model.direction, direction, 0, 4); break;
        case 1: setInt (model.rate, rate, 0, 11); break;
        case 2: setInt (model.mainLength, length, 1, 8); break;
        case 3: setInt (model.accentAmount, accentAmount, 0, 64); break;
        case 4: setInt (model.accumulatorMode, accumulatorMode, 0, 1); break;
        case 5: setBool (model.scaleQuantize, scaleOn); break;
        case 6: setInt (model.scaleRoot, scaleRoot, 0, 11); break;
        case 7: setInt (model.scaleType, scaleType, 0, 12); break;
        case 8: setPitchRange (model.pitchRangeLow, pitchRangeLow, model.pitchRangeHigh, pitchRangeHigh, true); break;
        case 9: setPitchRange (model.pitchRangeHigh, pitchRangeHigh, model.pitchRangeLow, pitchRangeLow, false); break;
        case 10: setInt (model.transposeLength, transposeLength, 1, 8); break;
        case 11: setInt (model.transposeRate, transposeRate, 0, 3); break;
        case 12:
            setBool (model.memoryChainEnabled, chainOn);
            resetChainPlayback();
            break;
        default: break;
    }

    bumpRevision();
}

void StageSequencerAudioProcessor::setStageValue (int stage, int type, double value)
{
    if (stage < 0 || stage >= numStages)
        return;

    const auto setInt = [&] (Relaxed<int32_t>* fields, StageField field, int lo, int hi)
    {
        const int whole = nearestClamped (value, lo, hi);
        fields[stage] = whole;
        gestureWrite (ParameterIndex::stage (stage, field), (float) whole);
    };

    const auto setFloat = [&] (Relaxed<float>* fields, StageField field, float lo, float hi)
    {
        const float clamped = floatClamped (value, lo, hi);
        fields[stage] = clamped;
        gestureWrite (ParameterIndex::stage (stage, field), clamped);
    };

    switch (type)
    {
        case 0: setInt (model.pitch, fieldPitch, 0, 127); break;
        case 1: setInt (model.pulses, fieldPulses, 1, 8); break;
        case 2: setFloat (model.probability, fieldProbability, 0.0f, 1.0f); break;
        case 3: setFloat (model.gate, fieldGate, 0.05f, 1.0f); break;
        case 4: setInt (model.ratchet, fieldRatchet, 1, 4); break;
        case 5: setInt (model.velocity, fieldVelocity, 1, 127); break;
        case 6:
        {
            const int choice = nearestClamped (value, 0, 7);
            model.condition[stage] = conditionCodeForChoice (choice);
            gestureWrite (ParameterIndex::stage (stage, fieldCondition), (float) choice);
            break;
        }
        case 7: setInt (model.accAmount, fieldAccAmount, -8, 8); break;
        case 8: setInt (model.accCycles, fieldAccCycles, 1, 8); break;
        default: break;
    }

    bumpRevision();
}

void StageSequencerAudioProcessor::setStageToggle (int stage, int type, bool on)
{
    if (stage < 0 || stage >= numStages)
        return;

    Relaxed<bool>* fields[5] { model.on, model.accent, model.tie, model.slide, model.skip };

    if (type >= 0 && type < 5)
    {
        fields[type][stage] = on;
        gestureWrite (ParameterIndex::stage (stage, toggleFields[type]), on ? 1.0f : 0.0f);
    }

    bumpRevision();
}

void StageSequencerAudioProcessor::setTransposeStep (int step, int semitones)
{
    if (step < 0 || step >= numTransposeSteps)
        return;

    const int clamped = std::clamp (semitones, -24, 24);
    model.transposeSteps[step] = clamped;
    gestureWrite (ParameterIndex::transposeStep (step), (float) clamped);
    bumpRevision();
}

void StageSequencerAudioProcessor::setChainStepMemory (int step, int memory)
{
    if (step < 0 || step >= numChainSteps)
        return;

    const int clamped = std::clamp (memory, 0, 6);
    model.chainSlot[step] = clamped;
    gestureWrite (ParameterIndex::chainMemory (step), (float) clamped);
    resetChainPlayback();
    bumpRevision();
}

void StageSequencerAudioProcessor::setChainStepRepeats (int step, int repeats)
{
    if (step < 0 || step >= numChainSteps)
        return;

    const int clamped = std::clamp (repeats, 1, 8);
    model.chainRepeats[step] = clamped;
    gestureWrite (ParameterIndex::chainRepeats (step), (float) clamped);
    resetChainPlayback();
    bumpRevision();
}

//============================================================================== pushes
void StageSequencerAudioProcessor::pushStageValues (const Pattern& p) noexcept
{
    using ParameterIndex::stage;

    for (int s = 0; s < numStages; ++s)
    {
        pushValue (stage (s, fieldPitch), (float) p.pitch[s]);
        pushValue (stage (s, fieldPulses), (float) p.pulses[s]);
        pushValue (stage (s, fieldProbability), p.probability[s]);
        pushValue (stage (s, fieldGate), p.gate[s]);
        pushValue (stage (s, fieldRatchet), (float) p.ratchet[s]);
        pushValue (stage (s, fieldVelocity), (float) p.velocity[s]);
        pushValue (stage (s, fieldCondition), (float) choiceForConditionCode (p.condition[s]));
        pushValue (stage (s, fieldAccAmount), (float) p.accAmount[s]);
        pushValue (stage (s, fieldAccCycles), (float) p.accCycles[s]);
        pushValue (stage (s, fieldOn), p.on[s] ? 1.0f : 0.0f);
        pushValue (stage (s, fieldAccent), p.accent[s] ? 1.0f : 0.0f);
        pushValue (stage (s, fieldTie), p.tie[s] ? 1.0f : 0.0f);
        pushValue (stage (s, fieldSlide), p.slide[s] ? 1.0f : 0.0f);
        pushValue (stage (s, fieldSkip), p.skip[s] ? 1.0f : 0.0f);
    }
}

void StageSequencerAudioProcessor::pushGlobalValues (const ModelValues& v) noexcept
{
    using namespace ParameterIndex;
    const auto& g = v.globals;

    pushValue (direction, (float) v.pattern.direction);
    pushValue (rate, (float) v.pattern.rate);
    pushValue (length, (float) v.pattern.mainLength);
    pushValue (accentAmount, (float) g.accentAmount);
    pushValue (accumulatorMode, (float) g.accumulatorMode);
    pushValue (scaleOn, g.scaleQuantize ? 1.0f : 0.0f);
    pushValue (scaleRoot, (float) g.scaleRoot);
    pushValue (scaleType, (float) g.scaleType);
    pushValue (pitchRangeLow, (float) g.pitchRangeLow);
    pushValue (pitchRangeHigh, (float) g.pitchRangeHigh);

    for (int step = 0; step < numTransposeSteps; ++step)
        pushValue (transposeStep (step), (float) g.transposeSteps[step]);

    pushValue (transposeLength, (float) g.transposeLength);
    pushValue (transposeRate, (float) g.transposeRate);
    pushValue (chainOn, g.memoryChainEnabled ? 1.0f : 0.0f);

    for (int step = 0; step < numChainSteps; ++step)
    {
        pushValue (chainMemory (step), (float) g.chainSlot[step]);
        pushValue (chainRepeats (step), (float) g.chainRepeats[step]);
    }
}

void StageSequencerAudioProcessor::pushStagesToParameters()
{
    pushStageValues (model.capturePattern());
}

void StageSequencerAudioProcessor::pushGlobalsToParameters()
{
    pushGlobalValues (model.capture());
}

void StageSequencerAudioProcessor::pushModelToParameters()
{
    pushStagesToParameters();
    pushGlobalsToParameters();
}

void StageSequencerAudioProcessor::commitModel (const ModelValues& values) noexcept
{
    pushStageValues (values.pattern);
    pushGlobalValues (values);
    model.store (values);
}

void StageSequencerAudioProcessor::applyPattern (const Pattern& pattern, bool restart) noexcept
{
    pushStageValues (pattern);
    pushGlobalValues ({ pattern, model.captureGlobals() });
    model.storePattern (pattern);

    if (restart)
        restartPlayback();

    bumpRevision();
}

//============================================================================== pulls
void StageSequencerAudioProcessor::pullParametersIntoModel() noexcept
{
    // Nothing written since the last pull means the model already holds what a pull would store.
    if (! parameterMirror.takeMoved())
        return;

    pullStageParameters();
    pullGlobalParameters();
}

void StageSequencerAudioProcessor::pullStageParameters() noexcept
{
    using ParameterIndex::stage;
    bool changed = false;

    const auto readInt = [this] (int index) { return (int) parameterMirror.read (index); };
    const auto readBool = [this] (int index) { return parameterMirror.read (index) != 0.0f; };
    const auto readFloat = [this] (int index) { return parameterMirror.read (index); };

    for (int s = 0; s < numStages; ++s)
    {
        changed |= storeIfDifferent (model.pitch[s], readInt (stage (s, fieldPitch)));
        changed |= storeIfDifferent (model.pulses[s], readInt (stage (s, fieldPulses)));
        changed |= storeIfApart (model.probability[s], readFloat (stage (s, fieldProbability)));
        changed |= storeIfApart (model.gate[s], readFloat (stage (s, fieldGate)));
        changed |= storeIfDifferent (model.ratchet[s], readInt (stage (s, fieldRatchet)));
        changed |= storeIfDifferent (model.velocity[s], readInt (stage (s, fieldVelocity)));
        changed |= storeIfDifferent (model.condition[s], conditionCodeForChoice (readInt (stage (s, fieldCondition))));
        changed |= storeIfDifferent (model.accAmount[s], readInt (stage (s, fieldAccAmount)));
        changed |= storeIfDifferent (model.accCycles[s], readInt (stage (s, fieldAccCycles)));
        changed |= storeIfDifferent (model.on[s], readBool (stage (s, fieldOn)));
        changed |= storeIfDifferent (model.accent[s], readBool (stage (s, fieldAccent)));
        changed |= storeIfDifferent (model.tie[s], readBool (stage (s, fieldTie)));
        changed |= storeIfDifferent (model.slide[s], readBool (stage (s, fieldSlide)));
        changed |= storeIfDifferent (model.skip[s], readBool (stage (s, fieldSkip)));
    }

    if (changed)
        modelRevision.fetch_add (1);
}

void StageSequencerAudioProcessor::pullGlobalParameters() noexcept
{
    using namespace ParameterIndex;

    const auto readInt = [this] (int index, int lo, int hi) { return std::clamp ((int) parameterMirror.read (index), lo, hi); };
    const auto readBool = [this] (int index) { return parameterMirror.read (index) != 0.0f; };

    bool changed = false;
    bool chainChanged = false;

    changed |= storeIfDifferent (model.direction, readInt (direction, 0, 4));
    changed |= storeIfDifferent (model.rate, readInt (rate, 0, 11));
    changed |= storeIfDifferent (model.mainLength, readInt (length, 1, 8));
    changed |= storeIfDifferent (model.accentAmount, readInt (accentAmount, 0, 64));
    changed |= storeIfDifferent (model.accumulatorMode, readInt (accumulatorMode, 0, 1));
    changed |= storeIfDifferent (model.scaleQuantize, readBool (scaleOn));
    changed |= storeIfDifferent (model.scaleRoot, readInt (scaleRoot, 0, 11));
    changed |= storeIfDifferent (model.scaleType, readInt (scaleType, 0, 12));

    const int low = readInt (pitchRangeLow, 0, 127);
    const int high = readInt (pitchRangeHigh, 0, 127);
    changed |= storeIfDifferent (model.pitchRangeLow, std::min (low, high));
    changed |= storeIfDifferent (model.pitchRangeHigh, std::max (low, high));

    for (int step = 0; step < numTransposeSteps; ++step)
        changed |= storeIfDifferent (model.transposeSteps[step], readInt (transposeStep (step), -24, 24));

    changed |= storeIfDifferent (model.transposeLength, readInt (transposeLength, 1, 8));
    changed |= storeIfDifferent (model.transposeRate, readInt (transposeRate, 0, 3));

    chainChanged |= storeIfDifferent (model.memoryChainEnabled, readBool (chainOn));

    for (int step = 0; step < numChainSteps; ++step)
    {
        chainChanged |= storeIfDifferent (model.chainSlot[step], readInt (chainMemory (step), 0, 6));
        chainChanged |= storeIfDifferent (model.chainRepeats[step], readInt (chainRepeats (step), 1, 8));
    }

    if (chainChanged)
        resetChainPlayback();

    if (changed || chainChanged)
        modelRevision.fetch_add (1);
}
} // namespace quorva

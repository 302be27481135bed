#include "StageFields.h"
#include "../processor/StageSequencerAudioProcessor.h"
#include "../processor/ClockMath.h"

#include <algorithm>
#include <cmath>
#include <type_traits>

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
        case GlobalValueType::direction: setInt (model.direction, direction, 0, 4); break;
        case GlobalValueType::rate: setInt (model.rate, rate, 0, 11); break;
        case GlobalValueType::mainLength: setInt (model.mainLength, length, 1, 8); break;
        case GlobalValueType::accentAmount: setInt (model.accentAmount, accentAmount, 0, 64); break;
        case GlobalValueType::accumulatorMode: setInt (model.accumulatorMode, accumulatorMode, 0, 1); break;
        case GlobalValueType::scaleQuantize: setBool (model.scaleQuantize, scaleOn); break;
        case GlobalValueType::scaleRoot: setInt (model.scaleRoot, scaleRoot, 0, 11); break;
        case GlobalValueType::scaleType: setInt (model.scaleType, scaleType, 0, 12); break;
        case GlobalValueType::pitchRangeLow: setPitchRange (model.pitchRangeLow, pitchRangeLow, model.pitchRangeHigh, pitchRangeHigh, true); break;
        case GlobalValueType::pitchRangeHigh: setPitchRange (model.pitchRangeHigh, pitchRangeHigh, model.pitchRangeLow, pitchRangeLow, false); break;
        case GlobalValueType::transposeLength: setInt (model.transposeLength, transposeLength, 1, 8); break;
        case GlobalValueType::transposeRate: setInt (model.transposeRate, transposeRate, 0, 3); break;
        case GlobalValueType::memoryChainEnabled:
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

    forEachStageField ([&] (const auto& field)
    {
        using Field = std::decay_t<decltype (field)>;

        if constexpr (! isSwitch<Field>)
        {
            if (field.setterType != type)
                return;

            auto& live = (model.*field.live)[stage];
            const int index = ParameterIndex::stage (stage, field.hostField);

            if constexpr (isDecimal<Field>)
            {
                const float clamped = floatClamped (value, field.lo, field.hi);
                live = clamped;
                gestureWrite (index, clamped);
            }
            else if (field.kind == ParameterKind::choice)
            {
                // The parameter holds the choice; the model keeps the code it stands for.
                const int choice = nearestClamped (value, 0, choiceForConditionCode (field.hi));
                live = conditionCodeForChoice (choice);
                gestureWrite (index, (float) choice);
            }
            else
            {
                const int whole = nearestClamped (value, field.lo, field.hi);
                live = whole;
                gestureWrite (index, (float) whole);
            }
        }
    });

    bumpRevision();
}

void StageSequencerAudioProcessor::setStageToggle (int stage, int type, bool on)
{
    if (stage < 0 || stage >= numStages)
        return;

    forEachStageField ([&] (const auto& field)
    {
        if constexpr (isSwitch<std::decay_t<decltype (field)>>)
        {
            if (field.setterType == type)
            {
                (model.*field.live)[stage] = on;
                gestureWrite (ParameterIndex::stage (stage, field.hostField), on ? 1.0f : 0.0f);
            }
        }
    });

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
    for (int s = 0; s < numStages; ++s)
        forEachStageField ([&] (const auto& field)
        {
            pushValue (ParameterIndex::stage (s, field.hostField), parameterValueOf (field, (p.*field.plain)[s]));
        });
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
    bool changed = false;

    for (int s = 0; s < numStages; ++s)
        forEachStageField ([&] (const auto& field)
        {
            using Field = std::decay_t<decltype (field)>;
            auto& live = (model.*field.live)[s];
            const float read = parameterMirror.read (ParameterIndex::stage (s, field.hostField));

            if constexpr (isDecimal<Field>)
                changed |= storeIfApart (live, read);
            else if constexpr (isSwitch<Field>)
                changed |= storeIfDifferent (live, read != 0.0f);
            else if (field.kind == ParameterKind::choice)
                changed |= storeIfDifferent (live, conditionCodeForChoice ((int) read));
            else
                changed |= storeIfDifferent (live, (int) read);
        });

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

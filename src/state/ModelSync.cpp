/*
 * Keeps the live model and the host parameters in step, in both directions. A setter limits its
 * value, writes the parameter, then the model, then announces the edit to the listeners and
 * records the old and new values in the edit history. Bulk changes push a whole pattern or model
 * copy to the parameters before they store it in the model. The other way round, a pull copies the
 * mirrored parameter values into the model and raises the revision only if something differed.
 * Writes to fields marked as restarting the chain also reset chain playback.
 */
#include "ModelFields.h"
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
        // A NaN compares false with both bounds, so it would pass through the clamp, and it has no
        // integer to convert to.
        if (std::isnan (value))
            return lo;

        // With bounds 0 and 12, 7.5 gives 8, -3.0 gives 0 and 40.0 gives 12.
        return roundHalfAway (std::clamp (value, (double) lo, (double) hi));
    }

    float floatClamped (double value, float lo, float hi) noexcept
    {
        return std::isnan (value) ? lo : std::clamp ((float) value, lo, hi);
    }

    // Reports whether it stored anything, so that a pull can gather the answers into one flag and
    // raise the revision only for a real difference.
    template <typename T>
    bool storeIfDifferent (Relaxed<T>& field, T value) noexcept
    {
        if (field.load() == value)
            return false;

        field = value;
        return true;
    }

    // The tolerance keeps rounding from the trip through the normalised range from counting as a
    // change: against a stored 0.5, a read of 0.50005 is ignored and 0.501 is stored.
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

    // The value is made legal before it is normalised, so the parameter gets a position its range
    // allows. In a linear range of 0 to 10 with whole steps, 3.2 becomes 3 and is written as 0.3.
    // Telling the listeners is left to the caller.
    const auto& range = parameter->getNormalisableRange();
    const float normalised = range.convertTo0to1 (range.snapToLegalValue (plainValue));

    // Written also when the parameter holds a NaN, which compares unequal to everything.
    if (! (std::abs (parameter->getValue() - normalised) <= 0.0001f))
        parameter->setValue (normalised);
}

// Sends the value inside one begin/end gesture pair, so that the host sees a complete edit. It
// does not set the parameter: pushValue must have done that first, and the same snapping here
// makes the announced value agree with the written one.
void StageSequencerAudioProcessor::announceEdit (int index, float plainValue)
{
    auto* parameter = parameters[(size_t) index];

    if (parameter == nullptr)
        return;

    const auto& range = parameter->getNormalisableRange();
    parameter->beginChangeGesture();
    parameter->sendValueChangedMessageToListeners (range.convertTo0to1 (range.snapToLegalValue (plainValue)));
    parameter->endChangeGesture();
}

// The order matters. If the model were written before the parameter, a pull in between could put
// the parameter's old value back over the new one. The gesture comes last so that listeners it
// calls find both sides written. The two values are passed separately because a choice parameter
// holds a different number from the model.
template <typename Live, typename Value>
void StageSequencerAudioProcessor::setterWrite (int index, float plainValue, Live& live, Value modelValue)
{
    pushValue (index, plainValue);
    live = modelValue;
    announceEdit (index, plainValue);
}

//============================================================================== setters
void StageSequencerAudioProcessor::setGlobalValue (int type, double value)
{
    // Each gesture write sends (and the edit history keeps) the value the setter computed, never
    // the model read back: a block pulling in between may have put the parameter's old value there.
    forEachGlobalField ([&] (const auto& field)
    {
        using Field = std::decay_t<decltype (field)>;

        // The second test is needed because a caller passing noSetter itself would otherwise match
        // the fields that have no setter.
        if (field.setterType != type || field.setterType == noSetter)
            return;

        if (! field.staysWithInstance)
            markPresetEdited();

        // Read ahead of the write, because the history entry pairs the old value with the new one.
        const double before = (double) (model.*field.live).load();

        if constexpr (std::is_same_v<typename Field::PlainType, int32_t>)
        {
            // The pair function pushes, announces and records both ends itself. The return leaves
            // only this visit of the lambda, so the revision is still raised at the end.
            if (isPitchRangeEnd (field))
            {
                setPitchRangeEnd (type == GlobalValueType::pitchRangeLow, value);
                return;
            }

            const int whole = nearestClamped (value, field.lo, field.hi);
            setterWrite (field.hostIndex, (float) whole, model.*field.live, whole);
            editHistory.recordWrites ({ { modelFieldNumber (field, noFieldIndex), before, (double) whole } });
        }
        else if constexpr (std::is_same_v<typename Field::PlainType, bool>)
        {
            // 0.5 switches on; 0.49 and NaN both switch off.
            const bool on = value >= 0.5;
            setterWrite (field.hostIndex, on ? 1.0f : 0.0f, model.*field.live, on);
            editHistory.recordWrites ({ { modelFieldNumber (field, noFieldIndex), before, on ? 1.0 : 0.0 } });
        }

        if (field.restartsChain)
            resetChainPlayback();
    });

    bumpRevision();
}

void StageSequencerAudioProcessor::setPitchRangeEnd (bool low, double value)
{
    // The pair stays ordered: the end the setter moves wins, the other end follows it if needed.
    const auto& movedField = low ? pitchRangeLowField : pitchRangeHighField;
    const auto& otherField = low ? pitchRangeHighField : pitchRangeLowField;
    auto& other = model.*otherField.live;

    const int end = nearestClamped (value, movedField.lo, movedField.hi);
    // Both old values are read before either end is stored, for the history entry below.
    const int otherBefore = other.load();
    const int endBefore = (model.*movedField.live).load();
    // With ends at 40 and 60, and bounds that allow it, moving low to 72 lifts high to 72 as well,
    // while moving low to 50 leaves high at 60.
    const int otherEnd = low ? std::max (otherBefore, end) : std::min (otherBefore, end);
    // Both parameters lead and both model values follow before the first gesture, so that
    // neither a block nor whoever hears the gestures ever finds the pair out of order.
    pushValue (movedField.hostIndex, (float) end);
    pushValue (otherField.hostIndex, (float) otherEnd);
    model.*movedField.live = end;
    other = otherEnd;
    announceEdit (movedField.hostIndex, (float) end);
    announceEdit (otherField.hostIndex, (float) otherEnd);
    // Both ends go in one call, so the history receives them together, even when the other end did
    // not move and its two values are equal.
    editHistory.recordWrites ({ { modelFieldNumber (movedField, noFieldIndex), (double) endBefore, (double) end },
                                { modelFieldNumber (otherField, noFieldIndex), (double) otherBefore, (double) otherEnd } });
}

void StageSequencerAudioProcessor::setStageValue (int stage, int type, double value)
{
    if (stage < 0 || stage >= numStages)
        return;

    forEachStageField ([&] (const auto& field)
    {
        using Field = std::decay_t<decltype (field)>;

        // Switches are left out at compile time and go through setStageToggle, so a type number is
        // compared here with the numeric and choice fields only.
        if constexpr (! isSwitch<Field>)
        {
            if (field.setterType != type)
                return;

            auto& live = (model.*field.live)[stage];
            const int index = ParameterIndex::stage (stage, field.hostField);
            const double before = (double) live.load();
            double after = 0.0;

            if constexpr (isDecimal<Field>)
            {
                const float clamped = floatClamped (value, field.lo, field.hi);
                setterWrite (index, clamped, live, clamped);
                after = clamped;
            }
            else if (field.kind == ParameterKind::choice)
            {
                // The parameter holds the choice; the model keeps the code it stands for.
                const int choice = nearestClamped (value, 0, choiceForConditionCode (field.hi));
                setterWrite (index, (float) choice, live, conditionCodeForChoice (choice));
                // The history numbers model values, so it gets the code and not the choice.
                after = conditionCodeForChoice (choice);
            }
            else
            {
                const int whole = nearestClamped (value, field.lo, field.hi);
                setterWrite (index, (float) whole, live, whole);
                after = whole;
            }

            editHistory.recordWrites ({ { modelFieldNumber (field, stage), before, after } });
        }
    });

    markPresetEdited();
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
                const double before = (model.*field.live)[stage].load() ? 1.0 : 0.0;
                setterWrite (ParameterIndex::stage (stage, field.hostField), on ? 1.0f : 0.0f, (model.*field.live)[stage], on);
                editHistory.recordWrites ({ { modelFieldNumber (field, stage), before, on ? 1.0 : 0.0 } });
            }
        }
    });

    markPresetEdited();
    bumpRevision();
}

void StageSequencerAudioProcessor::setStepValue (const GlobalStepField& field, int step, int value)
{
    // Steps are bounded by stageCountMax, the length the step tables are numbered with, while the
    // stage setters stop at numStages.
    if (step < 0 || step >= stageCountMax)
        return;

    const int clamped = field.clamped (value);
    const int before = (model.*field.live)[step].load();
    setterWrite (field.hostIndex (step), (float) clamped, (model.*field.live)[step], clamped);
    editHistory.recordWrites ({ { modelFieldNumber (field, step), (double) before, (double) clamped } });

    if (field.restartsChain)
        resetChainPlayback();

    markPresetEdited();
    bumpRevision();
}

void StageSequencerAudioProcessor::setTransposeStep (int step, int semitones)
{
    setStepValue (transposeStepField, step, semitones);
}

// Memories count from 1 here. nextChainStep passes over a step whose value lies outside 1 to
// numMemorySlots, and advanceChain subtracts 1 to get the slot, so memory 3 plays slot 2.
void StageSequencerAudioProcessor::setChainStepMemory (int step, int memory)
{
    setStepValue (chainSlotField, step, memory);
}

// The number is the total of plays, not of extra ones: advanceChain starts a step at 1 and stays
// on it while the counter is below this value, so 3 holds the step for two more calls.
void StageSequencerAudioProcessor::setChainStepRepeats (int step, int repeats)
{
    setStepValue (chainRepeatsField, step, repeats);
}

//============================================================================== pushes
void StageSequencerAudioProcessor::pushStageValues (const Pattern& p) noexcept
{
    for (int s = 0; s < numStages; ++s)
        forEachStageField ([&] (const auto& field)
        {
            // The conversion matters for choice fields, where the pattern holds a code and the
            // parameter a choice.
            pushValue (ParameterIndex::stage (s, field.hostField), parameterValueOf (field, (p.*field.plain)[s]));
        });
}

void StageSequencerAudioProcessor::pushGlobalValues (const ModelValues& v) noexcept
{
    forEachGlobalField ([&] (const auto& field)
    {
        // A field without a host parameter lives in the model alone and has nothing to push to.
        if (field.hostIndex != noHostParameter)
            pushValue (field.hostIndex, (float) valueIn (field, v));
    });

    forEachGlobalStepField ([&] (const GlobalStepField& field)
    {
        for (int step = 0; step < stageCountMax; ++step)
            pushValue (field.hostIndex (step), (float) (v.globals.*field.plain)[step]);
    });
}

// The pattern's own values only: the other settings' parameters stay as they are. A push of them
// from a copy of the model could put back the value a setter on another thread has just written.
void StageSequencerAudioProcessor::pushPatternValues (const Pattern& pattern) noexcept
{
    pushStageValues (pattern);

    forEachGlobalField ([&] (const auto& field)
    {
        // Tested at compile time, so the body has to compile only for fields whose plain member
        // belongs to Pattern.
        if constexpr (isPatternSetting<std::decay_t<decltype (field)>>)
            pushValue (field.hostIndex, (float) (pattern.*field.plain));
    });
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

// Unlike installPattern, this calls neither bumpRevision nor announceParameterValues itself, so a
// caller that needs them has to see to it.
void StageSequencerAudioProcessor::commitModel (const ModelValues& values) noexcept
{
    const ScopedBulkWrite bulkWrite (*this);
    pushStageValues (values.pattern);
    pushGlobalValues (values);
    model.store (values);
}

void StageSequencerAudioProcessor::applyPattern (const Pattern& pattern, bool restart) noexcept
{
    const ScopedBulkWrite bulkWrite (*this);
    installPattern (pattern, restart);
}

// Takes no guard of its own, so the caller must already have one: applyPattern and queueMemoryLoad
// hold a ScopedBulkWrite, and tryLoadMemory holds memoryLock.
void StageSequencerAudioProcessor::installPattern (const Pattern& pattern, bool restart) noexcept
{
    pushPatternValues (pattern);
    model.storePattern (pattern);

    // A load taken on the audio thread passes false and leaves the playback position alone; a
    // paste, or a load while stopped, passes true.
    if (restart)
        restartPlayback();

    // Raised after the store, so that whoever notices the new revision finds the new pattern in
    // the model.
    bumpRevision();
    announceParameterValues();
}

//============================================================================== pulls
void StageSequencerAudioProcessor::pullParametersIntoModel() noexcept
{
    // Nothing written since the last pull means the model already holds what a pull would store.
    if (! parameterMirror.takeMoved())
        return;

    // The mirror gives one answer for all parameters and not which one moved, so both halves are
    // read through.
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

            // The |= evaluates its right side each time. A short-circuiting || would stop storing
            // values after the first change.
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
    // The cast drops any fraction, and the clamp keeps the result within the field's range before
    // it is compared or stored.
    const auto readInt = [this] (int index, int lo, int hi) { return std::clamp ((int) parameterMirror.read (index), lo, hi); };

    bool changed = false;
    bool chainChanged = false;

    forEachGlobalField ([&] (const auto& field)
    {
        using Field = std::decay_t<decltype (field)>;

        // Storing one range end by itself could leave low above high for a moment, so the two are
        // handled together after this loop.
        if (field.hostIndex == noHostParameter || isPitchRangeEnd (field))
            return;

        // Chain fields have a flag of their own, so that a change to some other setting does not
        // reset a running chain.
        auto& flag = field.restartsChain ? chainChanged : changed;

        if constexpr (std::is_same_v<typename Field::PlainType, bool>)
            flag |= storeIfDifferent (model.*field.live, parameterMirror.read (field.hostIndex) != 0.0f);
        else if constexpr (std::is_same_v<typename Field::PlainType, int32_t>)
            flag |= storeIfDifferent (model.*field.live, readInt (field.hostIndex, field.lo, field.hi));
    });

    // The host may hand over the pitch range ends in either order; the model keeps them ordered.
    const int low = readInt (pitchRangeLowField.hostIndex, pitchRangeLowField.lo, pitchRangeLowField.hi);
    const int high = readInt (pitchRangeHighField.hostIndex, pitchRangeHighField.lo, pitchRangeHighField.hi);
    // Parameters reading low 70 and high 50 are stored as 50 and 70. Only the model is sorted; the
    // parameters keep what the host gave them.
    changed |= storeIfDifferent (model.pitchRangeLow, std::min (low, high));
    changed |= storeIfDifferent (model.pitchRangeHigh, std::max (low, high));

    forEachGlobalStepField ([&] (const GlobalStepField& field)
    {
        auto& flag = field.restartsChain ? chainChanged : changed;

        for (int step = 0; step < stageCountMax; ++step)
            flag |= storeIfDifferent ((model.*field.live)[step], readInt (field.hostIndex (step), field.lo, field.hi));
    });

    // Done once, after the chain fields are stored, however many of them changed.
    if (chainChanged)
        resetChainPlayback();

    if (changed || chainChanged)
        modelRevision.fetch_add (1);
}
} // namespace quorva

/*
 * Checks that the processor's two copies of its settings, the parameters a host sees and the
 * PatternModel, stay in step. A setter stores its value in the model before its gesture reaches
 * the host; a bulk edit such as applyPattern writes the parameters first and the model last; a
 * pull copies parameters into the model. Observers and listeners that run code in the middle of a
 * write replay races between the audio and message threads at fixed moments. Other tests cover the
 * parameter table, the playback resets and the announcements that tell a host about bulk changes.
 */
#include "fuzz/ModelRanges.h"
#include "support/DistinctPattern.h"
#include "support/TestHost.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <functional>
#include <limits>
#include <thread>
#include <utility>

using namespace quorva;

namespace
{
/** Records the gesture writes a host would see. */
struct GestureLog : juce::AudioProcessorListener
{
    // Parameter index and value in the host's normalised 0 to 1 form; tests that need the real
    // value read it back through plain().
    std::vector<std::pair<int, float>> writes;
    // Kept in order of arrival, because a setter that changes two parameters must start with the
    // one the user edited.
    std::vector<int> gestureStarts;

    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float value) override { writes.emplace_back (index, value); }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override { gestureStarts.push_back (index); }
};

// GoogleTest builds a new fixture for each test, so every test starts with a processor in its
// initial state.
struct ModelSyncTest : ::testing::Test
{
    StageSequencerAudioProcessor p;
    // A reference to the live model and not a copy, so a load after a setter or pull sees the new
    // value. It has to be declared after p, which it is initialised from.
    const PatternModel& m = p.getModel();
    juce::AudioProcessorParameter& param (int index) { return *p.getParameters()[index]; }
    float plain (int index)
    {
        // The cast is unchecked: it relies on the processor's parameters all being ranged ones.
        // With the range, a normalised 1.0 for a pitch reads as 127.
        auto& ranged = static_cast<juce::RangedAudioParameter&> (param (index));
        return ranged.convertFrom0to1 (ranged.getValue());
    }
};
} // namespace

TEST_F (ModelSyncTest, ConstructionGivesInitialValuesAndRevisionOne)
{
    EXPECT_EQ (p.getModelRevision(), 1u);
    EXPECT_TRUE (p.capturePattern() == Pattern::initial());
    EXPECT_EQ (m.accentAmount.load(), 20);
    EXPECT_EQ (m.transposeRate.load(), 2);
    EXPECT_EQ (m.slewTimeMs.load(), 120.0f);
    EXPECT_EQ (p.getParameters().size(), numParameters);
    // A sample rate is in place before any host has prepared the processor.
    EXPECT_EQ (p.getCurrentSampleRate(), 44100.0);
}

TEST (ParameterTable, EachStageHasItsParametersInHostOrder)
{
    struct Expected { const char* suffix; const char* name; ParameterKind kind; float lo, hi, initial; };
    // The rows are looked up by field number, so they have to stand in the order of StageField,
    // with MOD last at fieldMod.
    const Expected expected[] {
        { "pitch", "Pitch", ParameterKind::integer, 0, 127, 60 },
        { "pulses", "Pulses", ParameterKind::integer, 1, 8, 1 },
        { "probability", "Probability", ParameterKind::floating, 0, 1, 1 },
        { "gate", "Gate", ParameterKind::floating, 0.05f, 1, 0.75f },
        { "ratchet", "Ratchet", ParameterKind::integer, 1, 4, 1 },
        { "velocity", "Velocity", ParameterKind::integer, 1, 127, 100 },
        { "condition", "Condition", ParameterKind::choice, 0, 7, 0 },
        { "acc_amount", "ACC AMT", ParameterKind::integer, -8, 8, 0 },
        { "acc_cycles", "ACC CYC", ParameterKind::integer, 1, 8, 4 },
        { "on", "ON/OFF", ParameterKind::toggle, 0, 1, 1 },
        { "acc", "ACC", ParameterKind::toggle, 0, 1, 0 },
        { "tie", "TIE", ParameterKind::toggle, 0, 1, 0 },
        { "slide", "SLIDE", ParameterKind::toggle, 0, 1, 0 },
        { "skip", "SKIP", ParameterKind::toggle, 0, 1, 0 },
        { "mod", "MOD", ParameterKind::integer, 0, 127, 64 },
    };

    const auto& table = parameterTable();
    ASSERT_EQ ((int) table.size(), numParameters);

    for (int stage = 0; stage < numStages; ++stage)
    {
        for (int field = 0; field <= fieldMod; ++field)
        {
            // The index goes through ParameterIndex::stage and is not counted up, because a
            // stage's MOD does not sit next to its other fields: stage 0 has it at 159.
            const auto& definition = table[(size_t) ParameterIndex::stage (stage, (StageField) field)];
            const auto& e = expected[field];
            // Ids and names count stages from 1 while the code counts from 0, so stage 0 is
            // "stage1_pitch" and "Stage 1 Pitch".
            EXPECT_EQ (definition.id, "stage" + juce::String (stage + 1) + "_" + e.suffix);
            EXPECT_EQ (definition.name, "Stage " + juce::String (stage + 1) + " " + e.name);
            EXPECT_EQ (definition.kind, e.kind) << definition.id;
            EXPECT_EQ (definition.minValue, e.lo) << definition.id;
            EXPECT_EQ (definition.maxValue, e.hi) << definition.id;
            EXPECT_EQ (definition.defaultValue, e.initial) << definition.id;
        }
    }

    EXPECT_EQ (table[ParameterIndex::direction].id, "global_direction");
    EXPECT_EQ (table[ParameterIndex::chainRepeats (7)].id, "chain_step8_repeats");

    // Each stage's MOD follows the parameters of the first release, one run of eight, then the lane's switches.
    EXPECT_EQ (ParameterIndex::stage (0, fieldMod), 159);
    EXPECT_EQ (ParameterIndex::stage (7, fieldMod), 166);
    EXPECT_EQ (table[ParameterIndex::modOut].id, "mod_out");
    EXPECT_EQ (table[ParameterIndex::modController].id, "mod_cc");
    EXPECT_EQ (table[ParameterIndex::modGlide].id, "mod_glide");
}

TEST_F (ModelSyncTest, SettersRoundClampAndWriteTheParameterInAGesture)
{
    GestureLog log;
    p.addListener (&log);

    // The field is a reference into the live model, so it is read after the setter has run and not
    // when the table is built.
    struct Case { int type; double value; int expected; const Relaxed<int32_t>& field; int parameter; };
    // A value is rounded, halves upwards, and kept in range: 12.6 becomes 13 and then 8, -2.5 ends
    // at 0. The 1e300 must be limited before it becomes an int, since converting a double that
    // does not fit is undefined. The last case sets the value the model already holds.
    const Case cases[] {
        { 2, 0.0, 1, m.mainLength, ParameterIndex::length },
        { 2, 12.6, 8, m.mainLength, ParameterIndex::length },
        { 1, 2.5, 3, m.rate, ParameterIndex::rate },
        { 1, -2.5, 0, m.rate, ParameterIndex::rate },
        { 3, 1e300, 64, m.accentAmount, ParameterIndex::accentAmount },
        { 11, 2.4999, 2, m.transposeRate, ParameterIndex::transposeRate },
    };

    for (const auto& c : cases)
    {
        // The log is emptied for each case so that the count below covers one setter call.
        log.writes.clear();
        p.setGlobalValue (c.type, c.value);
        EXPECT_EQ (c.field.load(), c.expected) << c.type << " " << c.value;
        // One call sends exactly one value write, even when the value does not change, as with the
        // transpose rate that starts at 2.
        ASSERT_EQ (log.writes.size(), 1u);
        EXPECT_EQ (log.writes[0].first, c.parameter);
        EXPECT_EQ (plain (c.parameter), (float) c.expected);
    }

    p.removeListener (&log);
}

TEST_F (ModelSyncTest, PitchRangeSettersKeepLowAtOrBelowHigh)
{
    GestureLog log;
    p.addListener (&log);
    // Low moves above high, so high is pulled up with it and both end at 80.
    p.setGlobalValue (8, 80);
    EXPECT_EQ (m.pitchRangeLow.load(), 80);
    EXPECT_EQ (m.pitchRangeHigh.load(), 80);
    // The edited end comes first and the end dragged along second. Editing the high end below
    // reverses the order.
    EXPECT_EQ (log.gestureStarts, (std::vector<int> { ParameterIndex::pitchRangeLow, ParameterIndex::pitchRangeHigh }));

    log.gestureStarts.clear();
    // High moves below low, which is still 80, so low is dragged down to 10.
    p.setGlobalValue (9, 10);
    EXPECT_EQ (m.pitchRangeLow.load(), 10);
    EXPECT_EQ (log.gestureStarts, (std::vector<int> { ParameterIndex::pitchRangeHigh, ParameterIndex::pitchRangeLow }));
    EXPECT_EQ (plain (ParameterIndex::pitchRangeLow), 10.0f);
    p.removeListener (&log);
}

TEST_F (ModelSyncTest, PitchRangeSettersSendTheValuesTheyComputedWhenABlockPullsInBetween)
{
    // A block pulls at the start of each gesture: it sees the parameters before the setter's
    // write reaches them. The gesture writes must still carry the edit.
    struct PullAtGestureStart : juce::AudioProcessorListener
    {
        // Held by reference, because the listener calls back into the same processor that is in
        // the middle of a setter.
        StageSequencerAudioProcessor& processor;
        explicit PullAtGestureStart (StageSequencerAudioProcessor& p) : processor (p) {}
        void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
        void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int) override { processor.pullParametersIntoModel(); }
    } pullAtGestureStart (p);

    p.addListener (&pullAtGestureStart);

    // The pull at the first gesture puts the old range back into the model. A setter that read the
    // model again after that would send the old low and high, so it has to send the values it
    // worked out at the start.
    p.setGlobalValue (8, 80);
    EXPECT_EQ (plain (ParameterIndex::pitchRangeLow), 80.0f);
    EXPECT_EQ (plain (ParameterIndex::pitchRangeHigh), 80.0f);

    // Here the dragged end goes down: the parameters still say 80 for low when its gesture begins,
    // and 30 must be sent all the same.
    p.setGlobalValue (9, 30);
    EXPECT_EQ (plain (ParameterIndex::pitchRangeLow), 30.0f);
    EXPECT_EQ (plain (ParameterIndex::pitchRangeHigh), 30.0f);

    p.removeListener (&pullAtGestureStart);
    // With the listener gone, one ordinary pull brings the model to what the parameters hold,
    // which shows that both ends of the edit arrived.
    p.pullParametersIntoModel();
    EXPECT_EQ (m.pitchRangeLow.load(), 30);
    EXPECT_EQ (m.pitchRangeHigh.load(), 30);
}

TEST_F (ModelSyncTest, ANaNInAParameterNeverTakesTheModelOutOfRange)
{
    // JUCE keeps a NaN in a float or switch parameter: the model keeps its value. An integer or
    // choice parameter turns the NaN into some whole number: the model takes it only inside the
    // parameter's range.
    using ParameterIndex::stage;
    // True where the parameter holds on to the NaN, so the whole pattern and both switches must
    // come through unchanged; false where only the range is checked.
    struct Case { int index; bool kept; };
    const Case cases[] {
        { stage (2, fieldProbability), true }, { stage (2, fieldGate), true }, { stage (2, fieldOn), true },
        { stage (2, fieldTie), true }, { ParameterIndex::scaleOn, true }, { ParameterIndex::chainOn, true },
        { stage (2, fieldPitch), false }, { stage (2, fieldPulses), false }, { stage (2, fieldRatchet), false },
        { stage (2, fieldVelocity), false }, { stage (2, fieldCondition), false }, { stage (2, fieldAccCycles), false },
        { ParameterIndex::rate, false }, { ParameterIndex::accentAmount, false }, { ParameterIndex::pitchRangeLow, false },
        { ParameterIndex::transposeStep (1), false }, { ParameterIndex::chainRepeats (3), false },
    };

    // The values are moved away from the initial ones, such as a gate of 0.5 instead of 0.75 and
    // the scale and chain switched on. A pull that answered a NaN with the default would otherwise
    // go unnoticed.
    p.setStageValue (2, 1, 3);
    p.setStageValue (2, 2, 0.4);
    p.setStageValue (2, 3, 0.5);
    p.setStageToggle (2, 2, true);
    p.setGlobalValue (5, 1);
    p.setGlobalValue (12, 1);
    p.pullParametersIntoModel();

    // A NaN has many bit patterns. These differ in the sign bit and in the payload, so a
    // comparison with one fixed pattern would miss some.
    for (const float nan : { std::numeric_limits<float>::quiet_NaN(), -std::numeric_limits<float>::quiet_NaN(), std::nanf ("7") })
    {
        for (const auto& c : cases)
        {
            // Taken anew for each case, since an integer or choice parameter may have changed the
            // model in an earlier one.
            const auto before = m.capture();
            // Written straight to the parameter, the way a host does it, so no setter can filter
            // the value first.
            param (c.index).setValue (nan);
            p.pullParametersIntoModel();
            const auto after = m.capture();
            // The helper returns an empty string when every value is in range, and otherwise text
            // that the failure message shows.
            EXPECT_EQ (quorva::test::findValueOutOfRange (after), juce::String()) << c.index;

            if (c.kept)
            {
                EXPECT_TRUE (after.pattern == before.pattern) << c.index;
                EXPECT_EQ (after.globals.scaleQuantize, before.globals.scaleQuantize);
                EXPECT_EQ (after.globals.memoryChainEnabled, before.globals.memoryChainEnabled);
            }

            // The next push puts the model's value back into the parameter.
            p.pushModelToParameters();
            // A push that writes only differences has to count a NaN as different. A test such as
            // abs (a - b) > limit is false for a NaN and would leave it in the parameter, and in
            // the cases after this one.
            EXPECT_TRUE (std::isfinite (param (c.index).getValue())) << c.index;
        }
    }
}

TEST_F (ModelSyncTest, StageSettersClampAndMapConditions)
{
    // The gate has a lower limit of 0.05, so asking for 0 does not give a note without length.
    p.setStageValue (0, 3, 0.0);
    EXPECT_EQ (m.gate[0].load(), 0.05f);

    // The setter takes the choice number and the model stores the condition code: choice 2 is code
    // 3. The parameter keeps the choice.
    p.setStageValue (1, 6, 2);
    EXPECT_EQ (m.condition[1].load(), 3);
    EXPECT_EQ (plain (ParameterIndex::stage (1, fieldCondition)), 2.0f);

    // The amount is signed, and the lowest value must pass unclamped.
    p.setStageValue (2, 7, -8);
    EXPECT_EQ (m.accAmount[2].load(), -8);

    p.setStageToggle (3, 4, true);
    EXPECT_TRUE (m.skip[3].load());
    EXPECT_EQ (param (ParameterIndex::stage (3, fieldSkip)).getValue(), 1.0f);
}

TEST_F (ModelSyncTest, RevisionMovesOnBadTypesButNotOnBadIndices)
{
    const auto start = p.getModelRevision();
    // Global types run from 0 to 12, so 13 names no field. The revision still moves by one, and so
    // it does for the unknown stage type below.
    p.setGlobalValue (13, 5);
    EXPECT_EQ (p.getModelRevision(), start + 1);
    p.setStageValue (0, 99, 5);
    EXPECT_EQ (p.getModelRevision(), start + 2);

    // Stages and steps run from 0 to 7. An index on either side of that leaves the setter without
    // effect, and the revision stays where it was.
    p.setStageValue (9, 0, 64);
    p.setStageToggle (-1, 0, false);
    p.setTransposeStep (8, 3);
    p.setChainStepMemory (8, 3);
    p.setChainStepRepeats (-1, 3);
    EXPECT_EQ (p.getModelRevision(), start + 2);
}

TEST_F (ModelSyncTest, ChainChangesRestartChainPlayback)
{
    // The host brings its own processor, so these checks go through proc and leave the fixture's p
    // aside.
    quorva::test::TestHost host;
    auto& proc = host.processor;
    const auto& chain = proc.getPlaybackState();

    // Puts the chain in the middle of playback, at step 3 with its anchor set, so that a restart
    // can be told from a chain that never ran. The cast is needed because the processor hands its
    // playback state out as const.
    const auto dirtyChain = [&]
    {
        const_cast<PlaybackState&> (chain).chainStepIndex = 3;
        const_cast<PlaybackState&> (chain).chainAnchor.set (4.0);
    };

    dirtyChain();
    proc.setChainStepRepeats (2, 4);
    EXPECT_EQ (chain.chainStepIndex.load(), -1);
    EXPECT_FALSE (chain.chainAnchor.isSet());

    dirtyChain();
    // The same change arriving through a host parameter: no setter runs, so the pull itself has to
    // notice that a chain step changed and restart the chain.
    proc.getParameters()[ParameterIndex::chainMemory (5)]->setValue (0.5f);
    proc.pullParametersIntoModel();
    EXPECT_EQ (proc.getModel().chainSlot[5].load(), 3);
    EXPECT_EQ (chain.chainStepIndex.load(), -1);
}

TEST_F (ModelSyncTest, EachGlobalSetterWritesItsFieldAndGesturesItsParameter)
{
    GestureLog log;
    p.addListener (&log);
    using namespace ParameterIndex;

    struct Case { int type; double value; int parameter; int expected; };
    // The low end is set to 30 before the high end is set to 99, so neither drags the other. The
    // switches take fractions: 0.7 and 0.5 both turn them on.
    const Case cases[] {
        { 0, 3, direction, 3 },          { 1, 9, rate, 9 },                    { 2, 5, length, 5 },
        { 3, 41, accentAmount, 41 },     { 4, 1, accumulatorMode, 1 },         { 5, 0.7, scaleOn, 1 },
        { 6, 7, scaleRoot, 7 },          { 7, 11, scaleType, 11 },             { 8, 30, pitchRangeLow, 30 },
        { 9, 99, pitchRangeHigh, 99 },   { 10, 3, transposeLength, 3 },        { 11, 1, transposeRate, 1 },
        { 12, 0.5, chainOn, 1 },
    };

    for (const auto& c : cases)
    {
        log.gestureStarts.clear();
        p.setGlobalValue (c.type, c.value);
        ASSERT_FALSE (log.gestureStarts.empty()) << c.type;
        // Only the first gesture is compared, because a pitch range setter may start a second one
        // for the other end.
        EXPECT_EQ (log.gestureStarts.front(), c.parameter) << c.type;
        EXPECT_EQ (plain (c.parameter), (float) c.expected) << c.type;
    }

    // Read once after all the setters have run. Each value still being there shows that no setter
    // wrote into another one's field, such as length into transpose length.
    const auto v = m.capture();
    EXPECT_EQ (v.pattern.direction, 3);
    EXPECT_EQ (v.pattern.rate, 9);
    EXPECT_EQ (v.pattern.mainLength, 5);
    EXPECT_EQ (v.globals.accentAmount, 41);
    EXPECT_EQ (v.globals.accumulatorMode, 1);
    EXPECT_TRUE (v.globals.scaleQuantize);
    EXPECT_EQ (v.globals.scaleRoot, 7);
    EXPECT_EQ (v.globals.scaleType, 11);
    EXPECT_EQ (v.globals.pitchRangeLow, 30);
    EXPECT_EQ (v.globals.pitchRangeHigh, 99);
    EXPECT_EQ (v.globals.transposeLength, 3);
    EXPECT_EQ (v.globals.transposeRate, 1);
    EXPECT_TRUE (v.globals.memoryChainEnabled);
    p.removeListener (&log);
}

TEST_F (ModelSyncTest, ConditionCodesAndChoicesConvertByTheirTables)
{
    // The two tables are not inverses. Code 2 has no choice of its own and is shown as choice 1,
    // which converts back to code 1, so from choice 2 on the code is one higher than the choice.
    const int codeForChoice[8] { 0, 1, 3, 4, 5, 6, 7, 8 };
    const int choiceForCode[9] { 0, 1, 1, 2, 3, 4, 5, 6, 7 };
    const auto conditionParameter = ParameterIndex::stage (5, fieldCondition);

    for (int choice = 0; choice < 8; ++choice)
    {
        EXPECT_EQ (conditionCodeForChoice (choice), codeForChoice[choice]) << choice;

        p.setStageValue (5, 6, choice);
        EXPECT_EQ (m.condition[5].load(), codeForChoice[choice]) << choice;
        EXPECT_EQ (plain (conditionParameter), (float) choice);

        // The setter above has already put the wanted code into the model. Going to choice 0 and
        // pulling first makes sure that the code checked below came from the second pull.
        param (conditionParameter).setValue (0.0f);
        p.pullParametersIntoModel();
        // Eight choices spread over 0 to 1 in steps of 1/7, so 3/7 is choice 3 and becomes code 4.
        param (conditionParameter).setValue ((float) choice / 7.0f);
        p.pullParametersIntoModel();
        EXPECT_EQ (m.condition[5].load(), codeForChoice[choice]) << choice;
    }

    for (int code = 0; code < 9; ++code)
    {
        EXPECT_EQ (choiceForConditionCode (code), choiceForCode[code]) << code;

        auto pattern = p.capturePattern();
        // Only a pattern can bring in code 2, as no choice converts to it. The parameter then
        // takes the nearest thing it has, choice 1.
        pattern.condition[5] = code;
        p.applyPattern (pattern, false);
        EXPECT_EQ (plain (conditionParameter), (float) choiceForCode[code]) << code;
    }
}

TEST_F (ModelSyncTest, ChainSwitchAndChainStepSettersRestartChainPlaybackAndOthersDoNot)
{
    quorva::test::TestHost host;
    auto& proc = host.processor;
    // The cast gives the test write access, so that it can place the chain in a playing state
    // before each call.
    auto& chain = const_cast<PlaybackState&> (proc.getPlaybackState());

    struct Case { const char* name; std::function<void()> call; bool resets; };
    const Case cases[] {
        { "chain on", [&] { proc.setGlobalValue (12, 1); }, true },
        { "chain off", [&] { proc.setGlobalValue (12, 0); }, true },
        { "chain step memory", [&] { proc.setChainStepMemory (4, 2); }, true },
        { "chain step repeats", [&] { proc.setChainStepRepeats (4, 3); }, true },
        { "transpose rate", [&] { proc.setGlobalValue (11, 1); }, false },
        { "length", [&] { proc.setGlobalValue (2, 4); }, false },
        { "transpose step", [&] { proc.setTransposeStep (4, 2); }, false },
        { "stage value", [&] { proc.setStageValue (4, 0, 70); }, false },
    };

    for (const auto& c : cases)
    {
        // Set again for each case, because the cases that restart the chain clear all four fields.
        chain.chainStepIndex = 3;
        chain.chainLastCycle = 12;
        chain.chainAnchor.set (4.0);
        chain.memoryAnchor.set (2.0);
        c.call();
        // Comparing with c.resets checks both directions: a chain edit must clear the field, and
        // any other edit must leave a running chain alone.
        EXPECT_EQ (chain.chainStepIndex.load() == -1, c.resets) << c.name;
        EXPECT_EQ (chain.chainLastCycle.load() == noCycle, c.resets) << c.name;
        EXPECT_EQ (chain.chainAnchor.isSet(), ! c.resets) << c.name;
        EXPECT_EQ (chain.memoryAnchor.isSet(), ! c.resets) << c.name;
    }
}

TEST_F (ModelSyncTest, PullCopiesHostValuesAndOrdersThePitchRange)
{
    // The host may move the two ends past each other, here low to 100 and high to 20. The
    // parameters have a range of 0 to 127, hence the division.
    param (ParameterIndex::pitchRangeLow).setValue (100.0f / 127.0f);
    param (ParameterIndex::pitchRangeHigh).setValue (20.0f / 127.0f);
    param (ParameterIndex::stage (4, fieldPitch)).setValue (1.0f);
    const auto start = p.getModelRevision();

    p.pullParametersIntoModel();
    // The model gets the two values in order, 20 and 100.
    EXPECT_EQ (m.pitchRangeLow.load(), 20);
    EXPECT_EQ (m.pitchRangeHigh.load(), 100);
    EXPECT_EQ (m.pitch[4].load(), 127);
    // The pull sorts only the model's copy. The host's parameter keeps the 100 it was given.
    EXPECT_EQ (plain (ParameterIndex::pitchRangeLow), 100.0f);
    EXPECT_EQ (p.getModelRevision(), start + 2);

    // No parameter has moved since the last pull, so this one must leave the revision alone.
    // Otherwise whoever compares revisions would see a change after every block.
    p.pullParametersIntoModel();
    EXPECT_EQ (p.getModelRevision(), start + 2);
}

TEST_F (ModelSyncTest, PushWritesOnlyWhatDiffersAndSnapsFloats)
{
    struct CountingParameterWrites : juce::AudioProcessorParameter::Listener
    {
        // Counts value changes over all parameters together; gestures do not count.
        int count = 0;
        void parameterValueChanged (int, float) override { ++count; }
        void parameterGestureChanged (int, bool) override {}
    } counter;

    for (auto* parameter : p.getParameters())
        parameter->addListener (&counter);

    // A new processor has both copies equal, so the push finds nothing to write.
    p.pushModelToParameters();
    EXPECT_EQ (counter.count, 0);

    auto pattern = p.capturePattern();
    // The probability parameter moves in steps of 0.01, so 0.333 is stored there as 0.33. Code 2
    // has no choice of its own and becomes choice 1.
    pattern.probability[0] = 0.333f;
    pattern.condition[1] = 2;
    p.applyPattern (pattern, false);
    EXPECT_NEAR (plain (ParameterIndex::stage (0, fieldProbability)), 0.33f, 1e-6);
    EXPECT_EQ (plain (ParameterIndex::stage (1, fieldCondition)), 1.0f);
    // The model is written from the pattern and not from the parameter, so until the next pull it
    // keeps the code that the parameter cannot express.
    EXPECT_EQ (m.condition[1].load(), 2);

    // The next block settles both on what the parameters can hold.
    p.pullParametersIntoModel();
    EXPECT_NEAR (m.probability[0].load(), 0.33f, 1e-6);
    EXPECT_EQ (m.condition[1].load(), 1);

    // The counter is a local and the processor outlives it, so it has to be taken off every
    // parameter before the test ends.
    for (auto* parameter : p.getParameters())
        parameter->removeListener (&counter);
}

TEST_F (ModelSyncTest, ApplyPatternRestartsTheWalkOnlyWhenAsked)
{
    quorva::test::TestHost host;
    auto& proc = host.processor;
    // Long enough to carry playback off stage 0. The assertion below makes sure of that, since the
    // later checks would mean nothing with the walk still at the start.
    host.play (30000);
    ASSERT_NE (proc.getPlaybackState().playingStage.load(), 0);

    auto pattern = proc.capturePattern();
    pattern.pitch[0] = 72;
    const auto revision = proc.getModelRevision();
    proc.applyPattern (pattern, false);
    EXPECT_NE (proc.getPlaybackState().playingStage.load(), 0);
    // The whole pattern counts as one edit, however many values it holds.
    EXPECT_EQ (proc.getModelRevision(), revision + 1);

    proc.applyPattern (pattern, true);
    EXPECT_EQ (proc.getPlaybackState().playingStage.load(), 0);
    EXPECT_FALSE (proc.getPlaybackState().hasLastPulse.load());
    EXPECT_EQ (proc.getModel().pitch[0].load(), 72);
}

TEST_F (ModelSyncTest, BulkEditsSurviveBlocksPullingAtTheSameTime)
{
    // The audio thread pulls in a loop while the message thread applies whole patterns. Once the
    // edits stop, the next pull must keep the last edit: the parameters may never fall behind.
    std::atomic<bool> editing { true };
    // The thread uses p and editing by reference, so it has to be joined before either of them
    // goes away.
    std::thread audio ([&]
    {
        while (editing.load())
            p.pullParametersIntoModel();
    });

    Pattern last;
    for (int round = 0; round < 3000; ++round)
    {
        last = Pattern::initial();
        for (int s = 0; s < 8; ++s)
        {
            // All values stay within their parameters' ranges, and only whole numbers and switches
            // vary, so the parameters can hold them exactly and the patterns can be compared with
            // ==. The last round, 2999, gives stage 0 the pitch 20993 % 128 = 1.
            last.pitch[s] = (round * 7 + s * 13) % 128;
            last.ratchet[s] = 1 + (round + s) % 4;
            last.on[s] = (round + s) % 3 != 0;
        }
        last.mainLength = 1 + round % 8;
        p.applyPattern (last, false);
    }

    // The flag has to fall before the join, or the thread would loop for ever and the join would
    // not return.
    editing = false;
    audio.join();
    // If a parameter still held a value from an earlier round, this pull would carry it into the
    // model and the comparison would fail.
    p.pullParametersIntoModel();
    EXPECT_TRUE (p.capturePattern() == last);
}

TEST (PlaybackResets, EachResetLeavesItsOwnFieldsAlone)
{
    PlaybackState s;
    // Gives the fields values that a reset does not leave behind, so a cleared field can be told
    // from an untouched one. It runs before each reset, since the one before has cleared some of
    // them.
    const auto dirty = [&s]
    {
        s.rememberPulse (5);
        s.lastRatchetIndex = 2;
        s.pulseInStage = 3;
        s.walkerPosition = 4;
        s.soundingNote = 61;
        s.noteOffCountdown = 100;
        s.lastNote = 61;
        s.glideStartBend = 3000;
        s.glideLength = 5760;
        s.glideElapsed = 40;
        s.accentCounters[2] = 3;
        s.chainStepIndex = 1;
        s.chainRepeatCounter = 2;
        s.chainLastCycle = 12;
        s.chainAnchor.set (8.0);
        s.memoryAnchor.set (4.0);
        s.playingStage = 5;
        s.playingTransposeStep = 6;
        s.chainPlayingStep = 1;
        s.chainRepeatCount = 2;
    };

    dirty();
    // Clears the pulse, the sounding note and the counters, but has no say over the chain.
    s.resetPlaybackState();
    EXPECT_FALSE (s.hasLastPulse.load());
    EXPECT_EQ (s.soundingNote.load(), -1);
    EXPECT_EQ (s.accentCounters[2].load(), 0);
    EXPECT_EQ (s.playingTransposeStep.load(), 0);
    EXPECT_EQ (s.glideLength.load(), 5760);      // kept: it matters only while a glide runs
    EXPECT_EQ (s.chainStepIndex.load(), 1);      // the chain is left alone
    EXPECT_TRUE (s.memoryAnchor.isSet());

    dirty();
    // The narrower reset: the walk and the glide start again, with 8192 as the centre of a 14-bit
    // pitch bend, while the accumulators, the transpose step and the chain go on.
    s.restartPlayback();
    EXPECT_EQ (s.playingStage.load(), 0);
    EXPECT_EQ (s.glideLength.load(), 0);
    EXPECT_EQ (s.glideStartBend.load(), 8192);
    EXPECT_EQ (s.accentCounters[2].load(), 3);    // accumulators keep counting
    EXPECT_EQ (s.playingTransposeStep.load(), 6);
    EXPECT_EQ (s.chainRepeatCounter.load(), 2);

    dirty();
    // The counterpart for the chain: it clears the chain's fields and the memory anchor and does
    // not touch the walk or the sounding note.
    s.resetChainPlayback();
    EXPECT_EQ (s.chainStepIndex.load(), -1);
    EXPECT_EQ (s.chainLastCycle.load(), noCycle);
    EXPECT_FALSE (s.chainAnchor.isSet());
    EXPECT_FALSE (s.memoryAnchor.isSet());
    EXPECT_EQ (s.chainPlayingStep.load(), -1);
    EXPECT_EQ (s.soundingNote.load(), 61);        // the note state is left alone
    EXPECT_EQ (s.playingStage.load(), 5);
}

//============================================================================== write orders
namespace
{
/** Runs `check` at every parameter write, the moment the value is recorded. */
struct WriteWatch : ParameterMirror::WriteObserver
{
    // Has to be set before the watch is registered. An empty std::function throws when called, and
    // valueRecorded is noexcept, so that would end the program.
    std::function<void (int)> check;
    int writes = 0;

    void valueRecorded (int index) noexcept override
    {
        ++writes;
        check (index);
    }
};

/** Runs `check` at every gesture and value write a host is sent. */
struct HostWriteWatch : juce::AudioProcessorListener
{
    // Runs inside the processor's write, on the thread that makes it, so it sees the model as it
    // is at that moment. It must be set before the first write.
    std::function<void()> check;
    int writes = 0;

    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override    { ++writes; check(); }
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int) override { ++writes; check(); }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
};
} // namespace

TEST (WriteOrders, AParameterWriteIsReadableBeforeItCountsAsMoved)
{
    // A block that takes the moved flag reads the values after it: a value stored after the flag
    // could be missed until some later write.
    ParameterMirror mirror;
    (void) mirror.takeMoved();
    float seen = 0.0f;
    bool movedTooEarly = false;

    WriteWatch watch;
    watch.check = [&] (int index)
    {
        // This runs inside record(), between the store of the value and the raising of the flag.
        // It has to read 42 already and find the flag still down.
        seen = mirror.read (index);
        movedTooEarly |= mirror.takeMoved();
    };

    mirror.observeWrites (&watch);
    mirror.record (7, 42.0f);
    // The watch is a local, so the mirror must let go of it before it ends.
    mirror.observeWrites (nullptr);

    EXPECT_EQ (watch.writes, 1);
    EXPECT_EQ (seen, 42.0f);
    EXPECT_FALSE (movedTooEarly);
    // The flag rises once the observer has returned, so it is there to be taken now.
    EXPECT_TRUE (mirror.takeMoved());
}

TEST_F (ModelSyncTest, BulkEditsWriteEveryParameterBeforeTheModel)
{
    // A block pulling in the middle of a bulk edit must find the model still as it was: the
    // parameters lead, and the model follows once they all hold the new values.
    p.seedRandom (17);
    const auto initial = Pattern::initial();
    const auto unlike = test::patternUnlikeTheInitialOne();

    // One pattern is put into memory 2, the clipboard and a saved state, so the load, paste and
    // state cases all have something to write that differs from the initial pattern.
    p.applyPattern (unlike, false);
    p.storeMemory (2);
    ASSERT_TRUE (p.copyMemory (2));
    juce::MemoryBlock stateOfUnlike;
    p.getStateInformation (stateOfUnlike);

    // The pattern each case starts from has to differ from what its write produces, or there would
    // be no change to watch.
    struct Case { const char* name; Pattern before; std::function<void()> write; };
    const Case cases[] {
        { "applyPattern", initial, [&] { p.applyPattern (unlike, false); } },
        { "memory load", initial, [&] { p.tryLoadMemory (2); } },
        { "PASTE", initial, [&] { p.pasteMemory (3); } },
        { "state load", initial, [&] { p.setStateInformation (stateOfUnlike.getData(), (int) stateOfUnlike.getSize()); } },
        { "RESET ALL", unlike, [&] { p.resetAll(); } },
        { "RANDOM", unlike, [&] { p.randomizePitches(); } },
        { "MUTATE", unlike, [&] { p.mutatePattern(); } },   // the initial pattern's probabilities may stay at 1
    };

    for (const auto& c : cases)
    {
        p.applyPattern (c.before, false);
        // Settles the model on the parameters first, so that a difference seen during the write
        // was caused by the write.
        p.pullParametersIntoModel();
        int modelAhead = 0;

        WriteWatch watch;
        // Adds one for each parameter write at which the model no longer equals the starting
        // pattern.
        watch.check = [&] (int) { modelAhead += p.capturePattern() != c.before; };
        p.observeParameterWrites (&watch);
        c.write();
        p.observeParameterWrites (nullptr);

        EXPECT_GT (watch.writes, 0) << c.name;
        EXPECT_EQ (modelAhead, 0) << c.name;
        // Without this, a write that never reached the model would pass the check above.
        EXPECT_NE (p.capturePattern(), c.before) << c.name;
    }
}

namespace
{
/** One setter call and what the model holds once it has run. */
struct SetterCase
{
    const char* name;
    bool patternValue;      // travels with a pattern into and out of memories
    std::function<void (StageSequencerAudioProcessor&)> set;
    // Asked in the middle of a write as well as after it, so it reads the model's fields directly
    // and changes nothing.
    std::function<bool (const PatternModel&)> modelHoldsIt;
};

const std::vector<SetterCase>& setterCases()
{
    using P = StageSequencerAudioProcessor;
    using M = const PatternModel;
    // Each value differs from the one the model starts with, or the check would pass before the
    // setter ran. 0.25 is exact in binary, so == is enough. The low end of 90 drags the high end
    // with it, so both are checked.
    static const std::vector<SetterCase> cases {
        { "pitch", true, [] (P& p) { p.setStageValue (2, StageValueType::pitch, 77); }, [] (M& m) { return m.pitch[2].load() == 77; } },
        { "probability", true, [] (P& p) { p.setStageValue (4, StageValueType::probability, 0.25); }, [] (M& m) { return m.probability[4].load() == 0.25f; } },
        { "condition", true, [] (P& p) { p.setStageValue (1, StageValueType::condition, 2); }, [] (M& m) { return m.condition[1].load() == 3; } },
        { "tie", true, [] (P& p) { p.setStageToggle (1, StageToggleType::tie, true); }, [] (M& m) { return m.tie[1].load(); } },
        { "rate", true, [] (P& p) { p.setGlobalValue (GlobalValueType::rate, 5); }, [] (M& m) { return m.rate.load() == 5; } },
        { "pitch range", false, [] (P& p) { p.setGlobalValue (GlobalValueType::pitchRangeLow, 90); },
                         [] (M& m) { return m.pitchRangeLow.load() == 90 && m.pitchRangeHigh.load() == 90; } },
        { "chain on", false, [] (P& p) { p.setGlobalValue (GlobalValueType::memoryChainEnabled, 1); }, [] (M& m) { return m.memoryChainEnabled.load(); } },
        { "transpose step", false, [] (P& p) { p.setTransposeStep (3, 7); }, [] (M& m) { return m.transposeSteps[3].load() == 7; } },
        { "chain memory", false, [] (P& p) { p.setChainStepMemory (0, 4); }, [] (M& m) { return m.chainSlot[0].load() == 4; } },
        { "chain repeats", false, [] (P& p) { p.setChainStepRepeats (2, 4); }, [] (M& m) { return m.chainRepeats[2].load() == 4; } },
    };
    return cases;
}

/** Counts every moment at which another thread could act on a processor's writes: each
    parameter value recorded for the blocks, and each gesture and value write a host is sent.
    `act` runs at the moment numbered `at`. */
struct WriteMoments : ParameterMirror::WriteObserver, juce::AudioProcessorListener
{
    WriteMoments (StageSequencerAudioProcessor& processor, int at, std::function<void()> actNow)
        : p (processor), target (at), act (std::move (actNow))
    {
        // The processor now holds this object's address twice, as observer and as listener, so the
        // object must stay in place until the destructor takes both back.
        p.observeParameterWrites (this);
        p.addListener (this);
    }

    ~WriteMoments() override
    {
        p.removeListener (this);
        p.observeParameterWrites (nullptr);
    }

    void moment()
    {
        // The count goes up before act runs. When act is itself a setter, its own writes come back
        // here with a higher count, so act runs once and does not call itself without end.
        if (count++ == target)
            act();
    }

    // Being noexcept, this ends the program if act throws.
    void valueRecorded (int) noexcept override                                          { moment(); }
    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override    { moment(); }
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int) override { moment(); }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}

    StageSequencerAudioProcessor& p;
    int target;
    std::function<void()> act;
    int count = 0;
};

/** Runs `write` on a fresh processor once for each moment of it, `act` at that moment, and
    then `check`; stops when `write` has fewer moments. */
void atEachMomentOf (const std::function<void (StageSequencerAudioProcessor&)>& prepare,
                     const std::function<void (StageSequencerAudioProcessor&)>& write,
                     const std::function<void (StageSequencerAudioProcessor&)>& act,
                     const std::function<void (StageSequencerAudioProcessor&, int)>& check)
{
    // For a write with 5 moments the runs 0 to 4 are checked. Run 5 finds no moment with its
    // number, so act has not run and the loop ends there.
    for (int at = 0;; ++at)
    {
        // A fresh processor for each run keeps the sequence of moments the same, so that number at
        // means the same point in the write each time.
        StageSequencerAudioProcessor p;
        prepare (p);
        int moments = 0;

        {
            // The inner block ends the watch before check runs, so a pull or setter inside check
            // is not counted and cannot start act.
            WriteMoments watch (p, at, [&] { act (p); });
            write (p);
            // Copied out because the watch, and its count with it, is gone after the block.
            moments = watch.count;
        }

        if (at >= moments)
            return;

        check (p, at);
    }
}
} // namespace

TEST_F (ModelSyncTest, SettersWriteTheModelBeforeTheirGesture)
{
    // Whoever hears the gesture (the host, the editor) may read the model back at once.
    for (const auto& c : setterCases())
    {
        int modelBehind = 0;
        HostWriteWatch watch;
        // Evaluated at the start of the gesture and at its value write, so the model has to be
        // right before the first of them.
        watch.check = [&] { modelBehind += ! c.modelHoldsIt (m); };
        p.addListener (&watch);
        c.set (p);
        p.removeListener (&watch);

        // A setter that sent nothing would leave modelBehind at 0 and pass without having been
        // tested.
        EXPECT_GT (watch.writes, 0) << c.name;
        EXPECT_EQ (modelBehind, 0) << c.name;
    }
}

TEST (WriteOrders, ABlockPullingAtAnyMomentOfASetterKeepsItsValue)
{
    // The block's pull copies the parameters into the model: it must never find the model
    // ahead of the parameter and copy the old value back over the setter's.
    for (const auto& c : setterCases())
        atEachMomentOf ([] (auto&) {}, c.set,
                        [] (auto& p) { p.pullStageParameters(); p.pullGlobalParameters(); },
                        [&] (auto& p, int at) { EXPECT_TRUE (c.modelHoldsIt (p.getModel())) << c.name << " with a pull at moment " << at; });
}

TEST (WriteOrders, ASetterAtAnyMomentOfAMemoryLoadKeepsItsValue)
{
    // A chain step loads a memory on the audio thread while the user sets a chain step, a
    // transpose step or the scale: the load writes the pattern's values only, never a copy of
    // the others taken before the setter ran.
    const auto storeUnlikePattern = [] (StageSequencerAudioProcessor& p)
    {
        // Memory 1 gets a pattern unlike the current one, so the load has many parameters to write
        // and gives the setter many moments to fall into.
        p.applyPattern (test::patternUnlikeTheInitialOne(), false);
        p.storeMemory (1);
        p.applyPattern (Pattern::initial(), false);
        p.pullParametersIntoModel();
    };

    for (const auto& c : setterCases())
    {
        if (c.patternValue)
            continue;   // the load itself replaces those

        // The roles are turned round here: the load is the write being walked through, and the
        // setter is what cuts in.
        atEachMomentOf (storeUnlikePattern, [] (auto& p) { p.tryLoadMemory (1); },
                        [&] (auto& p) { c.set (p); },
                        [&] (auto& p, int at)
                        {
                            // Stands for the next block. The value has to be in the parameter too,
                            // or this pull would take it out of the model again.
                            p.pullParametersIntoModel();
                            EXPECT_TRUE (c.modelHoldsIt (p.getModel())) << c.name << " set at moment " << at;
                        });
    }
}

//============================================================================== host announcements
namespace juce
{
// JUCE defines this function but does not declare it in its public headers. The declaration has to
// match the definition, or the test will not link.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

TEST (HostAnnouncements, BulkChangesAreAnnouncedAfterwardsFromTheMessageThreadWithoutValueWrites)
{
    // Makes the test's thread the message thread. It is declared first so that it is destroyed
    // last, after the host and its processor.
    const juce::ScopedJuceInitialiser_GUI messageThread;
    test::TestHost host;
    auto& proc = host.processor;

    struct Log : juce::AudioProcessorListener
    {
        // The last three count what must not happen: an announcement from another thread, one that
        // lacks either of its two flags, and a value or gesture write sent to the host.
        int announcements = 0, elsewhere = 0, otherDetails = 0, hostWrites = 0;

        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& details) override
        {
            ++announcements;
            elsewhere += ! juce::MessageManager::existsAndIsCurrentThread();
            otherDetails += ! (details.parameterInfoChanged && details.nonParameterStateChanged);
        }

        void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override    { ++hostWrites; }
        void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int) override { ++hostWrites; }
    } log;

    proc.addListener (&log);

    // Longer than a few periods of the announcing timer.
    const auto announcementsAfterAWhile = [&]
    {
        // No message loop runs in a test, so a timer callback arrives only while the queue is
        // emptied by hand here.
        const auto until = juce::Time::getMillisecondCounter() + 250;

        while (juce::Time::getMillisecondCounter() < until)
        {
            while (juce::dispatchNextMessageOnSystemQueue (true)) {}
            // Gives the timer time to post its next message, instead of spinning on an empty
            // queue.
            juce::Thread::sleep (5);
        }

        // Returns the count and sets it back to 0, so that each case starts from nothing.
        return std::exchange (log.announcements, 0);
    };

    proc.storeMemory (0);
    ASSERT_TRUE (proc.copyMemory (0));
    juce::MemoryBlock state;
    proc.getStateInformation (state);
    // Lets announcements caused by the preparation go out now, so that the first case does not
    // count them.
    announcementsAfterAWhile();

    struct Case { const char* name; std::function<void()> change; int expected; };
    // Three changes in a row still give one announcement, as they all wait for the same timer.
    // Loading a state announces nothing by itself; the preset case gets its one from the extra
    // call to announceParameterValues.
    const Case cases[] {
        { "applyPattern", [&] { proc.applyPattern (test::patternUnlikeTheInitialOne(), false); }, 1 },
        { "PASTE", [&] { proc.pasteMemory (1); }, 1 },
        { "RESET ALL", [&] { proc.resetAll(); }, 1 },
        { "RANDOM", [&] { proc.randomizePitches(); }, 1 },
        { "MUTATE", [&] { proc.mutatePattern(); }, 1 },
        { "several at once", [&] { proc.resetAll(); proc.randomizePitches(); proc.pasteMemory (2); }, 1 },
        { "preset load", [&] { proc.setStateInformation (state.getData(), (int) state.getSize()); proc.announceParameterValues(); }, 1 },
        // A host that loads a project knows it changed the values.
        { "state load", [&] { proc.setStateInformation (state.getData(), (int) state.getSize()); }, 0 },
    };

    for (const auto& c : cases)
    {
        c.change();
        // Nothing may go out during the change itself. The announcement waits until the message
        // thread gets to its queue.
        EXPECT_EQ (log.announcements, 0) << c.name;
        EXPECT_EQ (announcementsAfterAWhile(), c.expected) << c.name;
    }

    // A load on the audio thread is announced by the message thread once it runs.
    proc.applyPattern (Pattern::initial(), false);
    announcementsAfterAWhile();
    host.processBlock (0);      // the host plays: the load is queued for the audio thread
    proc.queueMemoryLoad (0);
    // The playing runs on another thread so that the queued load happens away from the message
    // thread. The join makes it safe to read the plain counters afterwards.
    std::thread audio ([&] { host.play (48000); });
    audio.join();
    EXPECT_EQ (proc.getPendingMemoryLoad(), -1);
    // The load is done, but this thread has not emptied its queue yet, so the host must not have
    // heard of it.
    EXPECT_EQ (log.announcements, 0);
    EXPECT_EQ (announcementsAfterAWhile(), 1);

    EXPECT_EQ (log.elsewhere, 0);
    EXPECT_EQ (log.otherDetails, 0);
    EXPECT_EQ (log.hostWrites, 0);
    // The log is destroyed before the host's processor, which would be left with a dangling
    // listener.
    proc.removeListener (&log);
}

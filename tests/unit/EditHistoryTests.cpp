/*
 * Checks undo and redo at two levels. The first tests edit a whole processor loaded with a rich
 * state, then compare its saved bytes before the edit, after it, after undo and after redo. The
 * Gathering tests feed single writes to an EditHistory with a clock they move by hand, to pin down
 * when writes join one step. Both rest on the same rule: a step holds the fields it changed, with
 * their values before and after.
 */
#include "StateBytes.h"
#include "editor/actions/PresetLibrary.h"
#include "state/FactoryPresets.h"
#include "state/ModelFields.h"
#include "support/DistinctPattern.h"
#include "support/TestHost.h"

#include <gtest/gtest.h>

namespace quorva
{
namespace
{
using namespace test;

/** A rich state: a pattern, three memories, a chain, a preset name and instance settings away
    from their defaults. */
juce::MemoryBlock richState()
{
    // The order matters, since storeMemory keeps the pattern current at that moment. Memories 0, 2
    // and 5 end up filled and the others stay empty, which the save, clear and paste cases rely
    // on.
    TestHost host;
    auto& p = host.processor;
    p.applyPattern (patternUnlikeTheInitialOne(), true);
    p.storeMemory (0);
    p.applyPattern (Pattern::initial(), true);
    p.storeMemory (2);
    p.setStageValue (1, StageValueType::pitch, 67);
    // Moves the probability off 1.0, so that the DoubleClickReset case has something to change.
    p.setStageValue (3, StageValueType::probability, 0.6);
    p.storeMemory (5);
    // Chain steps count memories from 1: the values 1 and 3 stand for the memories stored above as
    // 0 and 2.
    p.setChainStepMemory (0, 1);
    p.setChainStepMemory (1, 3);
    p.setChainStepRepeats (1, 2);
    p.setGlobalValue (GlobalValueType::outputChannel, 4);
    // The pitch range case later sets the high end to 30, below this low end, so that one edit has
    // to move two values.
    p.setGlobalValue (GlobalValueType::pitchRangeLow, 40);
    p.setCurrentPresetName ("Before");
    return saveState (p);
}

/** A processor holding the rich state, loaded as a host loads it: with no steps to undo. */
struct UndoFixture
{
    TestHost host;
    StageSequencerAudioProcessor& p = host.processor;

    UndoFixture()
    {
        // Stopped: a playing chain would load memories between the edits, which no undo takes back.
        host.playHead.playing = false;
        loadState (p, richState());
        // Puts a pattern on the clipboard for the Paste case. Copying leaves no step behind, as
        // the tests that count steps from here depend on.
        EXPECT_TRUE (p.copyMemory (5));
        host.processBlock (host.blockSize);
    }
};

// The name becomes part of the GoogleTest name, so it must be unique and made of letters, digits
// or underscores.
struct StepCase
{
    const char* name;
    std::function<void (StageSequencerAudioProcessor&)> edit;
};

// Lets GoogleTest print the case by name instead of dumping its bytes.
std::ostream& operator<< (std::ostream& out, const StepCase& c) { return out << c.name; }

// Writes `moves` values starting with `from` itself, so 40.0, 1.0 and 50 give 40 to 89. The
// gesture around them makes the whole drag one step.
void drag (StageSequencerAudioProcessor& p, int stage, int type, double from, double step, int moves)
{
    p.beginEditGesture();

    for (int move = 0; move < moves; ++move)
        p.setStageValue (stage, type, from + step * move);

    p.endEditGesture();
}

void loadFactoryPreset (StageSequencerAudioProcessor& p, int index)
{
    PresetLibrary library (p, UserFolders{}, {});
    // A failing ASSERT leaves only this helper; the calling test goes on and fails as well.
    ASSERT_TRUE (library.loadFactoryPreset (factoryPresets()[(size_t) index].name));
}

// Each case must change the rich state, and must do so as exactly one step. Single values are
// recorded by their setters, while actions that touch many fields are wrapped in performEdit,
// which gathers them under one name.
const StepCase stepCases[] {
    { "KnobDragOfFiftyChanges", [] (auto& p) { drag (p, 2, StageValueType::pitch, 40.0, 1.0, 50); } },
    { "DragBackToWhereItStartedAndOnward", [] (auto& p) { drag (p, 0, StageValueType::gate, 0.2, 0.01, 50); } },
    { "TypedValue", [] (auto& p) { p.setStageValue (4, StageValueType::velocity, 33.0); } },
    { "DoubleClickReset", [] (auto& p) { p.setStageValue (3, StageValueType::probability, 1.0); } },
    { "ConditionChoice", [] (auto& p) { p.setStageValue (6, StageValueType::condition, 4.0); } },
    { "Toggle", [] (auto& p) { p.setStageToggle (5, StageToggleType::skip, true); } },
    { "PitchRangeEndPushingTheOther", [] (auto& p) { p.setGlobalValue (GlobalValueType::pitchRangeHigh, 30.0); } },
    { "TransposeStep", [] (auto& p) { p.setTransposeStep (2, -7); } },
    { "ChainStepMemory", [] (auto& p) { p.setChainStepMemory (3, 6); } },
    { "ChainSwitch", [] (auto& p) { p.setGlobalValue (GlobalValueType::memoryChainEnabled, 1.0); } },
    { "OutputChannel", [] (auto& p) { p.setGlobalValue (GlobalValueType::outputChannel, 11.0); } },
    { "Clock", [] (auto& p) { p.setGlobalValue (GlobalValueType::clock, 1.0); } },
    { "Run", [] (auto& p) { p.setGlobalValue (GlobalValueType::run, 1.0); } },
    { "Keys", [] (auto& p) { p.setGlobalValue (GlobalValueType::keys, 2.0); } },
    { "Random", [] (auto& p) { p.performEdit ("RANDOM", [&] { p.randomizePitches(); }); } },
    { "Mutate", [] (auto& p) { p.performEdit ("MUTATE", [&] { p.mutatePattern(); }); } },
    { "ResetAll", [] (auto& p) { p.performEdit ("RESET ALL", [&] { p.resetAll(); }); } },
    { "Paste", [] (auto& p) { p.performEdit ("PASTE", [&] { p.pasteMemory (1); }); } },
    { "SaveIntoAFilledSlot", [] (auto& p) { p.performEdit ("SAVE", [&] { p.storeMemory (0); }); } },
    { "SaveIntoAnEmptySlot", [] (auto& p) { p.performEdit ("SAVE", [&] { p.storeMemory (3); }); } },
    { "Clear", [] (auto& p) { p.performEdit ("CLEAR", [&] { p.clearMemory (2); }); } },
    { "FactoryPresetLoad", [] (auto& p) { loadFactoryPreset (p, 3); } },
};

struct EveryKindOfStep : ::testing::TestWithParam<StepCase> {};

/** The state document as text, to show what differs. */
juce::String documentOf (const juce::MemoryBlock& state)
{
    // An unreadable state gives an empty string, so a failure message can still be built.
    const auto document = juce::AudioProcessor::getXmlFromBinary (state.getData(), (int) state.getSize());
    return document != nullptr ? document->toString() : juce::String();
}

TEST_P (EveryKindOfStep, UndoRestoresTheWholeStateAndRedoTheEditedOne)
{
    UndoFixture f;
    auto& p = f.p;
    const auto before = saveState (p);

    GetParam().edit (p);
    // A block runs after the edit, the undo and the redo, so the comparisons also cover what
    // processing does to the state.
    f.host.processBlock (f.host.blockSize);
    const auto after = saveState (p);
    // Without this check, an edit that did nothing would pass the undo comparison below for free.
    ASSERT_NE (after, before) << "the edit changed nothing";
    // This is where the drags prove that their fifty writes were gathered.
    EXPECT_EQ (p.getEditHistory().numUndoSteps(), 1);

    ASSERT_TRUE (p.undoEdit());
    f.host.processBlock (f.host.blockSize);
    // Compares the whole saved state and not just the edited field, so a side effect the undo
    // forgot also fails.
    EXPECT_EQ (saveState (p), before) << documentOf (saveState (p)) << "\nbefore:\n" << documentOf (before);
    EXPECT_FALSE (p.getEditHistory().canUndo());

    ASSERT_TRUE (p.redoEdit());
    f.host.processBlock (f.host.blockSize);
    EXPECT_EQ (saveState (p), after) << documentOf (saveState (p)) << "\nafter:\n" << documentOf (after);
    EXPECT_FALSE (p.getEditHistory().canRedo());
}

INSTANTIATE_TEST_SUITE_P (EditHistory, EveryKindOfStep, ::testing::ValuesIn (stepCases),
                          [] (const auto& info) { return std::string (info.param.name); });

TEST (EditHistory, RandomThenMutateThenTwoUndosGiveBackThePatternBeforeBoth)
{
    UndoFixture f;
    auto& p = f.p;
    const auto before = saveState (p);

    p.performEdit ("RANDOM", [&] { p.randomizePitches(); });
    const auto afterRandom = saveState (p);
    p.performEdit ("MUTATE", [&] { p.mutatePattern(); });
    EXPECT_EQ (p.getEditHistory().nextUndoName(), "MUTATE");

    ASSERT_TRUE (p.undoEdit());
    // The first undo must stop between the two edits and not run back to the start.
    EXPECT_EQ (saveState (p), afterRandom);
    EXPECT_EQ (p.getEditHistory().nextUndoName(), "RANDOM");
    ASSERT_TRUE (p.undoEdit());
    EXPECT_EQ (saveState (p), before);
    // Nothing is left to undo, since loading the rich state recorded no step.
    EXPECT_FALSE (p.undoEdit());
}

TEST (EditHistory, StepsAreNamedAfterTheEditOrTheValueTheControlChanged)
{
    UndoFixture f;
    auto& p = f.p;

    p.setStageValue (2, StageValueType::pitch, 50.0);
    // Names count stages and chain steps from 1, while the setters count from 0: stage 2 reads
    // "Stage 3" and chain step 4 reads "Chain Step 5".
    EXPECT_EQ (p.getEditHistory().nextUndoName(), "Stage 3 Pitch");
    drag (p, 0, StageValueType::accAmount, 1.0, 1.0, 3);
    EXPECT_EQ (p.getEditHistory().nextUndoName(), "Stage 1 ACC AMT");
    p.setChainStepRepeats (4, 5);
    EXPECT_EQ (p.getEditHistory().nextUndoName(), "Chain Step 5 Repeats");
    loadFactoryPreset (p, 0);
    EXPECT_EQ (p.getEditHistory().nextUndoName(), "Preset " + factoryPresets()[0].name);

    ASSERT_TRUE (p.undoEdit());
    EXPECT_EQ (p.getEditHistory().nextRedoName(), "Preset " + factoryPresets()[0].name);
}

TEST (EditHistory, AnEditAfterAnUndoDropsTheRedoStepsAndAnEditThatChangesNothingKeepsThem)
{
    UndoFixture f;
    auto& p = f.p;

    p.setStageValue (0, StageValueType::pulses, 5.0);
    p.setStageToggle (0, StageToggleType::tie, true);
    ASSERT_TRUE (p.undoEdit());

    // An empty edit and a write of the value already there both record no step, so the undone tie
    // can still be redone.
    p.performEdit ("RANDOM", [] {});
    p.setStageValue (0, StageValueType::pulses, 5.0);
    EXPECT_TRUE (p.getEditHistory().canRedo()) << "nothing changed: no step";

    // A real change starts a new line of history, and the undone step can no longer be redone.
    p.setStageValue (0, StageValueType::ratchet, 3.0);
    EXPECT_FALSE (p.getEditHistory().canRedo());
    EXPECT_FALSE (p.redoEdit());
}

TEST (EditHistory, WhatTheHostChangedBetweenAnEditAndItsUndoStaysUnlessTheStepChangedIt)
{
    UndoFixture f;
    auto& p = f.p;
    // Changes a value the way a host does, through the parameter in its normalised range, and then
    // runs a block so that the model has taken it over before anything is checked.
    const auto automate = [&] (int index, float plain)
    {
        auto* parameter = dynamic_cast<juce::RangedAudioParameter*> (p.getParameters()[index]);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (plain));
        f.host.processBlock (f.host.blockSize);
    };

    const int pitchBefore = p.getModel().pitch[2];
    // Two steps now lie on the history: the drag of stage 2, ending on 74, and RANDOM on top of
    // it.
    drag (p, 2, StageValueType::pitch, 70.0, 1.0, 5);
    p.performEdit ("RANDOM", [&] { p.randomizePitches(); });
    const auto randomPitches = p.capturePattern();

    automate (ParameterIndex::stage (2, fieldVelocity), 20.0f);     // the step left it alone
    automate (ParameterIndex::swing, 66.0f);
    automate (ParameterIndex::stage (0, fieldPitch), 99.0f);        // RANDOM changed it

    ASSERT_TRUE (p.undoEdit());
    f.host.processBlock (f.host.blockSize);
    // Undoing RANDOM writes back the 60 it had replaced, over the host's 99. Velocity and swing
    // were not part of the step, so the host's 20 and 66 stay.
    EXPECT_EQ (p.getModel().pitch[0].load(), 60);
    EXPECT_EQ (p.getModel().velocity[2].load(), 20);
    EXPECT_EQ (p.getModel().swing.load(), 66);

    ASSERT_TRUE (p.undoEdit());
    f.host.processBlock (f.host.blockSize);
    EXPECT_EQ (p.getModel().pitch[2].load(), pitchBefore);
    EXPECT_EQ (p.getModel().velocity[2].load(), 20);

    // The first redo repeats the drag and the second RANDOM. Stage 0 gets the random pitch the
    // step recorded, not a new one and not the host's 99.
    ASSERT_TRUE (p.redoEdit());
    ASSERT_TRUE (p.redoEdit());
    f.host.processBlock (f.host.blockSize);
    EXPECT_EQ (p.capturePattern().pitch[0], randomPitches.pitch[0]);
    EXPECT_EQ (p.getModel().velocity[2].load(), 20);
    EXPECT_EQ (p.getModel().swing.load(), 66);
}

TEST (EditHistory, AStateTheHostLoadsIsNoStep)
{
    UndoFixture f;
    auto& p = f.p;
    const auto state = saveState (p);

    p.setStageValue (0, StageValueType::velocity, 12.0);
    loadState (p, state);
    // The load adds no step, and it does not drop the one recorded before it either.
    EXPECT_EQ (p.getEditHistory().numUndoSteps(), 1);
    EXPECT_EQ (p.getEditHistory().nextUndoName(), "Stage 1 Velocity");
}

//============================================================================== gathering writes into steps
struct Gathering : ::testing::Test
{
    // A clock the tests move by hand, read by the history through the lambda. It is declared first
    // so that it has its value before the history is built.
    uint32_t now = 1000;
    EditHistory history { [this] { return now; } };

    // Finds the number of a field by its attribute name and stage. Fields outside the stage tables
    // are passed over even when their attribute matches, and noFieldIndex comes back when nothing
    // fits.
    static int number (const char* attribute, int stage)
    {
        int found = noFieldIndex;
        forEachModelField ([&] (int n, const auto& field, int index)
        {
            if (index == stage && juce::String (field.attribute) == attribute && isStageTableField<std::decay_t<decltype (field)>>)
                found = n;
        });
        return found;
    }

    void write (const char* attribute, int stage, double before, double after, uint32_t millisecondsLater = 0)
    {
        // The clock moves before the write, so millisecondsLater is the gap since the write
        // before.
        now += millisecondsLater;
        history.recordWrites ({ { number (attribute, stage), before, after } });
    }
};

TEST_F (Gathering, AWheelBurstIsOneStepUntilHalfASecondOfQuiet)
{
    write ("pitch", 0, 60, 61);
    write ("pitch", 0, 61, 62, 300);
    // The quiet time counts from the latest write, not the first: this one comes 799 ms after the
    // burst began and still joins it.
    write ("pitch", 0, 62, 63, 499);
    EXPECT_EQ (history.numUndoSteps(), 1);

    write ("pitch", 0, 63, 64, 501);
    EXPECT_EQ (history.numUndoSteps(), 2);

    write ("gate", 0, 0.5, 0.6, 10);
    EXPECT_EQ (history.numUndoSteps(), 3) << "another control's write starts a step of its own";

    // Undo hands out the newest step first: the gate write, then the pitch write that came after
    // the pause. The second holds 63 to 64 alone, which shows that the burst before it was closed.
    const auto* step = history.takeUndo();
    ASSERT_NE (step, nullptr);
    EXPECT_EQ (step->fields.size(), 1u);
    step = history.takeUndo();
    ASSERT_EQ (step->fields.size(), 1u);
    EXPECT_EQ (step->fields[0].before, 63);
    EXPECT_EQ (step->fields[0].after, 64);
}

TEST_F (Gathering, EveryToggleClickIsAStepAndAGestureIsOneWhateverItsPace)
{
    write ("skip", 0, 0, 1);
    // Two clicks 50 ms apart, well inside the time that would join two pitch writes, still make
    // two steps.
    write ("skip", 0, 1, 0, 50);
    EXPECT_EQ (history.numUndoSteps(), 2);

    history.beginGesture();
    write ("pitch", 1, 60, 61, 10);
    // Inside a gesture even gaps of 2000 ms do not split the step, and it already counts while the
    // gesture is open.
    write ("pitch", 1, 61, 62, 2000);
    write ("pitch", 1, 62, 63, 2000);
    EXPECT_EQ (history.numUndoSteps(), 3);
    history.endGesture();
    write ("pitch", 1, 63, 64, 10);
    EXPECT_EQ (history.numUndoSteps(), 4) << "a write after the gesture ended is not part of it";

    // The value goes from 64 to 65 and back, so before and after are equal and the step is
    // dropped.
    history.beginGesture();
    write ("pitch", 1, 64, 65);
    write ("pitch", 1, 65, 64);
    history.endGesture();
    EXPECT_EQ (history.numUndoSteps(), 4) << "a drag that ends where it started is no step";
}

TEST_F (Gathering, TheOldestStepsGoFirstBeyondTheCapacity)
{
    // The stage changes with each write, so no two writes join and each makes its own step. The
    // `before` value is the number of the write, which tells the steps apart.
    for (int i = 0; i < EditHistory::capacity + 30; ++i)
        write ("velocity", i % 8, i, i + 1);

    EXPECT_EQ (history.numUndoSteps(), EditHistory::capacity);

    const EditStep* oldest = nullptr;

    while (const auto* step = history.takeUndo())
        oldest = step;

    ASSERT_NE (oldest, nullptr);
    // Of capacity + 30 steps the first 30, with `before` from 0 to 29, have gone, so the oldest
    // one left starts at 30.
    EXPECT_EQ (oldest->fields[0].before, 30);
}
} // namespace
} // namespace quorva

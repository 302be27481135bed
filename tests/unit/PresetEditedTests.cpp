// The mark that tells the pattern no longer is the preset it was loaded from.

#include "support/TestHost.h"

#include <gtest/gtest.h>

#include <functional>

namespace quorva
{
namespace
{
using namespace test;
using Action = std::function<void (TestHost&)>;

/** A processor holding a filled memory, a copied one, and the pattern of the preset "Lead". */
struct NamedPreset
{
    NamedPreset()
    {
        host.processor.setStageValue (0, StageValueType::pitch, 70);
        host.processor.storeMemory (0);
        host.processor.copyMemory (0);
        host.processor.setCurrentPresetName ("Lead");
    }

    TestHost host;
};

TEST (PresetEdited, EveryEditOfThePatternMarksThePreset)
{
    const std::pair<const char*, Action> edits[] {
        { "stage knob", [] (TestHost& h) { h.processor.setStageValue (2, StageValueType::gate, 0.5); } },
        { "stage switch", [] (TestHost& h) { h.processor.setStageToggle (3, StageToggleType::tie, true); } },
        { "pattern setting", [] (TestHost& h) { h.processor.setGlobalValue (GlobalValueType::direction, 2); } },
        { "pitch range", [] (TestHost& h) { h.processor.setGlobalValue (GlobalValueType::pitchRangeLow, 30); } },
        { "transpose step", [] (TestHost& h) { h.processor.setTransposeStep (1, 5); } },
        { "chain step", [] (TestHost& h) { h.processor.setChainStepMemory (0, 1); } },
        { "RANDOM", [] (TestHost& h) { h.processor.randomizePitches(); } },
        { "MUTATE", [] (TestHost& h) { h.processor.mutatePattern(); } },
        { "RESET ALL", [] (TestHost& h) { h.processor.resetAll(); } },
        { "memory load, stopped", [] (TestHost& h) { h.processor.queueMemoryLoad (0); } },
        { "memory load, queued while playing", [] (TestHost& h) { h.processBlock (512); h.processor.queueMemoryLoad (0); } },
        { "paste", [] (TestHost& h) { h.processor.pasteMemory (3); } },
    };

    for (const auto& [name, edit] : edits)
    {
        SCOPED_TRACE (name);
        NamedPreset preset;
        EXPECT_FALSE (preset.host.processor.isPresetEdited());
        edit (preset.host);
        EXPECT_TRUE (preset.host.processor.isPresetEdited());
        EXPECT_EQ (preset.host.processor.getCurrentPresetName(), "Lead");
    }
}

// The instance's routing and play settings are not part of a preset; automation and the chain
// play the preset rather than edit it.
TEST (PresetEdited, SettingsOutsideThePresetAndPlaybackLeaveTheMark)
{
    const std::pair<const char*, Action> others[] {
        { "output channel", [] (TestHost& h) { h.processor.setGlobalValue (GlobalValueType::outputChannel, 3); } },
        { "play settings", [] (TestHost& h) { h.processor.setGlobalValue (GlobalValueType::clock, 1);
                                              h.processor.setGlobalValue (GlobalValueType::referenceKey, 64); } },
        { "store and copy a memory", [] (TestHost& h) { h.processor.storeMemory (2); h.processor.copyMemory (2); } },
        { "click on an empty memory", [] (TestHost& h) { h.processor.queueMemoryLoad (4); } },
        { "host automation", [] (TestHost& h)
          {
              h.processor.getParameters()[ParameterIndex::stage (0, fieldPitch)]->setValue (0.25f);
              h.processBlock (512);
          } },
        { "playing", [] (TestHost& h) { h.play (48000); } },
    };

    for (const auto& [name, action] : others)
    {
        SCOPED_TRACE (name);
        NamedPreset preset;
        action (preset.host);
        EXPECT_FALSE (preset.host.processor.isPresetEdited());
    }
}

TEST (PresetEdited, NamingThePatternOrLoadingAProjectClearsTheMark)
{
    StageSequencerAudioProcessor project;
    project.setCurrentPresetName ("Bass");
    juce::MemoryBlock projectState;
    project.getStateInformation (projectState);

    const std::pair<const char*, Action> clears[] {
        { "preset saved or loaded", [] (TestHost& h) { h.processor.setCurrentPresetName ("Lead 2"); } },
        { "project loaded", [&] (TestHost& h) { h.processor.setStateInformation (projectState.getData(), (int) projectState.getSize()); } },
    };

    for (const auto& [name, clear] : clears)
    {
        SCOPED_TRACE (name);
        NamedPreset preset;
        preset.host.processor.randomizePitches();
        clear (preset.host);
        EXPECT_FALSE (preset.host.processor.isPresetEdited());
    }
}
// Undo puts back the mark an edit found; a knob's step, which does not know it, counts as an edit
// of the pattern both ways unless it moved a setting of the instance.
TEST (PresetEdited, UndoAndRedoPutTheMarkBackWithTheEdit)
{
    NamedPreset preset;
    auto& p = preset.host.processor;

    p.performEdit ("RANDOM", [&p] { p.randomizePitches(); });
    ASSERT_TRUE (p.undoEdit());
    EXPECT_FALSE (p.isPresetEdited());
    ASSERT_TRUE (p.redoEdit());
    EXPECT_TRUE (p.isPresetEdited());

    // Edited, then a preset load: undoing the load brings back the edited pattern with its mark.
    p.performEdit ("Preset Bass", [&p] { p.resetAll(); p.setCurrentPresetName ("Bass"); });
    EXPECT_FALSE (p.isPresetEdited());
    ASSERT_TRUE (p.undoEdit());
    EXPECT_EQ (p.getCurrentPresetName(), "Lead");
    EXPECT_TRUE (p.isPresetEdited());

    const std::pair<int, bool> knobs[] { { GlobalValueType::direction, true }, { GlobalValueType::outputChannel, false } };

    for (const auto& [knob, marks] : knobs)
    {
        SCOPED_TRACE (marks ? "pattern knob" : "instance setting");
        p.setGlobalValue (knob, 2);
        p.setCurrentPresetName ("Lead");
        ASSERT_TRUE (p.undoEdit());
        EXPECT_EQ (p.isPresetEdited(), marks);
    }
}
} // namespace
} // namespace quorva

/*
 * Checks that buttons act on the left mouse button only: a right click neither fires nor toggles
 * them but shows the help, and a right double-click leaves changed values alone. The tests send
 * mouse events to the editor's own controls and read the outcome from the button, the tooltip
 * window or the processor's model.
 */
#include "GuiTestSupport.h"

namespace quorva::test
{
using LeftClickOnlyTest = EditorTest;

// A right click on RANDOM or CLEAR must not change the pattern or lose a memory by mistake.
TEST_F (LeftClickOnlyTest, ARightClickFiresNoButtonAndALeftClickDoes)
{
    auto& e = *editor;

    juce::Button* const buttons[] = { &e.randomButton, &e.mutateButton, &e.resetAllButton, &e.memoryClearButton,
                                      &e.memorySaveButton, &e.memoryButtons[2], &e.savePresetButton, &e.nextPresetButton,
                                      &e.stageOnToggles[0], &e.slideToggles[3], &e.chainToggle, &e.runButton,
                                      &e.midiExport.exportButton };

    for (auto* button : buttons)
    {
        SCOPED_TRACE (button->getButtonText());
        int clicks = 0;
        // Replaces the editor's handler, so clicks are counted and the button's real action does
        // not run.
        button->onClick = [&clicks] { ++clicks; };
        const bool state = button->getToggleState();

        pressAndRelease (*button, juce::ModifierKeys::rightButtonModifier);
        EXPECT_EQ (clicks, 0);
        EXPECT_EQ (button->getToggleState(), state);

        pressAndRelease (*button, juce::ModifierKeys::leftButtonModifier);
        EXPECT_EQ (clicks, 1);
    }
}

TEST_F (LeftClickOnlyTest, ARightClickShowsTheButtonsHelp)
{
    ignoreXErrors();
    juce::SharedResourcePointer<juce::TooltipWindow> tips;
    // The tooltip window is shared, so a tip left from before would satisfy the check below.
    tips->hideTip();

    pressAndRelease (editor->randomButton, juce::ModifierKeys::rightButtonModifier);
    EXPECT_TRUE (tips->isVisible());
    tips->hideTip();
}

// A right double-click is two right clicks, not a reset to the default.
TEST_F (LeftClickOnlyTest, ARightDoubleClickResetsNothing)
{
    auto& e = *editor;
    // A reset shows only on values that differ from their defaults.
    processor().setStageToggle (0, StageToggleType::accent, true);
    processor().setGlobalValue (GlobalValueType::direction, 2);
    processor().setGlobalValue (GlobalValueType::pitchRangeLow, 30);
    tick();

    const auto rightDoubleClick = [] (juce::Component& c)
    {
        c.mouseDoubleClick (clickAtCentre (c, juce::ModifierKeys::rightButtonModifier, 2));
    };

    rightDoubleClick (e.accentToggles[0]);
    rightDoubleClick (e.directionCombo);
    rightDoubleClick (e.pitchRangeSlider);

    EXPECT_TRUE (model().accent[0].load());
    EXPECT_EQ (model().direction.load(), 2);
    EXPECT_EQ (model().pitchRangeLow.load(), 30);
}
} // namespace quorva::test

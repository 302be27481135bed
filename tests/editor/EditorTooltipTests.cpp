#include "GuiTestSupport.h"

namespace quorva::test
{
namespace
{
    bool isInteractiveControl (const juce::Component& c)
    {
        return dynamic_cast<const juce::Button*> (&c) != nullptr || dynamic_cast<const juce::Slider*> (&c) != nullptr
            || dynamic_cast<const juce::ComboBox*> (&c) != nullptr;
    }

    juce::String tooltipOf (juce::Component& c)
    {
        auto* client = dynamic_cast<juce::TooltipClient*> (&c);
        return client != nullptr ? client->getTooltip() : juce::String();
    }

    /** Every part of a control that can lie under the pointer and show a tip of its own (a slider's
        value box, a combo box's text) shows the control's tip. */
    void expectPartsShow (const juce::Component& control, const juce::String& tip, const juce::String& where)
    {
        for (auto* part : control.getChildren())
        {
            if (dynamic_cast<juce::TooltipClient*> (part) != nullptr)
            {
                EXPECT_EQ (tooltipOf (*part), tip) << "a part of the control at " << where;
            }

            expectPartsShow (*part, tip, where);
        }
    }
}

using EditorTooltipTest = EditorTest;

// Pointing at any control, or at the value it shows, tells what it does.
TEST_F (EditorTooltipTest, EveryControlAndItsValueShowATip)
{
    // The export control groups a button and its bar count: each of them is a control of its own.
    auto controls = editor->scaledContent.getChildren();
    controls.removeFirstMatchingValue (&editor->midiExport);
    controls.addArray (editor->midiExport.getChildren());

    for (auto* child : controls)
    {
        if (! isInteractiveControl (*child))
        {
            EXPECT_EQ (child, &editor->versionLabel) << "a control of an unknown kind at " << child->getBounds().toString();
            continue;
        }

        const auto where = child->getBounds().toString();
        const auto tip = tooltipOf (*child);
        EXPECT_TRUE (tip.isNotEmpty()) << "no tooltip on the control at " << where;
        expectPartsShow (*child, tip, where);
    }
}

TEST_F (EditorTooltipTest, TipsThatWereThereKeepTheirWords)
{
    auto& e = *editor;

    const std::pair<juce::SettableTooltipClient*, const char*> kept[] = {
        { &e.presetCombo, "Internal QUORVA user presets" }, { &e.prevPresetButton, "Previous preset" },
        { &e.nextPresetButton, "Next preset" }, { &e.savePresetButton, "Save current QUORVA state as an internal preset" },
        { &e.deletePresetButton, "Delete selected user preset" }, { &e.aboutButton, "About QUORVA SEQ" },
        { &e.stageOnToggles[4], "Stage ON/OFF - OFF is a silent/rest stage that keeps timing" },
        { &e.memoryClearButton, "Clear only the selected M1-M6 memory slot" },
        { &e.memoryCopyButton, "Copy the selected M1-M6 memory slot" },
        { &e.memoryPasteButton, "Paste the copied memory into the selected M1-M6 slot" },
        { &e.swingSlider, "Swing - every second pulse starts later (50% plays straight)" },
        { &e.humanizeSlider, "Velocity humanize - each note's velocity moves at random by up to this much" },
        { &e.outputChannelCombo, "MIDI channel of the notes the sequencer sends" },
    };

    for (const auto& [control, words] : kept)
        EXPECT_EQ (control->getTooltip(), juce::String (words));
}

// A tip shown over one control must not stay on screen over another's open list or a dialog.
TEST_F (EditorTooltipTest, AnOpenMenuOrDialogHidesTheTip)
{
    if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty())
        GTEST_SKIP() << "needs an X display (run under xvfb-run)";

    ignoreXErrors();
    editor->setTopLeftPosition (0, 0);
    editor->addToDesktop (0);
    editor->toFront (true);
    deliverPendingMessages();

    juce::SharedResourcePointer<juce::TooltipWindow> tips;
    const std::pair<const char*, std::function<void()>> openers[] {
        { "a combo's list", [&] { editor->scaleCombo.showPopup(); } },
        { "a dialog", [&] { click (editor->savePresetButton); } },
    };

    for (const auto& [name, open] : openers)
    {
        SCOPED_TRACE (name);
        tips->displayTip (editor->getScreenBounds().getCentre(), editor->randomButton.getTooltip());
        tick();
        ASSERT_TRUE (tips->isVisible());

        open();
        deliverPendingMessages();
        ASSERT_NE (juce::Component::getCurrentlyModalComponent(), nullptr);
        tick();
        EXPECT_FALSE (tips->isVisible());

        juce::PopupMenu::dismissAllActiveMenus();
        closeAllModalWindows();
    }

    editor->removeFromDesktop();
}
} // namespace quorva::test

/*
 * Drives the first pitch slider of a real editor in both directions: a pitch set on the processor
 * shows in the value box after a tick, and text typed there ends up in the model. The tooltip is
 * followed too, while the scale settings decide whether the note is moved.
 */
#include "GuiTestSupport.h"
#include "editor/controls/NoteNames.h"
#include "editor/controls/PitchNotes.h"

namespace quorva::test
{
namespace
{
    juce::Label& valueBoxOf (juce::Slider& slider)
    {
        // juce::Slider has no accessor for its text box, so the box is found as the first child
        // that is a Label.
        for (auto* child : slider.getChildren())
            if (auto* label = dynamic_cast<juce::Label*> (child))
                return *label;

        throw std::runtime_error ("a slider without a value box");
    }

    /** Types into the value box as a user does: a click opens the field, Return takes the text. */
    void typeIntoValueBox (juce::Slider& slider, const juce::String& text)
    {
        auto& box = valueBoxOf (slider);
        box.showEditor();
        auto* field = box.getCurrentTextEditor();
        ASSERT_NE (field, nullptr);
        field->selectAll();
        typeText (*field, text);
        field->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
        deliverPendingMessages();
    }
}

using PitchNoteTest = EditorTest;

TEST_F (PitchNoteTest, APitchShowsItsNoteAndTakesATypedNoteName)
{
    auto& slider = editor->pitchSliders[0];
    processor().setStageValue (0, StageValueType::pitch, 61);
    tick();
    EXPECT_EQ (valueBoxOf (slider).getText(), "C#4 (61)");

    // The rows run in order on one slider: "nonsense" keeps the 64 of the row before it, and C-2,
    // which would be -12, ends at pitch 0.
    const std::pair<const char*, int> typed[] { { "D#3", 51 }, { "eb5", 75 }, { "64", 64 }, { "nonsense", 64 }, { "C-2", 0 } };

    for (const auto& [text, note] : typed)
    {
        SCOPED_TRACE (text);
        typeIntoValueBox (slider, text);
        EXPECT_EQ (model().pitch[0].load(), note);
        EXPECT_EQ (valueBoxOf (slider).getText(), noteNameWithNumber (note));
    }
}

TEST_F (PitchNoteTest, TheTipTellsWhatSoundsWhenTheScaleMovesTheNote)
{
    auto& slider = editor->pitchSliders[0];
    processor().setStageValue (0, StageValueType::pitch, 61);
    processor().setGlobalValue (GlobalValueType::scaleType, 1);     // Major
    processor().setGlobalValue (GlobalValueType::scaleRoot, 2);     // D: C# is in it
    processor().setGlobalValue (GlobalValueType::scaleQuantize, 1);
    tick();
    EXPECT_EQ (slider.getTooltip(), pitchTooltipText);

    // 61 lies between C and D of C major; the tip must name 60, the lower neighbour.
    processor().setGlobalValue (GlobalValueType::scaleRoot, 0);     // C: C# is not
    tick();
    EXPECT_TRUE (slider.getTooltip().contains ("C4 (60)")) << slider.getTooltip();
    EXPECT_EQ (valueBoxOf (slider).getTooltip(), slider.getTooltip());

    processor().setGlobalValue (GlobalValueType::scaleQuantize, 0);
    tick();
    EXPECT_EQ (slider.getTooltip(), pitchTooltipText);
    EXPECT_EQ (valueBoxOf (slider).getTooltip(), pitchTooltipText);
}
} // namespace quorva::test

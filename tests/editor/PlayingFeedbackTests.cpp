#include "EditorFixture.h"
#include "EditorPictures.h"
#include "editor/EditorLayout.h"
#include "editor/PlayingHighlight.h"

namespace quorva::test
{
struct PlayingFeedbackTest : EditorTest
{
    /** A block with the transport playing (or stopped) a little after stage `stage` started. */
    void blockAtStage (int stage, bool playing)
    {
        host.playHead.playing = playing;
        host.playHead.ppq = 0.25 * stage + 0.01;
        host.processBlock (64);
    }

    juce::Colour pixelAtDesign (const juce::Image& picture, float x, float y)
    {
        const float s = layout::scaleForSize (editor->getWidth(), editor->getHeight());
        return picture.getPixelAt ((int) (x * s), (int) (y * s));
    }
};

// Clicked while the host is stopped, a memory shows at once; while playing it waits for the
// cycle start.
TEST_F (PlayingFeedbackTest, AMemoryClickWhileStoppedShowsTheLoadedPatternAtOnce)
{
    processor().setStageValue (0, StageValueType::pitch, 70);
    processor().storeMemory (2);
    processor().setStageValue (0, StageValueType::pitch, 40);
    blockAtStage (0, false);
    tick();

    click (editor->memoryButtons[2]);
    tick();
    EXPECT_EQ (editor->pitchSliders[0].getValue(), 70.0);

    processor().setStageValue (0, StageValueType::pitch, 45);
    blockAtStage (2, true);
    click (editor->memoryButtons[2]);
    tick();
    EXPECT_EQ (editor->pitchSliders[0].getValue(), 45.0);
    EXPECT_EQ (processor().getPendingMemoryLoad(), 2);
}

TEST_F (PlayingFeedbackTest, ThePlayingStagesTitleAndTheTransposeAndChainCellsLight)
{
    processor().setChainStepMemory (1, 1);
    processor().storeMemory (0);
    processor().setGlobalValue (GlobalValueType::memoryChainEnabled, 1.0);

    host.playHead.ppq = 0.0;        // the chain starts on the first pulse
    host.processBlock (64);
    const auto headerPoint = [] (int stage) { return playingHighlight::stageHeader (stage).getTopLeft() + juce::Point<float> (8.0f, 12.0f); };

    for (const int width : { 750, 1050 })
    {
        SCOPED_TRACE (width);
        editor->setSize (width, layout::heightForWidth (width));
        blockAtStage (2, true);
        tick();

        const auto& shown = editor->getPlaybackDisplay();
        ASSERT_EQ (shown.playingStage, 2);
        ASSERT_EQ (shown.chainStep, 1);
        const auto picture = renderWhole (*editor);
        keepPicture (picture, "playing-stage-3-at-" + juce::String (width));

        // The playing stage's title bar is filled with the accent; the others stay dark.
        const auto lit = headerPoint (2), unlit = headerPoint (5);
        EXPECT_EQ (pixelAtDesign (picture, lit.x, lit.y), juce::Colour (0xff46bee6));
        EXPECT_LT (pixelAtDesign (picture, unlit.x, unlit.y).getBrightness(), 0.3f);

        // The lit cells stand out from their neighbours by far.
        const auto cellPoint = [] (juce::Rectangle<int> cell) { return cell.toFloat().getTopLeft() + juce::Point<float> (4.0f, 25.0f); };

        for (const auto& [litCell, unlitCell] : { std::pair { layout::transposeCell (shown.transposeStep), layout::transposeCell (shown.transposeStep + 1) },
                                                  std::pair { layout::chainCell (1), layout::chainCell (2) } })
        {
            const auto on = cellPoint (litCell), off = cellPoint (unlitCell);
            EXPECT_GT (pixelAtDesign (picture, on.x, on.y).getBrightness(),
                       pixelAtDesign (picture, off.x, off.y).getBrightness() + 0.15f);
        }
    }

    // Stopped, no title is lit.
    blockAtStage (2, false);
    tick();
    const auto lit = headerPoint (2);
    EXPECT_LT (pixelAtDesign (renderWhole (*editor), lit.x, lit.y).getBrightness(), 0.3f);
}
} // namespace quorva::test

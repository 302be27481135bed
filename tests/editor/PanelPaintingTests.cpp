#include "EditorFixture.h"
#include "EditorPictures.h"
#include "editor/EditorLayout.h"

namespace quorva::test
{
namespace
{
    /** Sixteenth-note stages of one pulse: stage s plays a little after song position s / 4. */
    void playAtStage (TestHost& host, int stage)
    {
        host.playHead.playing = true;
        host.playHead.ppq = 0.25 * stage + 0.01;
        host.processBlock (64);
    }
}

/** A control drawn at partial opacity is composited through a layer the size of the area being
    painted, so an edge pixel of it can come out one level apart between a partial and a whole
    paint. Anything more is a wrong picture. */
constexpr int repaintTolerance = 1;

struct PanelPaintingTest : EditorTest
{
    juce::Colour pixelAtDesign (const juce::Image& picture, float x, float y)
    {
        const float s = layout::scaleForSize (editor->getWidth(), editor->getHeight());
        return picture.getPixelAt ((int) (x * s), (int) (y * s));
    }
};

TEST_F (PanelPaintingTest, TicksRepaintOnlyWhatChangedAndGiveTheFullPicture)
{
    for (int width : { 1050, 750, 1800 })
    {
        editor->setSize (width, layout::heightForWidth (width));
        tick();
        auto screen = renderWhole (*editor);

        juce::RectangleList<int> dirty;
        const auto recordRepaints = [&] { editor->setCachedComponentImage (new RepaintRecorder (*editor, dirty)); };
        recordRepaints();

        const std::function<void()> changes[] = {
            [&] { playAtStage (host, 1); },
            [&] { playAtStage (host, 2); processor().setStageValue (2, 0, 90); },
            [&] { processor().setStageValue (2, 0, 30); },
            [&] { processor().setGlobalValue (12, 1); processor().setChainStepMemory (0, 1); processor().storeMemory (0); playAtStage (host, 3); },
            [&] { processor().setGlobalValue (10, 3); playAtStage (host, 5); },
            [&] { processor().setGlobalValue (2, 4); playAtStage (host, 6); },
            [&] { processor().setGlobalValue (2, 8); processor().setStageToggle (4, 1, true); playAtStage (host, 7); },
            [&] { host.playHead.playing = false; host.processBlock (64); },
            [&] { processor().setGlobalValue (GlobalValueType::keys, 2); processor().setGlobalValue (GlobalValueType::clock, 1); },
            [&] { processor().setGlobalValue (GlobalValueType::run, 1); processor().setGlobalValue (GlobalValueType::referenceKey, 67); },
        };

        for (const auto& change : changes)
        {
            change();
            dirty.clear();
            tick();
            editor->setCachedComponentImage (nullptr);
            renderAreas (*editor, screen, dirty);
            recordRepaints();

            EXPECT_EQ (countDifferentPixels (screen, renderWhole (*editor), repaintTolerance), 0)
                << "width " << width << ", change " << (&change - changes);
        }

        editor->setCachedComponentImage (nullptr);

        // A steady tick with nothing moving repaints nothing at all.
        recordRepaints();
        dirty.clear();
        tick();
        EXPECT_TRUE (dirty.isEmpty());
        editor->setCachedComponentImage (nullptr);

        // A second editor, painting from scratch, draws the very same picture.
        StageSequencerAudioProcessorEditor fresh (processor(), temp.folders);
        fresh.setSize (width, layout::heightForWidth (width));
        fresh.setVisible (true);
        fresh.timerCallback();
        EXPECT_EQ (countDifferentPixels (screen, renderWhole (fresh), repaintTolerance), 0) << "width " << width;
    }
}

TEST_F (PanelPaintingTest, GlowCellsAndColumnsFollowPlayback)
{
    processor().setGlobalValue (2, 4);           // pattern length 4
    processor().setGlobalValue (10, 3);          // transpose length 3
    playAtStage (host, 2);
    tick();

    const auto& d = editor->getPlaybackDisplay();
    EXPECT_EQ (d.playingStage, 2);
    EXPECT_TRUE (d.showsGlow());
    EXPECT_EQ (d.glowCentre.x, (float) layout::pitchSlider (2).getCentreX());

    const auto picture = renderWhole (*editor);
    keepPicture (picture, "length-4-stage-3");

    // Columns beyond the length are darker than the active ones, at the same spot of each column.
    const auto active = pixelAtDesign (picture, 18 + 183 * 1 + 5, 880);
    const auto beyond = pixelAtDesign (picture, 18 + 183 * 5 + 5, 880);
    EXPECT_LT (beyond.getBrightness(), active.getBrightness());

    // Transpose cells beyond the length are filled flat.
    EXPECT_EQ (pixelAtDesign (picture, 183 + 82 * 5 + 4, 250), juce::Colour (0xff1e2024));

    // The stopped transport shows stage 1 playing: glow and pale thumb there.
    host.playHead.playing = false;
    host.processBlock (64);
    tick();
    EXPECT_EQ (editor->getPlaybackDisplay().playingStage, 0);
    EXPECT_EQ (editor->pitchSliders[0].findColour (juce::Slider::thumbColourId), juce::Colour (0xffd2faff));
}

TEST_F (PanelPaintingTest, PicturesAtTheThreeSizes)
{
    processor().setGlobalValue (12, 1);
    processor().setChainStepMemory (0, 1);
    processor().setChainStepMemory (1, 2);
    processor().setChainStepRepeats (1, 4);
    processor().storeMemory (0);
    processor().storeMemory (1);
    playAtStage (host, 3);

    for (int width : { 1050, 750, 1800 })
    {
        editor->setSize (width, layout::heightForWidth (width));
        tick();
        const auto picture = renderWhole (*editor);
        EXPECT_EQ (picture.getHeight(), layout::heightForWidth (width));
        keepPicture (picture, "editor-" + juce::String (width));
    }
}

// A load that lifts the pitch range above its old high end draws the range as an editor opened on it does.
TEST_F (PanelPaintingTest, LoadedPitchRangeLooksAsInAnEditorOpenedOnIt)
{
    tick();
    loadStateWithPitchRange (80, 100);
    tick();
    const auto picture = renderWhole (*editor);
    keepPicture (picture, "pitch-range-80-100-loaded-over-48-72");

    StageSequencerAudioProcessorEditor fresh (processor(), temp.folders);
    fresh.setSize (editor->getWidth(), editor->getHeight());
    fresh.setVisible (true);
    fresh.timerCallback();
    EXPECT_EQ (countDifferentPixels (picture, renderWhole (fresh), repaintTolerance), 0);
}
} // namespace quorva::test

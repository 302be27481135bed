#include "editor/EditorLayout.h"
#include "editor/EditorPictures.h"
#include "editor/StageSequencerAudioProcessorEditor.h"
#include "support/TestHost.h"

#include <benchmark/benchmark.h>

namespace
{
/** An open editor on an in-process processor whose chain plays, with settings in a temporary folder. */
struct OpenEditor
{
    explicit OpenEditor (int width)
    {
        folders.settingsFolder = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("quorva-bench", {}, false);
        host.processor.storeMemory (0);
        host.processor.setGlobalValue (12, 1);
        host.processor.setChainStepMemory (0, 1);
        host.processor.setChainStepRepeats (0, 4);
        editor = std::make_unique<quorva::StageSequencerAudioProcessorEditor> (host.processor, folders);
        editor->setSize (width, quorva::layout::heightForWidth (width));
        editor->setVisible (true);
        editor->timerCallback();
    }

    ~OpenEditor()
    {
        editor.reset();
        folders.settingsFolder.deleteRecursively();
    }

    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    quorva::UserFolders folders;
    quorva::test::TestHost host;
    std::unique_ptr<quorva::StageSequencerAudioProcessorEditor> editor;
};
}

// A full paint of the editor and all its controls with the software renderer: as at opening or
// resizing (second argument 1: the cached panels are drawn again), or as when a host asks for the
// whole window again at the same size (0).
static void editorFullPaint (benchmark::State& state)
{
    OpenEditor open ((int) state.range (0));
    auto& editor = *open.editor;
    const bool resizing = state.range (1) != 0;
    juce::Image screen (juce::Image::RGB, editor.getWidth(), editor.getHeight(), true);

    for (auto _ : state)
    {
        if (resizing)
            editor.resized();

        juce::Graphics g (screen);
        editor.paintEntireComponent (g, true);
    }
}

// The steady state while the host plays: one refresh tick and the repaint of what it changed, as
// a window paints its invalid areas. The transport moves by one tick's worth of samples between
// ticks (not timed), so the glow, the pitch thumbs and the cells move as they do live.
static void editorTickWhilePlaying (benchmark::State& state)
{
    OpenEditor open ((int) state.range (0));
    auto& editor = *open.editor;
    juce::Image screen (juce::Image::RGB, editor.getWidth(), editor.getHeight(), true);
    {
        juce::Graphics g (screen);
        editor.paintEntireComponent (g, true);
    }

    juce::RectangleList<int> dirty;
    const int samplesPerTick = 48000 * 33 / 1000;
    double repaintedPixels = 0;

    for (auto _ : state)
    {
        state.PauseTiming();
        open.host.play (samplesPerTick);
        dirty.clear();
        editor.setCachedComponentImage (new quorva::test::RepaintRecorder (editor, dirty));
        dirty.clear();
        state.ResumeTiming();

        editor.timerCallback();
        editor.setCachedComponentImage (nullptr);
        quorva::test::renderAreas (editor, screen, dirty);

        for (const auto& area : dirty)
            repaintedPixels += area.getWidth() * area.getHeight();
    }

    state.counters["repainted_share"] = benchmark::Counter (repaintedPixels / (editor.getWidth() * editor.getHeight()),
                                                            benchmark::Counter::kAvgIterations);
}

BENCHMARK (editorFullPaint)->Args ({ 1050, 1 })->Args ({ 1800, 1 })->Args ({ 1050, 0 })->Args ({ 1800, 0 })->Unit (benchmark::kMillisecond);
BENCHMARK (editorTickWhilePlaying)->Arg (1050)->Arg (1800)->Unit (benchmark::kMicrosecond);

#pragma once

#include "editor/StageSequencerAudioProcessorEditor.h"
#include "support/TemporaryFolder.h"
#include "support/TestHost.h"
#include "MouseEvents.h"

#include <gtest/gtest.h>

namespace juce
{
// JUCE's own message pump step; the tests deliver clicks and asynchronous updates through it.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

namespace quorva::test
{
/** Delivers every message waiting on the message thread's queue (clicks, async updates). */
inline void deliverPendingMessages()
{
    while (juce::dispatchNextMessageOnSystemQueue (true)) {}
}

/** A click as the user makes it: the toolkit's own click path, delivered through the queue. */
inline void click (juce::Button& button)
{
    button.triggerClick();
    deliverPendingMessages();
}

/** The press of a single Alt-click at a control's centre. */
inline juce::MouseEvent altClickAtCentre (juce::Component& component)
{
    const auto doubleClick = doubleClickAtCentre (component);
    return { doubleClick.source, doubleClick.position, juce::ModifierKeys::altModifier, doubleClick.pressure,
             doubleClick.orientation, doubleClick.rotation, doubleClick.tiltX, doubleClick.tiltY, &component, &component,
             doubleClick.eventTime, doubleClick.mouseDownPosition, doubleClick.mouseDownTime, 1, false };
}

/** A private settings folder per test, so nothing touches the real home folder. */
struct TemporaryFolders
{
    juce::File settingsFile() const     { return folders.settingsFolder.getChildFile ("UI Settings.xml"); }

    TemporaryFolder temporary { "quorva-editor-test" };
    const juce::File root = temporary.folder;
    UserFolders folders { root.getChildFile ("settings"), root.getChildFile ("presets"), root.getChildFile ("legacy"),
                          root.getChildFile ("exports"), root.getChildFile ("export-cache") };
};

/** A processor in-process with an editor open on it, headless. */
class EditorTest : public ::testing::Test
{
protected:
    void SetUp() override                   { openEditor(); }
    void TearDown() override                { editor.reset(); }

    void openEditor()
    {
        editor = std::make_unique<StageSequencerAudioProcessorEditor> (host.processor, temp.folders);
        editor->setVisible (true);
    }

    /** One refresh tick, as the timer fires it. */
    void tick()                             { editor->timerCallback(); }

    StageSequencerAudioProcessor& processor()   { return host.processor; }
    const PatternModel& model()                 { return host.processor.getModel(); }

    /** A project load: the state of another instance whose pitch range is `low`..`high`. */
    void loadStateWithPitchRange (int low, int high)
    {
        StageSequencerAudioProcessor source;
        source.setGlobalValue (GlobalValueType::pitchRangeHigh, high);
        source.setGlobalValue (GlobalValueType::pitchRangeLow, low);
        juce::MemoryBlock state;
        source.getStateInformation (state);
        host.processor.setStateInformation (state.getData(), (int) state.getSize());
    }

    float parameterValue (int index)
    {
        auto* parameter = dynamic_cast<juce::RangedAudioParameter*> (host.processor.getParameters()[index]);
        return parameter->convertFrom0to1 (parameter->getValue());
    }

    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    TemporaryFolders temp;
    TestHost host;
    std::unique_ptr<StageSequencerAudioProcessorEditor> editor;
};
} // namespace quorva::test

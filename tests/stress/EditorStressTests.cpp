// The editor open and ticking on the message thread while another thread plays blocks with a
// host automating parameters between them. Run it under ThreadSanitizer (scripts/tsan.sh).

#include "editor/StageSequencerAudioProcessorEditor.h"
#include "support/TemporaryFolder.h"
#include "support/TestHost.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace quorva
{
namespace
{
struct SettingsFolder
{
    const test::TemporaryFolder temporary { "quorva-stress" };
    // Declared after temporary because its initialiser reads that folder's path.
    UserFolders folders { temporary.folder, {}, {} };
};

/** A host thread: blocks at a moving song position, a parameter automated before each one. */
std::thread playAndAutomate (test::TestHost& host, std::atomic<bool>& stop)
{
    // The thread holds references to host and stop, so the caller must set stop and join before
    // either goes out of scope.
    return std::thread ([&host, &stop]
    {
        juce::Random random (11);
        auto& parameters = host.processor.getParameters();

        while (! stop)
        {
            // The fixed seed repeats the same sequence of parameters and values on every run; only
            // the interleaving with the other thread varies.
            parameters[random.nextInt (numParameters)]->setValue (random.nextFloat());
            host.play (256);
        }
    });
}
} // namespace

TEST (EditorStress, TicksAndPaintsWhileTheHostPlaysAndAutomates)
{
    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    SettingsFolder settings;
    test::TestHost host;
    host.processor.storeMemory (0);
    host.processor.setGlobalValue (12, 1);
    // Chain steps count memories from one: the 1 here means slot 0, stored above.
    host.processor.setChainStepMemory (0, 1);

    StageSequencerAudioProcessorEditor editor (host.processor, settings.folders);
    editor.setVisible (true);
    juce::Image screen (juce::Image::RGB, editor.getWidth(), editor.getHeight(), true);

    std::atomic<bool> stop { false };
    auto hostThread = playAndAutomate (host, stop);

    for (int tick = 0; tick < 150; ++tick)
    {
        // Ticks are called directly, so they follow each other without waiting for a timer.
        editor.timerCallback();

        if (tick % 10 == 0)
        {
            juce::Graphics g (screen);
            editor.paintEntireComponent (g, true);
        }

        // Ticks 0, 25, 50 up to 125 move sliders 0 to 5, alternating between 40 and 65; the
        // synchronous notification runs the listeners before setValue returns.
        if (tick % 25 == 0)
            editor.pitchSliders[(size_t) (tick % 8)].setValue (40 + tick % 50, juce::sendNotificationSync);
    }

    stop = true;
    hostThread.join();

    // With the host thread joined nothing changes the length any more, so one last tick must bring
    // the slider level with the model.
    editor.timerCallback();
    EXPECT_EQ (editor.lengthSlider.getValue(), host.processor.getModel().mainLength.load());
}

TEST (EditorStress, OpensAndClosesManyTimesWhileTheHostPlays)
{
    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    SettingsFolder settings;
    test::TestHost host;
    std::atomic<bool> stop { false };
    auto hostThread = playAndAutomate (host, stop);

    for (int round = 0; round < 30; ++round)
    {
        StageSequencerAudioProcessorEditor editor (host.processor, settings.folders);
        // Sizes grow in a 5:3 ratio, from 750 x 450 to 1765 x 1059 in round 29.
        editor.setSize (750 + 35 * round, 450 + 21 * round);
        editor.timerCallback();
        editor.timerCallback();
    }

    stop = true;
    hostThread.join();
    SUCCEED();
}
} // namespace quorva

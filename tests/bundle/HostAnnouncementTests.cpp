// What a host hears of a bulk change the plug-in makes on its own: parameters written quietly
// (no gestures, so nothing a host records as automation), then one announcement from the
// message thread that the parameters and the project changed.

#include "BundleTestSupport.h"

namespace juce
{
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

namespace quorva::test
{
namespace
{
/** What the hosting side hears from the instance. */
struct HostSideLog : juce::AudioProcessorListener
{
    int projectChanged = 0, valueWrites = 0;

    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& details) override
    {
        projectChanged += details.nonParameterStateChanged ? 1 : 0;
    }

    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override    { ++valueWrites; }
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int) override { ++valueWrites; }
};

/** Runs the host's message loop for a while: long enough for the plug-in's announcing timer. */
void runMessageLoop (int milliseconds)
{
    const auto until = juce::Time::getMillisecondCounter() + (juce::uint32) milliseconds;

    while (juce::Time::getMillisecondCounter() < until)
    {
        while (juce::dispatchNextMessageOnSystemQueue (true)) {}
        juce::Thread::sleep (5);
    }
}

} // namespace

TEST_P (EveryFormatTest, AChainLoadIsAnnouncedToTheHostAfterwardsWithoutAutomation)
{
    // A chain step is the bulk change a host can cause: the project's chain plays M1 (48 on the
    // first stage) over a current pattern with 72 there.
    juce::MemoryBlock project;
    ASSERT_TRUE (juce::File (QUORVA_TEST_FIXTURES).getChildFile ("project-with-memories.state").loadFileAsData (project));
    host.setPluginState (project);
    runMessageLoop (200);
    ASSERT_EQ (firstStagePitchOf (host.getPluginState()), 72);

    HostSideLog log;
    host.plugin().addListener (&log);

    const auto ons = noteOns (host.play (12000));
    ASSERT_FALSE (ons.empty());
    EXPECT_EQ (ons[0].message.getNoteNumber(), 48);
    EXPECT_EQ (log.projectChanged, 0);

    // An LV2 plug-in sends its announcement with the block after the message thread made it.
    runMessageLoop (200);
    host.play (host.getBlockSize());
    runMessageLoop (50);

    // The host hears once that the project changed, and saves the loaded pattern. Its own copies
    // of the parameter values stay as they were: the framework's VST3 wrapper has a host read
    // the values again only after a state load the host made itself, and its LV2 wrapper sends
    // values only for writes it is told of one by one, which a host would record as automation.
    EXPECT_EQ (log.projectChanged, 1);
    EXPECT_EQ (log.valueWrites, 0);
    EXPECT_EQ (firstStagePitchOf (host.getPluginState()), 48);
    host.plugin().removeListener (&log);
}
} // namespace quorva::test

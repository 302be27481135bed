#include "EditorWindowSupport.h"

#include <atomic>
#include <thread>

namespace quorva::test
{
namespace
{
    /** Where a point of the editor's design space lies on the screen while the editor is 1050
        pixels wide. */
    juce::String screenAt (int designX, int designY)
    {
        return juce::String (juce::roundToInt (designX * 0.7)) + " " + juce::String (juce::roundToInt (designY * 0.7));
    }
}

/** A user with mouse and keyboard at the editor of a playing instance; no window manager. */
struct UndoWindowTest : BundleTest
{
    void SetUp() override
    {
        if (! haveDisplay() || std::system ("command -v xdotool > /dev/null") != 0)
            GTEST_SKIP() << "needs an X display (run under xvfb-run) and xdotool";

        BundleTest::SetUp();
    }

    /** Runs xdotool with `arguments` on another thread while the host plays on and its message
        loop runs, then plays on a little so that the plug-in has handled what it was sent. */
    void userDoes (const juce::String& arguments, int settleMilliseconds = 400)
    {
        std::atomic<bool> done { false };
        std::thread user ([&] { EXPECT_EQ (std::system (("xdotool " + arguments).toRawUTF8()), 0) << arguments; done = true; });

        const auto playFor = [this] (auto keepGoing)
        {
            while (keepGoing())
            {
                while (juce::dispatchNextMessageOnSystemQueue (true)) {}
                const auto played = host.play (host.getBlockSize());
                events.insert (events.end(), played.begin(), played.end());
                juce::Thread::sleep (5);
            }
        };

        playFor ([&] { return ! done.load(); });
        user.join();
        const auto until = juce::Time::getMillisecondCounter() + (juce::uint32) settleMilliseconds;
        playFor ([&] { return juce::Time::getMillisecondCounter() < until; });
    }

    juce::MemoryBlock state()   { return host.getPluginState(); }

    TemporaryHome home;
    std::vector<hosting::MidiEvent> events;
};

TEST_F (UndoWindowTest, ButtonsAndShortcutsUndoAndRedoWhileThePatternPlays)
{
    host.setParameter ("global_length", 4.0f);
    OpenWindow window (host.plugin());
    ASSERT_NE (window.editor, nullptr);
    userDoes ("sleep 0.5");

    const auto before = state();
    userDoes ("mousemove " + screenAt (1144, 109) + " click 1");               // RANDOM
    const auto afterRandom = state();
    ASSERT_NE (afterRandom, before) << "the click did not reach RANDOM";
    userDoes ("mousemove " + screenAt (1409, 25) + " sleep 1.5", 300);         // rest on UNDO: its tooltip
    grabScreen ("undo-tooltip");

    userDoes ("key ctrl+z");
    EXPECT_EQ (state(), before) << "Ctrl+Z";
    userDoes ("key ctrl+shift+z");
    EXPECT_EQ (state(), afterRandom) << "Ctrl+Shift+Z";
    userDoes ("key ctrl+z");
    userDoes ("key ctrl+y");
    EXPECT_EQ (state(), afterRandom) << "Ctrl+Y";

    // A drag of stage 1's pitch slider in many small moves is one step.
    juce::String drag = "mousemove " + screenAt (106, 500) + " mousedown 1";
    for (int move = 1; move <= 20; ++move)
        drag << " sleep 0.03 mousemove " << screenAt (106, 500 - 2 * move);
    userDoes (drag + " mouseup 1");
    ASSERT_NE (state(), afterRandom) << "the drag moved nothing";

    userDoes ("mousemove " + screenAt (1409, 25) + " click 1");                // UNDO
    EXPECT_EQ (state(), afterRandom) << "UNDO after the drag";
    userDoes ("click 1");
    EXPECT_EQ (state(), before) << "UNDO after RANDOM";
    grabScreen ("undo-all-undone");
    userDoes ("mousemove " + screenAt (1459, 25) + " click 1");                // REDO
    EXPECT_EQ (state(), afterRandom) << "REDO";

    const auto stopped = host.stop();
    events.insert (events.end(), stopped.begin(), stopped.end());
    EXPECT_FALSE (noteOns (events).empty());
    expectNotesBalanced (events);
}
} // namespace quorva::test

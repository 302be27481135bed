#include "EditorWindowSupport.h"

namespace quorva::test
{
struct EditorWindowTest : BundleTest
{
    void SetUp() override
    {
        if (! haveDisplay())
            GTEST_SKIP() << "needs an X display (run under xvfb-run)";

        BundleTest::SetUp();
    }

    TemporaryHome home;
};

TEST_F (EditorWindowTest, OpensAtTheRememberedWidthResizesAndRemembersAtClose)
{
    {
        OpenWindow window (host.plugin());
        ASSERT_NE (window.editor, nullptr);
        runHost (host, 600);
        EXPECT_EQ (window.editor->getWidth(), 1050);
        EXPECT_EQ (window.editor->getHeight(), 630);
        grabScreen ("bundle-1050");

        for (const auto& [requested, expected] : { std::pair { juce::Point { 750, 450 }, juce::Point { 750, 450 } },
                                                   std::pair { juce::Point { 1800, 1080 }, juce::Point { 1800, 1080 } },
                                                   std::pair { juce::Point { 2400, 1000 }, juce::Point { 1667, 1000 } },   // the largest 5:3 inside
                                                   std::pair { juce::Point { 2400, 1440 }, juce::Point { 1800, 1080 } },
                                                   std::pair { juce::Point { 500, 300 }, juce::Point { 750, 450 } },
                                                   std::pair { juce::Point { 1400, 840 }, juce::Point { 1400, 840 } } })
        {
            window.editor->setSize (requested.x, requested.y);
            runHost (host, 500);
            EXPECT_EQ (window.editor->getWidth(), expected.x) << requested.toString();
            EXPECT_EQ (window.editor->getHeight(), expected.y) << requested.toString();
            grabScreen ("bundle-" + juce::String (requested.x) + "x" + juce::String (requested.y));
        }
    }

    runHost (host, 100);
    const auto stored = juce::parseXML (home.settingsFile());
    ASSERT_NE (stored, nullptr) << home.settingsFile().getFullPathName();
    EXPECT_EQ (stored->getIntAttribute ("editorWidth"), 1400);

    OpenWindow reopened (host.plugin());
    runHost (host, 300);
    EXPECT_EQ (reopened.editor->getWidth(), 1400);
    EXPECT_EQ (reopened.editor->getHeight(), 840);
}

// The window used with the real mouse and keyboard, with the host stopped. At the default width
// of 1050 a design point (x, y) lies at (0.7 x, 0.7 y) on the screen.
TEST_F (EditorWindowTest, RightClickTypedNoteAndMemoryClickWithTheHostStopped)
{
    if (std::system ("command -v xdotool > /dev/null") != 0)
        GTEST_SKIP() << "needs xdotool";

    juce::MemoryBlock project;
    ASSERT_TRUE (juce::File (QUORVA_TEST_FIXTURES).getChildFile ("project-with-memories.state").loadFileAsData (project));
    host.setPluginState (project);
    host.transport.playing = false;

    OpenWindow window (host.plugin());
    ASSERT_NE (window.editor, nullptr);
    runHost (host, 600);
    const auto loaded = stagePitchesOf (host.getPluginState());
    ASSERT_EQ (loaded.size(), 8u);

    // RANDOM (design centre 1144, 110): the right button leaves the pattern, the left one draws.
    userDoes (host, "mousemove 801 77 click 3");
    EXPECT_EQ (stagePitchesOf (host.getPluginState()), loaded);
    grabScreen ("right-click-on-random");
    userDoes (host, "click 1");
    EXPECT_NE (stagePitchesOf (host.getPluginState()), loaded);

    // M1 (design 145, 317) holds 48 on the first stage: with nothing playing it loads at once.
    userDoes (host, "mousemove 102 222 click 1");
    EXPECT_EQ (firstStagePitchOf (host.getPluginState()), 48);

    // The first stage's value box (design 106, 556): a typed note name sets the pitch.
    userDoes (host, "mousemove 74 389 click 1");
    userDoes (host, "type D#3");
    userDoes (host, "key Return");
    EXPECT_EQ (firstStagePitchOf (host.getPluginState()), 51);
    userDoes (host, "mousemove 300 600");
    grabScreen ("pitch-typed-as-note");
}

/** The same in each plug-in format: the editor is the LV2 plug-in's UI as well. */
struct EditorWindowFormatTest : EveryFormatTest
{
    void SetUp() override
    {
        if (! haveDisplay())
            GTEST_SKIP() << "needs an X display (run under xvfb-run)";

        EveryFormatTest::SetUp();
    }

    TemporaryHome home;
};

INSTANTIATE_TEST_SUITE_P (Formats, EditorWindowFormatTest, everyFormat, formatName);

TEST_P (EditorWindowFormatTest, OpensAndClosesManyTimesWhileProcessing)
{
    host.setParameter ("global_length", 5.0f);

    for (int round = 0; round < 12; ++round)
    {
        OpenWindow window (host.plugin());
        ASSERT_NE (window.editor, nullptr);
        host.setParameter ("stage1_pitch", (float) (40 + round));
        runHost (host, 60);

        if (round == 0)
        {
            EXPECT_EQ (window.editor->getWidth(), 1050);
            EXPECT_EQ (window.editor->getHeight(), 630);
        }
    }

    const auto events = host.play (48000);
    expectNotesBalanced (events);
    EXPECT_FALSE (noteOns (events).empty());
}
} // namespace quorva::test

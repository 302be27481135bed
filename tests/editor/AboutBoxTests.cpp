/*
 * Checks the about message, the window that the ABOUT button opens and the page that the maker
 * link opens. The fixture wires an AboutBox to two plain buttons, so the tests click those and
 * look the result up among the open alert windows by title. Such a window outlives the AboutBox,
 * so each test's leftovers are closed on teardown.
 */
#include "GuiTestSupport.h"
#include "editor/actions/AboutBox.h"

#include <gtest/gtest.h>

namespace quorva::test
{
struct AboutBoxTest : ::testing::Test
{
    ~AboutBoxTest() override    { closeAllModalWindows(); }

    juce::TextButton aboutButton { "ABOUT" }, makerLinkButton;
    // Declared after the buttons it is given, so it is built after them and destroyed before them.
    std::unique_ptr<AboutBox> aboutBox = std::make_unique<AboutBox> (aboutButton, makerLinkButton);
};

TEST_F (AboutBoxTest, TheMessageHasFiveLinesEndingWithTheConfiguredAddress)
{
    const auto lines = juce::StringArray::fromLines (aboutMessage());
    const juce::String configured (QUORVA_VENDOR_URL);

    ASSERT_EQ (lines.size(), 5);
    EXPECT_EQ (lines[0], "QUORVA SEQ");
    EXPECT_EQ (lines[1], "8-Stage Creative MIDI Sequencer");
    EXPECT_EQ (lines[2], "Version 1.0.0");
    EXPECT_TRUE (lines[3].contains ("MARROWTON"));
    EXPECT_FALSE (aboutMessage().endsWithChar ('\n'));
    EXPECT_FALSE (lines[4].contains ("/"));
    // The empty check matters because every string ends with the empty one. With no slash allowed
    // in the line, a configured address with a trailing slash would fail here.
    EXPECT_TRUE (lines[4].isNotEmpty() && configured.endsWith (lines[4]));
}

TEST_F (AboutBoxTest, TheAboutButtonOpensAWindowThatReturnCloses)
{
    click (aboutButton);

    const auto windows = alertWindowsTitled ("ABOUT QUORVA SEQ");
    ASSERT_EQ (windows.size(), 1);
    // Becomes null once the window is deleted, which is how the last check sees it go.
    juce::Component::SafePointer<juce::AlertWindow> window (windows[0]);

    EXPECT_TRUE (window->isCurrentlyModal());
    EXPECT_EQ (window->getDescription(), "ABOUT QUORVA SEQ. " + aboutMessage());
    EXPECT_EQ (window->findColour (juce::AlertWindow::backgroundColourId), juce::Colour (0xff0d1215));
    EXPECT_EQ (window->findColour (juce::AlertWindow::textColourId), juce::Colour (0xffe2e8eb));
    EXPECT_EQ (window->findColour (juce::AlertWindow::outlineColourId), juce::Colour (0xff48545c));
    ASSERT_EQ (window->getNumButtons(), 1);
    auto* ok = findButton (*window, "OK");
    ASSERT_NE (ok, nullptr);
    EXPECT_EQ (ok->findColour (juce::TextButton::buttonColourId), juce::Colour (0xff192126));
    EXPECT_EQ (ok->findColour (juce::TextButton::buttonOnColourId), juce::Colour (0xff46cdf5));
    EXPECT_EQ (ok->findColour (juce::TextButton::textColourOffId), juce::Colour (0xffe2e8eb));
    EXPECT_EQ (ok->findColour (juce::TextButton::textColourOnId), juce::Colour (0xff050c0f));

    // Closing the editor does not close it; Return does, and the window deletes itself.
    aboutBox.reset();
    deliverPendingMessages();
    ASSERT_NE (window, nullptr);
    pressKey (*window, juce::KeyPress (juce::KeyPress::returnKey));
    EXPECT_EQ (window, nullptr);
}

TEST_F (AboutBoxTest, EachClickOpensANewWindow)
{
    click (aboutButton);
    click (aboutButton);

    // The first window is still open at the second click; reusing it would give 1.
    EXPECT_EQ (alertWindowsTitled ("ABOUT QUORVA SEQ").size(), 2);
}

TEST_F (AboutBoxTest, TheLogoLinkOpensTheConfiguredPage)
{
    juce::Array<juce::URL> opened;
    // Set before the click, so the page is recorded here.
    aboutBox->webPageOpener = [&] (const juce::URL& page) { opened.add (page); };

    click (makerLinkButton);

    ASSERT_EQ (opened.size(), 1);
    EXPECT_EQ (opened[0].toString (false), juce::String (QUORVA_VENDOR_URL));
    EXPECT_EQ (opened[0].getScheme(), "https");
}
} // namespace quorva::test

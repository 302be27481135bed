/*
 * Connects two buttons it does not own to the about window and the maker's web page. The
 * constructor installs the click callbacks and the destructor removes them, so the buttons have to
 * outlive this object. The about window is independent of it and manages its own lifetime.
 */
#include "AboutBox.h"

#include "../EmbeddedImages.h"

namespace quorva
{
juce::String aboutMessage()
{
    // Starting with a juce::String makes each + a string operation; two bare literals could not be
    // added.
    return juce::String ("QUORVA SEQ\n")
         + "8-Stage Creative MIDI Sequencer\n"
         + "Version " JucePlugin_VersionString "\n"
         + "Made by MARROWTON\n"
         + makerHostName();
}

AboutBox::AboutBox (juce::Button& about, juce::Button& makerLink)
    : aboutButton (about), makerLinkButton (makerLink)
{
    aboutButton.onClick = [] { showAboutBox(); };
    makerLinkButton.onClick = [this] { openMakerWebPage(); };
}

AboutBox::~AboutBox()
{
    // The link's callback captures this, so it must not remain on a button that lives longer.
    aboutButton.onClick = nullptr;
    makerLinkButton.onClick = nullptr;
}

juce::AlertWindow& AboutBox::showAboutBox()
{
    auto* window = new juce::AlertWindow ("ABOUT QUORVA SEQ", aboutMessage(), juce::MessageBoxIconType::NoIcon);
    window->setColour (juce::AlertWindow::backgroundColourId, juce::Colour (0xff0d1215));
    window->setColour (juce::AlertWindow::textColourId, juce::Colour (0xffe2e8eb));
    window->setColour (juce::AlertWindow::outlineColourId, juce::Colour (0xff48545c));
    window->addButton ("OK", 0, juce::KeyPress (juce::KeyPress::returnKey));

    // addButton() creates the OK button as a child of the window, so it can be coloured only after
    // that call.
    for (auto* child : window->getChildren())
    {
        if (auto* button = dynamic_cast<juce::TextButton*> (child))
        {
            button->setColour (juce::TextButton::buttonColourId, juce::Colour (0xff192126));
            button->setColour (juce::TextButton::buttonOnColourId, juce::Colour (0xff46cdf5));
            button->setColour (juce::TextButton::textColourOffId, juce::Colour (0xffe2e8eb));
            button->setColour (juce::TextButton::textColourOnId, juce::Colour (0xff050c0f));
        }
    }

    // The last argument makes JUCE delete the window once it is dismissed, so the returned
    // reference is valid only until then.
    window->enterModalState (true, nullptr, true);
    return *window;
}

void AboutBox::openMakerWebPage() const
{
    // An empty opener turns the click into a no-op instead of throwing std::bad_function_call.
    if (webPageOpener != nullptr)
        webPageOpener (juce::URL (makerWebPage()));
}
} // namespace quorva

#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace quorva
{
/** Opens a web page; the standard one starts the user's default browser. */
using WebPageOpener = std::function<void (const juce::URL&)>;

/** The about window's five lines, the last one the maker's host name without a line break. */
juce::String aboutMessage();

/** What the "ABOUT" button and the link over the maker's logo do. The buttons belong to the
    editor, which must keep them alive for as long as this object. */
class AboutBox
{
public:
    /** Installs the buttons' click callbacks. */
    AboutBox (juce::Button& aboutButton, juce::Button& makerLinkButton);
    ~AboutBox();

    /** Opens a new free-standing about window that deletes itself when dismissed, and returns
        it; nothing here keeps a pointer to it. */
    static juce::AlertWindow& showAboutBox();

    /** Opens the maker's web page (makerWebPage) through webPageOpener; whether that works is
        not reported. */
    void openMakerWebPage() const;

    WebPageOpener webPageOpener = [] (const juce::URL& page) { page.launchInDefaultBrowser(); };

private:
    juce::Button& aboutButton;
    juce::Button& makerLinkButton;

    JUCE_DECLARE_NON_COPYABLE (AboutBox)
};
} // namespace quorva

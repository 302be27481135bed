/*
 * Starts JUCE's GUI once for the whole test program and lets tests act on windows as a user would:
 * press keys, type, find buttons and alert windows, dismiss modal ones. Key presses and dismissals
 * run the pending messages before they return, so a test can check the outcome at once; typing and
 * lookups work directly on the components.
 */
#include "GuiTestSupport.h"

#include <gtest/gtest.h>

namespace quorva::test
{
namespace
{
    struct GuiEnvironment : ::testing::Environment
    {
        void SetUp() override
        {
            // Goes in before JUCE starts, so that X errors raised during its start-up are ignored
            // too.
            ignoreXErrors();
            juce = std::make_unique<juce::ScopedJuceInitialiser_GUI>();
        }

        void TearDown() override
        {
            // Completions of cancelled windows arrive as messages, so they must run before the
            // reset ends JUCE's message handling.
            closeAllModalWindows();
            juce.reset();
        }

        std::unique_ptr<juce::ScopedJuceInitialiser_GUI> juce;
    };

    [[maybe_unused]] auto* const environment = ::testing::AddGlobalTestEnvironment (new GuiEnvironment);
} // namespace

void pressKey (juce::Component& window, const juce::KeyPress& key)
{
    auto* peer = window.getPeer();
    ASSERT_NE (peer, nullptr);
    peer->handleKeyPress (key);
    deliverPendingMessages();
}

void typeText (juce::TextEditor& field, const juce::String& text)
{
    for (auto p = text.getCharPointer(); ! p.isEmpty();)
    {
        const auto c = p.getAndAdvance();
        field.keyPressed (juce::KeyPress ((int) c, {}, c));
    }
}

juce::Button* findButton (juce::Component& window, const juce::String& text)
{
    for (auto* child : window.getChildren())
        if (auto* button = dynamic_cast<juce::Button*> (child); button != nullptr && button->getButtonText() == text)
            return button;

    return nullptr;
}

juce::Array<juce::AlertWindow*> alertWindowsTitled (const juce::String& title)
{
    juce::Array<juce::AlertWindow*> found;
    auto& desktop = juce::Desktop::getInstance();

    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* window = dynamic_cast<juce::AlertWindow*> (desktop.getComponent (i)); window != nullptr && window->getName() == title)
            found.add (window);

    return found;
}

void closeAllModalWindows()
{
    juce::ModalComponentManager::getInstance()->cancelAllModalComponents();
    deliverPendingMessages();
}

juce::MemoryBlock contentOf (const juce::File& file)
{
    juce::MemoryBlock block;
    file.loadFileAsData (block);
    return block;
}
} // namespace quorva::test

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

namespace
{
/** JUCE's GUI classes need the message manager and the desktop; one set for the whole program. */
class GuiEnvironment : public ::testing::Environment
{
public:
    void SetUp() override       { gui = std::make_unique<juce::ScopedJuceInitialiser_GUI>(); }
    void TearDown() override    { gui.reset(); }

private:
    std::unique_ptr<juce::ScopedJuceInitialiser_GUI> gui;
};

[[maybe_unused]] const auto* const guiEnvironment = ::testing::AddGlobalTestEnvironment (new GuiEnvironment);
} // namespace

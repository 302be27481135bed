#include "EditorFixture.h"

#include <atomic>
#include <thread>

namespace quorva::test
{
/** The panel driven as a user clicks it while another thread plays blocks. */
struct MemoryChainPanelTest : EditorTest
{
    void SetUp() override
    {
        EditorTest::SetUp();
        audio = std::thread ([this]
        {
            while (! stop)
                host.play (512);
        });
    }

    void TearDown() override
    {
        stop = true;
        audio.join();
        EditorTest::TearDown();
    }

    bool filled (int slot)      { return (processor().getMemoryMask() & (1u << slot)) != 0; }

    std::atomic<bool> stop { false };
    std::thread audio;
};

TEST_F (MemoryChainPanelTest, SaveClearCopyPasteWithTheirFeedback)
{
    auto& e = *editor;
    EXPECT_TRUE (e.memoryButtons[0].getToggleState());
    EXPECT_FALSE (e.memoryPasteButton.isEnabled());

    click (e.memoryButtons[1]);
    EXPECT_EQ (e.selectedMemorySlot, 1);
    click (e.memorySaveButton);
    EXPECT_TRUE (filled (1));
    tick();
    EXPECT_EQ (e.memoryButtons[1].getButtonText(), "M2 *");
    EXPECT_TRUE (e.memoryButtons[1].getToggleState());
    EXPECT_FALSE (e.memoryButtons[0].getToggleState());

    click (e.memoryCopyButton);
    EXPECT_EQ (e.memoryCopyButton.getButtonText(), "COPIED");
    EXPECT_TRUE (e.memoryPasteButton.isEnabled());

    click (e.memoryButtons[4]);
    EXPECT_EQ (e.memoryCopyButton.getButtonText(), "COPY");
    EXPECT_TRUE (e.memoryPasteButton.isEnabled());
    click (e.memoryPasteButton);
    EXPECT_EQ (e.memoryPasteButton.getButtonText(), "PASTED");
    EXPECT_TRUE (filled (4));
    EXPECT_EQ (processor().getMemoryText (4), processor().getMemoryText (1));

    // A copy of an empty slot loses the earlier copy; PASTE goes off and a paste does nothing.
    click (e.memoryButtons[2]);
    EXPECT_EQ (e.memoryPasteButton.getButtonText(), "PASTE");
    click (e.memoryCopyButton);
    EXPECT_EQ (e.memoryCopyButton.getButtonText(), "COPY");
    EXPECT_FALSE (e.memoryPasteButton.isEnabled());

    click (e.memoryButtons[1]);
    click (e.memoryClearButton);
    EXPECT_FALSE (filled (1));
    tick();
    EXPECT_EQ (e.memoryButtons[1].getButtonText(), "M2");
}

TEST_F (MemoryChainPanelTest, SlotClicksQueueOnlyFilledSlotsAndTheChainIsSetUpFromThePanel)
{
    auto& e = *editor;
    click (e.memoryButtons[3]);
    EXPECT_EQ (processor().getPendingMemoryLoad(), -1);

    click (e.memorySaveButton);
    click (e.memoryButtons[3]);      // the selected, filled slot is queued again
    const auto pending = processor().getPendingMemoryLoad();
    EXPECT_TRUE (pending == 3 || pending == -1);   // -1 once the playing thread has loaded it

    click (e.chainToggle);
    EXPECT_TRUE (model().memoryChainEnabled.load());
    e.chainStepCombos[0].setSelectedId (5, juce::sendNotificationSync);
    EXPECT_EQ (model().chainSlot[0].load(), 4);
    e.chainRepeatKnobs[0].setValue (3, juce::sendNotificationSync);
    EXPECT_EQ (model().chainRepeats[0].load(), 3);

    e.chainStepCombos[0].mouseDoubleClick (doubleClickAtCentre (e.chainStepCombos[0]));
    EXPECT_EQ (model().chainSlot[0].load(), 0);
    e.chainToggle.mouseDoubleClick (doubleClickAtCentre (e.chainToggle));
    EXPECT_FALSE (model().memoryChainEnabled.load());

    // A new editor starts at M1 whatever the last one had selected; PASTE opens enabled from a valid copy.
    EXPECT_TRUE (processor().copyMemory (3));
    editor.reset();
    openEditor();
    EXPECT_EQ (editor->selectedMemorySlot, 0);
    EXPECT_TRUE (editor->memoryButtons[0].getToggleState());
    EXPECT_TRUE (editor->memoryPasteButton.isEnabled());
}
} // namespace quorva::test

/*
 * Checks that a double-click on a combo box selects its default entry and runs onChange once when
 * that alters the selection, and not at all otherwise. Each case sets its starting selection
 * silently, before the callback is attached, so the recorded ids come from the double-click alone.
 */
#include "MouseEvents.h"
#include "editor/controls/ResettableComboBox.h"

#include <gtest/gtest.h>

namespace quorva
{
namespace
{
struct ComboCase
{
    int defaultId;
    int before;   // 0: nothing selected

    friend std::ostream& operator<< (std::ostream& out, const ComboCase& c) { return out << c.before << " -> " << c.defaultId; }
};

using ComboDoubleClick = ::testing::TestWithParam<ComboCase>;

TEST_P (ComboDoubleClick, SelectsTheDefaultAndNotifiesOnlyOnChange)
{
    const auto [defaultId, before] = GetParam();
    ResettableComboBox combo;
    combo.addItemList ({ "Forward", "Backward", "Ping-Pong" }, 1);
    combo.setBounds (0, 0, 125, 25);
    combo.defaultId = defaultId;
    combo.setSelectedId (before, juce::dontSendNotification);

    std::vector<int> idsSeenByChanges;
    combo.onChange = [&] { idsSeenByChanges.push_back (combo.getSelectedId()); };

    combo.mouseDoubleClick (test::doubleClickAtCentre (combo));

    EXPECT_EQ (combo.getSelectedId(), defaultId);
    // Case { 1, 3 } expects the list { 1 }: one call, at which the new selection is already
    // readable. Case { 1, 1 } expects an empty list.
    EXPECT_EQ (idsSeenByChanges, before == defaultId ? std::vector<int>() : std::vector<int> { defaultId });
}

INSTANTIATE_TEST_SUITE_P (Selections, ComboDoubleClick,
                          ::testing::Values (ComboCase { 1, 1 }, ComboCase { 1, 3 }, ComboCase { 2, 0 }, ComboCase { 3, 2 }));
} // namespace
} // namespace quorva

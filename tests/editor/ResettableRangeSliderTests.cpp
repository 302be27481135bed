#include "MouseEvents.h"
#include "editor/controls/ResettableRangeSlider.h"

#include <gtest/gtest.h>

namespace quorva
{
namespace
{
struct RangeCase
{
    double low, high;

    friend std::ostream& operator<< (std::ostream& out, const RangeCase& c) { return out << c.low << ".." << c.high; }
};

using RangeDoubleClick = ::testing::TestWithParam<RangeCase>;

// Whatever the ends were, both come back, neither pushed nor held back by the other, and the
// callback runs once (never when nothing moved) and already sees both ends in place.
TEST_P (RangeDoubleClick, RestoresBothEndsWithOneNotification)
{
    const auto [low, high] = GetParam();
    ResettableRangeSlider slider (juce::Slider::TwoValueVertical, juce::Slider::NoTextBox);
    slider.setRange (0.0, 127.0, 1.0);
    slider.setBounds (0, 0, 62, 88);
    slider.setMaxValue (high, juce::dontSendNotification, false);
    slider.setMinValue (low, juce::dontSendNotification, false);
    ASSERT_EQ (slider.getMinValue(), low);
    ASSERT_EQ (slider.getMaxValue(), high);

    using Ends = std::vector<std::pair<double, double>>;
    Ends endsSeenByCallbacks;
    slider.onValueChange = [&] { endsSeenByCallbacks.emplace_back (slider.getMinValue(), slider.getMaxValue()); };

    slider.mouseDoubleClick (test::doubleClickAtCentre (slider));

    EXPECT_EQ (slider.getMinValue(), 48.0);
    EXPECT_EQ (slider.getMaxValue(), 72.0);
    const bool moved = low != 48.0 || high != 72.0;
    EXPECT_EQ (endsSeenByCallbacks, moved ? Ends ({ { 48.0, 72.0 } }) : Ends());
}

INSTANTIATE_TEST_SUITE_P (Ranges, RangeDoubleClick,
                          ::testing::Values (RangeCase { 48, 72 },    // already at the defaults
                                             RangeCase { 60, 100 },   // both move, low first
                                             RangeCase { 10, 20 },    // whole range below the default low end
                                             RangeCase { 100, 120 },  // whole range above the default high end
                                             RangeCase { 30, 72 },    // only the low end moves
                                             RangeCase { 48, 90 },    // only the high end moves
                                             RangeCase { 64, 64 }));  // both ends together
} // namespace
} // namespace quorva

/*
 * Tests SliderWidget, the Qt widget that draws the shaft and arm, used alone without a
 * class-library window. The fixture sizes it to 211x45 with 5 ticks and collects two signals:
 * armTracking with each tick reached during a drag, and armCameToRest with the tick where a user's
 * move ended. The tests check that the arm follows the mouse while armTick changes only on
 * release, that release snaps to a tick, and that points past the ends clamp. They also cover the
 * left button only, Left, Right and End keys, keys with modifiers, and shrinking the tick count.
 */
#include "SliderWidget.h"

#include "SyntheticInput.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

class SliderWidgetTest : public testing::Test {
protected:
    SliderWidgetTest()
    {
        slider.resize(211, 45);
        slider.setTicks(5, 0);
        // The slider itself is the context object of each connection, so the lambdas stop being
        // called once it is destroyed.
        QObject::connect(&slider, &SliderWidget::armCameToRest, &slider,
                         [this](std::size_t tick) { reports.push_back(tick); });
        QObject::connect(&slider, &SliderWidget::armTracking, &slider,
                         [this](std::size_t tick) { tracked.push_back(tick); });
    }

    QPoint onShaftAt(std::size_t tick, int offset = 0) const
    {
        // offset moves the point off the tick, to test that positions snap to the nearest tick.
        return {slider.tickX(tick) + offset, SliderWidget::kArmHeight / 2};
    }

    SliderWidget slider{nullptr};
    std::vector<std::size_t> reports; // where the arm came to rest
    std::vector<std::size_t> tracked; // ticks passed while dragged
};

TEST_F(SliderWidgetTest, DragShowsTheArmMovingAndReportsOnlyWhereItComesToRest)
{
    SyntheticInput::press(slider, onShaftAt(0));
    SyntheticInput::drag(slider, onShaftAt(2));
    // armX is the arm's left edge, the tick's x minus half the arm width, so the arm is centred on
    // the mouse.
    EXPECT_EQ(slider.armX(), slider.tickX(2) - SliderWidget::kArmWidth / 2) << "the arm follows the mouse";
    // 7 pixels past tick 3 still counts as tick 3 for tracking.
    SyntheticInput::drag(slider, onShaftAt(3, 7));
    EXPECT_TRUE(reports.empty()) << "the arm has not come to rest while it is dragged";
    EXPECT_EQ(tracked, (std::vector<std::size_t>{2, 3}));
    EXPECT_EQ(slider.armTick(), 0u) << "the arm rests where it was until released";

    SyntheticInput::release(slider, onShaftAt(3, 7));
    EXPECT_EQ(slider.armTick(), 3u);
    EXPECT_EQ(reports, std::vector<std::size_t>{3});
    // After release the arm is placed from tick 3 alone, dropping the 7-pixel offset.
    EXPECT_EQ(slider.armX(), slider.tickX(3) - SliderWidget::kArmWidth / 2) << "the arm snapped to its tick";
}

TEST_F(SliderWidgetTest, ReleaseOnTheTickItStartedFromReportsNothing)
{
    EXPECT_TRUE(slider.setArmTick(2));
    // setArmTick returns whether the tick changed, and a program move never emits armCameToRest.
    EXPECT_FALSE(slider.setArmTick(2));
    SyntheticInput::press(slider, onShaftAt(2));
    SyntheticInput::drag(slider, onShaftAt(4));
    // Releasing 3 pixels past tick 2 ends on the starting tick, so no rest is reported even though
    // tracking logged 4 and then 2.
    SyntheticInput::release(slider, onShaftAt(2, 3));
    EXPECT_EQ(slider.armTick(), 2u);
    EXPECT_TRUE(reports.empty()) << "neither the program's move nor a drag back reports a rest";
    EXPECT_EQ(tracked, (std::vector<std::size_t>{4, 2}));
}

TEST_F(SliderWidgetTest, ReleaseBeyondTheShaftEndsOnTheOuterTicks)
{
    // Points outside the widget on either side map to the outer ticks, 4 and 0, and each counts as
    // a real move.
    SyntheticInput::press(slider, {slider.width() + 40, 5});
    SyntheticInput::release(slider, {slider.width() + 40, 5});
    EXPECT_EQ(slider.armTick(), 4u);
    SyntheticInput::press(slider, {-30, 5});
    SyntheticInput::release(slider, {-30, 5});
    EXPECT_EQ(slider.armTick(), 0u);
    EXPECT_EQ(reports, (std::vector<std::size_t>{4, 0}));
}

TEST_F(SliderWidgetTest, OtherMouseButtonsDoNotMoveTheArm)
{
    SyntheticInput::press(slider, onShaftAt(4), Qt::RightButton);
    SyntheticInput::release(slider, onShaftAt(4), Qt::RightButton);
    EXPECT_EQ(slider.armTick(), 0u);
    EXPECT_TRUE(reports.empty());
}

TEST_F(SliderWidgetTest, ArrowKeysMoveOneTickAndStopAtTheEnds)
{
    SyntheticInput::key(slider, Qt::Key_Left);
    SyntheticInput::key(slider, Qt::Key_Right);
    SyntheticInput::key(slider, Qt::Key_End);
    SyntheticInput::key(slider, Qt::Key_Right);
    // Left at tick 0 cannot move, Right goes to 1, End goes to 4, and Right at 4 stops there,
    // which leaves exactly {1, 4}.
    EXPECT_EQ(reports, (std::vector<std::size_t>{1, 4}));
}

TEST_F(SliderWidgetTest, KeysWithModifiersAreLeftToTheWindow)
{
    // With Ctrl held the widget ignores the arrow key and reports no move.
    SyntheticInput::key(slider, Qt::Key_Right, Qt::ControlModifier);
    EXPECT_TRUE(reports.empty());
}

TEST_F(SliderWidgetTest, FewerTicksPutTheArmOnTheLastOneWithoutAReport)
{
    slider.setArmTick(4);
    slider.setTicks(3, 0);
    EXPECT_EQ(slider.armTick(), 2u);
    EXPECT_TRUE(reports.empty());
    // Tick 1 has no text after the tick count changes.
    EXPECT_TRUE(slider.tickText(1).isEmpty());
}

TEST_F(SliderWidgetTest, WithoutTicksTheMouseDoesNothing)
{
    // With zero ticks neither clicks nor keys report a move.
    slider.setTicks(0, 0);
    SyntheticInput::press(slider, {50, 5});
    SyntheticInput::release(slider, {50, 5});
    SyntheticInput::key(slider, Qt::Key_Right);
    EXPECT_TRUE(reports.empty());
}

} // namespace

/*
 * Tests ISlider, the class-library slider over SliderWidget. It covers program moves, user drags,
 * tick counts and texts on the primary scale, refused arguments, minimum size and the accessible
 * value. The fixture builds a 300x45 slider with id 4032 and logs its events as strings. A real
 * program move logs "sliderArmChanged" followed by "edit", and an unchanged move logs nothing.
 * During a drag each tick reached logs "sliderArmTracking", and the arm's stored tick changes only
 * when the mouse is released.
 */
#include "ISlider.h"

#include "ControlTestSupport.h"
#include "IException.h"
#include "ISetCanvas.h"
#include "SliderWidget.h"
#include "SyntheticInput.h"

#include <QAccessible>
#include <QAccessibleValueInterface>
#include <gtest/gtest.h>

namespace {

using Scale = IProgressIndicator::Scale;

class SliderTest : public testing::Test {
protected:
    SliderTest()
    {
        slider.sizeTo({300, 45});
        recorder.handleEventsFor(&slider);
    }

    QPoint atTick(unsigned long tick)
    {
        // Uses the widget's own tickX so the synthetic press lands exactly on that tick, and half
        // the arm height keeps the point inside the arm's row.
        auto* widget = static_cast<SliderWidget*>(slider.widget());
        return {widget->tickX(tick), SliderWidget::kArmHeight / 2};
    }

    ControlFixtureWindows windows;
    // Ticks 0 to 39 are valid with these arguments, as the moves to 39 and 30 in the tests below
    // rely on.
    ISlider slider{4032, &windows.canvas, &windows.canvas, IRectangle(), 40, 0};
    std::vector<std::string> log;
    // Declared after log because the recorder is constructed from log.
    EventRecorder recorder{log, false};
};

TEST_F(SliderTest, MoveArmToTickReportsOnlyARealMove)
{
    struct Row {
        unsigned long tick;
        std::vector<std::string> reports;
    };
    const Row rows[] = {
        {0, {}}, // the arm starts at tick 0
        {5, {"sliderArmChanged 4032 5", "edit 4032 0"}},
        {5, {}},
        {39, {"sliderArmChanged 4032 39", "edit 4032 0"}},
        {0, {"sliderArmChanged 4032 0", "edit 4032 0"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.tick);
        log.clear();
        slider.moveArmToTick(row.tick);
        EXPECT_EQ(slider.armTickOffset(), row.tick);
        EXPECT_EQ(log, row.reports);
    }
}

TEST_F(SliderTest, HandlerSeesTheArmAlreadyAtItsNewTick)
{
    std::vector<unsigned long> armAtEdit;
    // The handler reads the arm's tick while the edit event is being delivered, showing that the
    // new tick is stored before any event goes out.
    recorder.onEvent = [&](const IEvent& event) {
        if (event.type() == IEventType::edit)
            armAtEdit.push_back(slider.armTickOffset());
    };
    slider.moveArmToTick(7);
    EXPECT_EQ(armAtEdit, std::vector<unsigned long>{7});
}

TEST_F(SliderTest, UserDragIsReportedAsAnEditOnlyWhenTheArmComesToRest)
{
    slider.setTicks(Scale::scale2, 5, 0);
    SyntheticInput::press(*slider.widget(), atTick(0));
    SyntheticInput::drag(*slider.widget(), atTick(2));
    SyntheticInput::drag(*slider.widget(), atTick(3));
    EXPECT_EQ(log, (std::vector<std::string>{"sliderArmTracking 4032 2", "sliderArmTracking 4032 3"}));
    // The drag passes ticks 2 and 3, but armTickOffset stays 0 until release.
    EXPECT_EQ(slider.armTickOffset(), 0u) << "the arm rests where it was while dragged";

    SyntheticInput::release(*slider.widget(), atTick(3));
    EXPECT_EQ(slider.armTickOffset(), 3u);
    EXPECT_EQ(log, (std::vector<std::string>{"sliderArmTracking 4032 2", "sliderArmTracking 4032 3",
                                             "sliderArmChanged 4032 3", "edit 4032 0"}));
}

TEST_F(SliderTest, TicksAndTextsOnThePrimaryScale)
{
    slider.setTicks(Scale::scale2, 18, 0);
    EXPECT_EQ(slider.numberOfTicks(Scale::scale2), 18u);
    slider.setTickText(0, "3");
    slider.setTickText(1, "");
    slider.setTickText(17, "12");
    EXPECT_EQ(slider.tickText(0), "3");
    EXPECT_EQ(slider.tickText(17), "12");

    // Setting a new tick count drops every text, even the text of tick 0, which still exists.
    slider.setTicks(Scale::scale2, 3, 0);
    EXPECT_EQ(slider.tickText(0), "") << "new ticks come without texts";
}

TEST_F(SliderTest, TicksThatDoNotExistAreRefused)
{
    slider.setTicks(Scale::scale2, 3, 0);
    // With 3 ticks the valid indices are 0 to 2, and 3 is refused both for a text and for a move.
    EXPECT_THROW(slider.setTickText(3, "4"), IInvalidParameter);
    EXPECT_THROW(slider.moveArmToTick(3), IInvalidParameter);
    // Only scale2 accepts ticks in this fixture; the same count on scale1 is refused.
    EXPECT_THROW(slider.setTicks(Scale::scale1, 3, 0), IInvalidParameter);
    slider.setTicks(Scale::scale2, 0, 0);
    // With zero ticks no tick exists, so even tick 0 is refused.
    EXPECT_THROW(slider.moveArmToTick(0), IInvalidParameter);
    // None of the refused calls reported anything.
    EXPECT_TRUE(log.empty());
}

TEST_F(SliderTest, FewerTicksMoveTheArmWithoutAReport)
{
    slider.moveArmToTick(30);
    log.clear();
    slider.setTicks(Scale::scale2, 12, 0);
    // The arm was at 30 and only 12 ticks remain, so it goes to the last tick, 11, silently.
    EXPECT_EQ(slider.armTickOffset(), 11u);
    EXPECT_TRUE(log.empty());
}

TEST_F(SliderTest, HandlerExceptionOfAProgramMoveReachesTheCaller)
{
    recorder.onEvent = [](const IEvent&) { throw IDeviceError("no disc"); };
    EXPECT_THROW(slider.moveArmToTick(2), IDeviceError);
    // The handler's exception leaves moveArmToTick, but the arm is already at tick 2 because the
    // tick is stored before the events are sent.
    EXPECT_EQ(slider.armTickOffset(), 2u);
}

TEST_F(SliderTest, StyleOtherThanTheOneDrawnIsRefused)
{
    // Clearing the horizontal bit from the default style asks for a vertical slider, which the
    // constructor refuses.
    const ISlider::Style vertical = ISlider::classDefaultStyle & ~ISlider::horizontal;
    EXPECT_THROW(ISlider(4033, &windows.canvas, &windows.canvas, IRectangle(), 3, 0, vertical),
                 IInvalidParameter);
}

TEST_F(SliderTest, TickLengthAddsToTheMinimumHeight)
{
    slider.setTickLength(5);
    const int shortTicks = slider.minimumSize().height();
    slider.setTickLength(9);
    // Longer ticks by 9 - 5 = 4 pixels give exactly 4 more pixels of minimum height.
    EXPECT_EQ(slider.minimumSize().height(), shortTicks + 4);
}

// What a screen reader finds: a slider named by the group box around it,
// whose value is the arm's tick counted from 1.
TEST(SliderAccessibility, ASliderNamedByItsGroupBoxWithTheArmsTickAsValue)
{
    ControlFixtureWindows windows;
    ISetCanvas group{4031, &windows.canvas, &windows.canvas};
    ISlider slider{4032, &group, &group, IRectangle(), 3, 0};
    group.setText("Available tracks");

    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(slider.widget());
    ASSERT_NE(accessible, nullptr);
    EXPECT_EQ(accessible->role(), QAccessible::Slider);
    EXPECT_EQ(accessible->text(QAccessible::Name).toStdString(), "Available tracks");
    QAccessibleValueInterface* value = accessible->valueInterface();
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(value->minimumValue().toInt(), 1);
    EXPECT_EQ(value->maximumValue().toInt(), 3);
    EXPECT_EQ(value->currentValue().toInt(), 1);

    slider.moveArmToTick(2);
    // Arm at tick 2 gives value 3, and the maximum follows the tick count, going from 3 to 12.
    EXPECT_EQ(value->currentValue().toInt(), 3);
    slider.setTicks(Scale::scale2, 12, 0);
    EXPECT_EQ(value->maximumValue().toInt(), 12);
}

} // namespace

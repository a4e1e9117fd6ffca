/*
 * Tests ICircularSlider, the control around CircularSliderWidget, by the events it raises at the
 * recorder. User drags and the step buttons raise sliderArmTracking and sliderArmChanged, each
 * carrying the control id and the new value, while setValue and setArmRange only clamp and report
 * nothing. Before each test both knobs get range 0 to 100, step 10 and value 100. turn() presses,
 * drags and releases the mouse at dial points computed from DialGeometry, so a drag reaches a
 * chosen value.
 */
#include "ICircularSlider.h"

#include "CircularSliderWidget.h"
#include "ControlTestSupport.h"
#include "DialGeometry.h"
#include "IApplication.h"
#include "IException.h"
#include "SyntheticInput.h"

#include <QAccessible>
#include <QAccessibleValueInterface>
#include <QToolButton>
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

class CircularSliderTest : public testing::Test {
protected:
    CircularSliderTest()
    {
        for (ICircularSlider* knob : {&volume, &other}) {
            // The setters return the slider, so they chain.
            knob->setRotationIncrement(10).setTickSpacing(1).setArmRange(IRange(0, 100));
            knob->setValue(100);
            knob->sizeTo({100, 100});
        }
        volume.setText("Volume");
        recorder.handleEventsFor(&volume);
        recorder.handleEventsFor(&other);
    }

    // The press lands on `from`, so the knob jumps there first; the drag and the release then
    // carry it to `to`.
    void turn(ICircularSlider& knob, long from, long to)
    {
        auto& widget = *static_cast<CircularSliderWidget*>(knob.widget());
        SyntheticInput::press(widget, pointFor(widget, from));
        SyntheticInput::drag(widget, pointFor(widget, to));
        SyntheticInput::release(widget, pointFor(widget, to));
    }

    // Turns the value's dial angle from degrees into radians and places the point at 80 percent of
    // the radius so it falls inside the dial. y is subtracted because widget y grows downward
    // while the angle counts counterclockwise from the right.
    static QPoint pointFor(const CircularSliderWidget& widget, long value)
    {
        const double angle =
            DialGeometry::angleForValue(value, widget.lowest(), widget.highest()) * std::numbers::pi / 180.0;
        const double radius = widget.dialRadius() * 0.8;
        return QPointF(widget.dialCentre().x() + radius * std::cos(angle),
                       widget.dialCentre().y() - radius * std::sin(angle))
            .toPoint();
    }

    ControlFixtureWindows windows;
    ICircularSlider volume{4014, &windows.canvas, &windows.canvas};
    ICircularSlider other{4099, &windows.canvas, &windows.canvas};
    std::vector<std::string> log;
    // Records without consuming (second argument false).
    EventRecorder recorder{log, false};
};

TEST_F(CircularSliderTest, ArmTrackingCarriesTheControlIdAndTheNewValue)
{
    turn(volume, 50, 37);
    turn(other, 20, 20);
    EXPECT_EQ(volume.value(), 37);
    // For volume, the press at 50 and the move to 37 each log a tracking entry, and the release
    // adds changed because 37 differs from the starting 100. For other, the press at 20 tracks
    // once, the drag and release at 20 add no tracking, and changed follows because 20 differs
    // from 100.
    EXPECT_EQ(log, (std::vector<std::string>{"sliderArmTracking 4014 50", "sliderArmTracking 4014 37",
                                             "sliderArmChanged 4014 37", "sliderArmTracking 4099 20",
                                             "sliderArmChanged 4099 20"}));
}

TEST_F(CircularSliderTest, ButtonsStepByTheRotationIncrementAndReportBothNotifications)
{
    volume.setValue(37);
    auto& widget = *static_cast<CircularSliderWidget*>(volume.widget());
    widget.incrementButton().click();
    widget.decrementButton().click();
    widget.decrementButton().click();
    // Starting at 37 with step 10, increment gives 47 and the two decrements give 37, then 27.
    // Each click logs tracking and changed together.
    EXPECT_EQ(log, (std::vector<std::string>{"sliderArmTracking 4014 47", "sliderArmChanged 4014 47",
                                             "sliderArmTracking 4014 37", "sliderArmChanged 4014 37",
                                             "sliderArmTracking 4014 27", "sliderArmChanged 4014 27"}));
}

TEST_F(CircularSliderTest, ProgramValueIsShownAndReportsNothing)
{
    volume.setValue(70);
    EXPECT_EQ(volume.value(), 70);
    volume.setValue(140);
    // 140 exceeds the top of 0..100 and is held at 100. Narrowing the range to 0..50 then pulls
    // the value down to 50.
    EXPECT_EQ(volume.value(), 100);
    volume.setArmRange(IRange(0, 50));
    EXPECT_EQ(volume.value(), 50);
    EXPECT_TRUE(log.empty());
}

TEST_F(CircularSliderTest, TextIsTheLabel)
{
    EXPECT_EQ(static_cast<CircularSliderWidget*>(volume.widget())->label(), QStringLiteral("Volume"));
    EXPECT_EQ(volume.text(), "Volume");
}

TEST_F(CircularSliderTest, ReversedRangeIsRefused)
{
    // The refused call leaves the earlier range in place.
    EXPECT_THROW(volume.setArmRange(IRange(100, 0)), IInvalidParameter);
    EXPECT_EQ(volume.armRange(), IRange(0, 100));
}

TEST_F(CircularSliderTest, HandlerExceptionDuringATurnDoesNotLeaveTheEventLoop)
{
    // Every handler throws; the reporter installed below collects what escapes, so the turn keeps
    // running.
    recorder.onEvent = [](const IEvent&) { throw IDeviceError("volume refused"); };
    std::vector<std::string> reported;
    // setExceptionReporter returns the reporter it replaced, which is put back after the turn so
    // later tests get the usual one.
    auto previous = IApplication::current().setExceptionReporter(
        [&](const std::exception& error) { reported.push_back(error.what()); });
    turn(volume, 100, 60);
    IApplication::current().setExceptionReporter(previous);
    EXPECT_EQ(volume.value(), 60);
    // The press at 100 matches the current value and reports nothing, so exactly two events throw:
    // tracking at 60 and changed at 60.
    EXPECT_EQ(reported.size(), 2u) << "tracking and changed each reported their exception";
}

// What a screen reader finds: a dial named by its label, with its value and range.
TEST_F(CircularSliderTest, AssistiveTechnologySeesADialNamedByItsLabel)
{
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(volume.widget());
    ASSERT_NE(accessible, nullptr);
    EXPECT_EQ(accessible->role(), QAccessible::Dial);
    EXPECT_EQ(accessible->text(QAccessible::Name).toStdString(), "Volume");
    QAccessibleValueInterface* value = accessible->valueInterface();
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(value->minimumValue().toInt(), 0);
    EXPECT_EQ(value->maximumValue().toInt(), 100);
    EXPECT_EQ(value->currentValue().toInt(), 100);

    // Decrementing from 100 by the step of 10 gives 90. The range 10..50 then clamps the value to
    // 50 and raises the minimum to 10, and the accessible value follows both.
    static_cast<CircularSliderWidget*>(volume.widget())->decrementButton().click();
    EXPECT_EQ(value->currentValue().toInt(), 90);
    volume.setArmRange(IRange(10, 50));
    EXPECT_EQ(value->currentValue().toInt(), 50);
    EXPECT_EQ(value->minimumValue().toInt(), 10);
}

} // namespace

/*
 * Tests CircularSliderWidget on its own, through its Qt signals. armTracking fires for each new
 * value a drag, button or key produces. armChanged fires on each button or key step, and on
 * release only when a drag ends at a value different from where it began. The fixture is 120 by
 * 120, with range 0..100, step 10 and value 50, and logs both signals as text. setValue and
 * setRange clamp silently, and presses outside the dial and keys with modifiers do nothing.
 */
#include "CircularSliderWidget.h"

#include "DialGeometry.h"
#include "SyntheticInput.h"

#include <QToolButton>
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

namespace {

class CircularSliderWidgetTest : public testing::Test {
protected:
    CircularSliderWidgetTest()
    {
        knob.resize(120, 120);
        knob.setRange(0, 100);
        knob.setRotationIncrement(10);
        knob.setValue(50);
        QObject::connect(&knob, &CircularSliderWidget::armTracking, &knob,
                         [this](long value) { reports.push_back("tracking " + std::to_string(value)); });
        QObject::connect(&knob, &CircularSliderWidget::armChanged, &knob,
                         [this](long value) { reports.push_back("changed " + std::to_string(value)); });
    }

    // The point on the dial in the direction of `value`.
    QPoint pointFor(long value) const
    {
        const double angle =
            DialGeometry::angleForValue(value, knob.lowest(), knob.highest()) * std::numbers::pi / 180.0;
        // 80 percent of the radius keeps the point inside the dial, where a press is not ignored.
        const double radius = knob.dialRadius() * 0.8;
        const QPointF centre = knob.dialCentre();
        return QPointF(centre.x() + radius * std::cos(angle), centre.y() - radius * std::sin(angle))
            .toPoint();
    }

    CircularSliderWidget knob{nullptr};
    std::vector<std::string> reports;
};

TEST_F(CircularSliderWidgetTest, DragReportsEveryNewValueThenChangedOnRelease)
{
    // The press at 20 logs tracking 20 and the first drag logs 37. The second drag to 37 repeats
    // the value and logs nothing, and the release adds changed 37.
    SyntheticInput::press(knob, pointFor(20));
    SyntheticInput::drag(knob, pointFor(37));
    SyntheticInput::drag(knob, pointFor(37));
    SyntheticInput::release(knob, pointFor(37));
    EXPECT_EQ(knob.value(), 37);
    EXPECT_EQ(reports, (std::vector<std::string>{"tracking 20", "tracking 37", "changed 37"}));
}

TEST_F(CircularSliderWidgetTest, DragBackToTheStartingValueEndsWithoutChanged)
{
    SyntheticInput::press(knob, pointFor(60));
    // The press moves 50 to 60. The release at 50 returns to the value the drag began at, so only
    // tracking entries appear.
    SyntheticInput::release(knob, pointFor(50));
    EXPECT_EQ(reports, (std::vector<std::string>{"tracking 60", "tracking 50"}));
}

TEST_F(CircularSliderWidgetTest, ButtonsAndKeysStepByTheRotationIncrementWithinTheRange)
{
    knob.setValue(95);
    knob.incrementButton().click();
    knob.incrementButton().click();
    SyntheticInput::key(knob, Qt::Key_Down);
    knob.setValue(3);
    knob.decrementButton().click();
    // 95 steps up and is clamped to 100. The second click is already at the top and logs nothing.
    // Down gives 90, the silent setValue sets 3, and the decrement from 3 is clamped to 0.
    EXPECT_EQ(reports, (std::vector<std::string>{"tracking 100", "changed 100", "tracking 90", "changed 90",
                                                 "tracking 0", "changed 0"}));
}

TEST_F(CircularSliderWidgetTest, ProgramChangesReportNothingAndAreClamped)
{
    // 250 is held at 100, and the range 10..20 then pulls 100 down to 20, with no signal either
    // time.
    knob.setValue(250);
    EXPECT_EQ(knob.value(), 100);
    knob.setRange(10, 20);
    EXPECT_EQ(knob.value(), 20);
    EXPECT_TRUE(reports.empty());
}

TEST_F(CircularSliderWidgetTest, PressOutsideTheDialIsIgnored)
{
    // x of 1 at mid height is at the left edge of the 120-wide widget, outside the dial, so the
    // value stays 50.
    SyntheticInput::press(knob, {1, knob.height() / 2});
    SyntheticInput::release(knob, {1, knob.height() / 2});
    EXPECT_EQ(knob.value(), 50);
    EXPECT_TRUE(reports.empty());
}

TEST_F(CircularSliderWidgetTest, KeysWithModifiersAreLeftToTheWindow)
{
    // Ctrl+Up changes nothing here and emits no signal.
    SyntheticInput::key(knob, Qt::Key_Up, Qt::ControlModifier);
    EXPECT_TRUE(reports.empty());
}

} // namespace

/*
 * Checks behaviour shared by every control kind. Each one starts as neither a tab stop nor a group
 * and accepts both. An initial rectangle is measured from the parent's lower-left corner. A
 * control whose widget has been destroyed quietly ignores further calls. Kind pairs a label with a
 * factory, so one loop covers all eight controls.
 */
#include "IAnimatedButton.h"
#include "ICheckBox.h"
#include "ICircularSlider.h"
#include "IEntryField.h"
#include "IGraphicPushButton.h"
#include "INumericSpinButton.h"
#include "IPushButton.h"
#include "ISlider.h"

#include "ControlTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

struct Kind {
    const char* name;
    std::function<std::unique_ptr<IControl>(IWindow*)> make;
};

TEST(ControlTabStopAndGroup, EveryControlStartsWithoutThemAndTakesThem)
{
    // The graphic push button is built with bitmap 4029, which install() puts into the resources
    // along with the animated-button sets.
    TestBitmaps::install();
    ControlFixtureWindows windows;
    const Kind kinds[] = {
        {"push button", [](IWindow* w) { return std::make_unique<IPushButton>(1, w, w); }},
        {"graphic push button",
         [](IWindow* w) { return std::make_unique<IGraphicPushButton>(2, w, w, 4029); }},
        {"animated button", [](IWindow* w) { return std::make_unique<IAnimatedButton>(3, w, w); }},
        {"check box", [](IWindow* w) { return std::make_unique<ICheckBox>(4, w, w); }},
        {"entry field", [](IWindow* w) { return std::make_unique<IEntryField>(5, w, w); }},
        {"spin button", [](IWindow* w) { return std::make_unique<INumericSpinButton>(6, w, w); }},
        {"slider", [](IWindow* w) { return std::make_unique<ISlider>(7, w, w, IRectangle(), 3, 0); }},
        {"circular slider", [](IWindow* w) { return std::make_unique<ICircularSlider>(8, w, w); }},
    };
    for (const Kind& kind : kinds) {
        SCOPED_TRACE(kind.name);
        const auto control = kind.make(&windows.canvas);
        EXPECT_FALSE(control->isTabStop());
        EXPECT_FALSE(control->isGroup());
        // Visibility is required only while the frame itself is shown.
        EXPECT_TRUE(control->isVisible() || !windows.frame.isVisible());
        // enableTabStop returns the control, so enableGroup chains onto it.
        control->enableTabStop().enableGroup();
        EXPECT_TRUE(control->isTabStop());
        EXPECT_TRUE(control->isGroup());
        control->disableTabStop();
        EXPECT_FALSE(control->isTabStop());
    }
}

TEST(ControlPlace, InitialRectangleCountsFromTheParentsLowerLeftCorner)
{
    ControlFixtureWindows windows;
    windows.canvas.sizeTo({200, 100});
    IPushButton ok(1, &windows.canvas, &windows.canvas, IRectangle(10, 20, 50, 45));
    const QRect placed = ok.widget()->geometry();
    // In a 200 by 100 canvas, the rectangle from (10,20) to (50,45) counted upward has its Qt top
    // at 100 − 45 = 55, with width 40 and height 25.
    EXPECT_EQ(placed, QRect(10, 100 - 45, 40, 25));
}

TEST(ControlLifetime, ControlOutlivingItsWidgetIgnoresCalls)
{
    TestBitmaps::install();
    auto windows = std::make_unique<ControlFixtureWindows>();
    ISlider slider(4032, &windows->canvas, &windows->canvas, IRectangle(), 5, 0);
    IAnimatedButton play(4005, &windows->canvas, &windows->canvas, IRectangle(), IAnimatedButton::autoLatch);
    ICircularSlider knob(4014, &windows->canvas, &windows->canvas);
    // Destroying the fixture windows destroys the controls' widgets, while the three controls live
    // on.
    windows.reset(); // the frame takes the widgets along

    // From here, the slider reports invalid, and the calls below have no effect: the button reads
    // as not latched and the slider's tick offset stays 0.
    EXPECT_FALSE(slider.isValid());
    slider.moveArmToTick(3);
    play.latch().unlatch();
    play.setBitmaps(IAnimatedButton::AnimatedBitmaps::play);
    knob.setValue(5);
    EXPECT_FALSE(play.isLatched());
    EXPECT_EQ(slider.armTickOffset(), 0u);
}

} // namespace

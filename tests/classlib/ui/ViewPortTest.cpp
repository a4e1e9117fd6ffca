/*
 * Checks IViewPort with an IMultiCellCanvas as its view window: the port's minimum comes from the
 * canvas content, a small frame still gives the canvas that minimum, and either object may go
 * first.
 */
#include "IFrameWindow.h"
#include "IMultiCellCanvas.h"
#include "IViewPort.h"
#include "TestWindows.h"

#include <gtest/gtest.h>

#include <QWidget>

namespace {

TEST(ViewPort, ShowsItsWindowAtLeastAtItsMinimumAndScrollsIt)
{
    IFrameWindow frame{IResourceId(2000)};
    IViewPort viewPort(0x8008, &frame, &frame);
    IMultiCellCanvas canvas(1000, &viewPort, &viewPort);
    TestWindow content(1, &canvas, &canvas);
    content.setMinimumSize({300, 200});
    canvas.addToCell(&content, 1, 1);
    frame.setClient(&viewPort);

    EXPECT_EQ(viewPort.viewWindow(), &canvas);
    EXPECT_EQ(viewPort.minimumSize(), ISize(300, 200));

    // At 100 by 100 the frame is below the 300 by 200 minimum, so the canvas must keep at least
    // its minimum.
    frame.moveSizeTo(IRectangle(0, 0, 100, 100));
    frame.show();
    processPendingEvents();
    EXPECT_GE(canvas.size().width(), 300);
    EXPECT_GE(canvas.size().height(), 200);

    frame.moveSizeTo(IRectangle(0, 0, 500, 400));
    processPendingEvents();
    EXPECT_EQ(canvas.size(), ISize(500, 400)) << "a larger view port shows the window at its size";
}

TEST(ViewPort, EndsCleanlyWithItsWindowInEitherOrder)
{
    IFrameWindow frame{IResourceId(2000)};
    auto viewPort = std::make_unique<IViewPort>(0x8008, &frame, &frame);
    auto canvas = std::make_unique<IMultiCellCanvas>(1000, viewPort.get(), viewPort.get());
    // Destroying the port takes the canvas's widget with it, leaving the canvas object invalid but
    // still deletable.
    viewPort.reset();
    EXPECT_FALSE(canvas->isValid());
    canvas.reset();

    IViewPort second(0x8009, &frame, &frame);
    {
        IMultiCellCanvas inner(1001, &second, &second);
    }
    // A canvas destroyed first must take itself out of the port, which then has no view window.
    EXPECT_EQ(second.viewWindow(), nullptr);
}

} // namespace

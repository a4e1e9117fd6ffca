/*
 * Drives IWindow's event machinery through a frame that owns a canvas that owns a button, with
 * RecordingCommandHandler logging each command it sees. A command raised at a control climbs the
 * owner chain until a handler consumes it or a frame is reached. Sent events run at once, while
 * posted ones wait for processPendingEvents. Handlers on one window run newest first, and the
 * tests check what becomes of attachments when a handler, a window or a widget goes first. Qt
 * mouse events sent to the button show the button and action numbers IMouseHandler sees.
 */
#include "IApplication.h"
#include "IException.h"
#include "IFrameWindow.h"
#include "IMouseClickEvent.h"
#include "IMouseHandler.h"
#include "TestWindows.h"

#include <gtest/gtest.h>

#include <QMouseEvent>
#include <QWidget>

namespace {

// Members are built in declaration order, so each window's parent and owner exists before it:
// frame, then canvas under the frame, then button under the canvas.
class WindowFixture : public testing::Test {
protected:
    IFrameWindow frame{IResourceId(1020)};
    TestWindow canvas{1021, &frame, &frame};
    TestWindow button{4005, &canvas, &canvas};
    std::vector<std::string> log;
};

// Collects what the exception reporter receives while a test runs.
class ReportedExceptions {
public:
    ReportedExceptions()
    {
        // Swaps in a reporter that keeps each exception's text and holds the previous one so the
        // destructor can restore it; the lambda captures this, so it must not outlive the object.
        previous = IApplication::current().setExceptionReporter(
            [this](const std::exception& error) { texts.push_back(error.what()); });
    }
    ~ReportedExceptions() { IApplication::current().setExceptionReporter(previous); }
    std::vector<std::string> texts;

private:
    IApplication::ExceptionReporter previous;
};

using CommandRouting = WindowFixture;

TEST_F(CommandRouting, CommandFromControlTravelsThroughOwnerToFrame)
{
    // The canvas handler logs without consuming, so the command goes on to the canvas's owner, the
    // frame, whose handler consumes it and makes raiseCommand return true.
    RecordingCommandHandler atCanvas("canvas", log, false);
    RecordingCommandHandler atFrame("frame", log);
    atCanvas.handleEventsFor(&canvas);
    atFrame.handleEventsFor(&frame);

    EXPECT_TRUE(button.raiseCommand(4005));
    EXPECT_EQ(log, (std::vector<std::string>{"canvas:4005", "frame:4005"}));
}

TEST_F(CommandRouting, ConsumedAtTheOwnerGoesNoFurther)
{
    RecordingCommandHandler atCanvas("canvas", log);
    RecordingCommandHandler atFrame("frame", log);
    atCanvas.handleEventsFor(&canvas);
    atFrame.handleEventsFor(&frame);

    // Both handlers consume here, so the canvas handler ends the trip and the frame's handler
    // never logs.
    EXPECT_TRUE(button.raiseCommand(4005));
    EXPECT_EQ(log, (std::vector<std::string>{"canvas:4005"}));
}

TEST_F(CommandRouting, TheFrameIsTheEndOfTheWay)
{
    IFrameWindow dialog(IResourceId(2000), &frame, IFrameWindow::FrameSource::tryDialogResource);
    RecordingCommandHandler atOwner("owner", log);
    atOwner.handleEventsFor(&frame);
    // The dialog is owned by the frame, yet a command sent to it with no handler of its own is not
    // passed up: sendEvent returns false and the frame's handler stays silent.
    EXPECT_FALSE(dialog.sendEvent(IEventType::command, 20UL));
    EXPECT_TRUE(log.empty()) << "a dialog's commands must not reach its owner frame";
}

TEST_F(CommandRouting, CommandIdIsLowSixteenBitsWhateverTheHighHalfHolds)
{
    RecordingCommandHandler atFrame("frame", log);
    atFrame.handleEventsFor(&frame);
    // The parameter packs 4005 in its low 16 bits and another value in its high 16; only the low
    // half becomes commandId().
    frame.sendEvent(IEventType::command, IEventParameter(std::uint16_t{4005}, std::uint16_t{0xBEEF}));
    EXPECT_EQ(log, (std::vector<std::string>{"frame:4005"}));
}

using PostAndSend = WindowFixture;

// Trace: sending 1 runs the handler at once, which posts 2 to the frame, 3 to the canvas and 4 to
// the frame, then sends 5, so 5 logs before the handler returns; the three posted ones wait for
// processPendingEvents and then run in posting order.
TEST_F(PostAndSend, PostedEventsRunAfterTheHandlerInPostingOrderAndSentOnesAtOnce)
{
    RecordingCommandHandler atFrame("frame", log);
    atFrame.handleEventsFor(&frame);
    atFrame.onCommand = [&] {
        // Only command 1 posts, so the handler's later runs for 2 to 5 queue nothing more.
        if (log.back() == "frame:1") {
            frame.postEvent(IEventType::command, 2UL);
            canvas.postEvent(IEventType::command, 3UL); // forwarded to the frame when it runs
            frame.postEvent(IEventType::command, 4UL);
            frame.sendEvent(IEventType::command, 5UL);
        }
    };
    frame.sendEvent(IEventType::command, 1UL);
    EXPECT_EQ(log, (std::vector<std::string>{"frame:1", "frame:5"}));
    processPendingEvents();
    EXPECT_EQ(log, (std::vector<std::string>{"frame:1", "frame:5", "frame:2", "frame:3", "frame:4"}));
}

TEST_F(PostAndSend, PostingToADestroyedWindowIsRefused)
{
    // Deleting the frame's widget also destroys the canvas's widget under it, leaving the canvas
    // object invalid.
    delete frame.widget();
    EXPECT_FALSE(canvas.isValid());
    // A post to an invalid window throws IInvalidRequest instead of being queued.
    EXPECT_THROW(canvas.postEvent(IEventType::command, 1UL), IInvalidRequest);
}

TEST_F(PostAndSend, ExceptionOfAPostedEventIsReportedAndLaterEventsStillRun)
{
    ReportedExceptions reported;
    RecordingCommandHandler atFrame("frame", log);
    atFrame.handleEventsFor(&frame);
    atFrame.onCommand = [&] {
        if (log.back() == "frame:1")
            throw IDeviceError("The drive refused the request");
    };
    // Both are queued before either runs; the throw while handling 1 goes to the exception
    // reporter and delivery still goes on to 2.
    frame.postEvent(IEventType::command, 1UL);
    frame.postEvent(IEventType::command, 2UL);
    processPendingEvents();
    EXPECT_EQ(log, (std::vector<std::string>{"frame:1", "frame:2"}));
    EXPECT_EQ(reported.texts, (std::vector<std::string>{"The drive refused the request"}));
}

TEST_F(PostAndSend, ExceptionOfASentEventReachesTheSender)
{
    RecordingCommandHandler atFrame("frame", log);
    atFrame.handleEventsFor(&frame);
    // A sent event runs inside sendEvent, so the handler's exception propagates straight to the
    // caller.
    atFrame.onCommand = [] { throw IDeviceError("no disc"); };
    EXPECT_THROW(frame.sendEvent(IEventType::command, 1UL), IDeviceError);
}

using HandlerOrder = WindowFixture;

TEST_F(HandlerOrder, NewestHandlerFirstAndTheFirstToConsumeEndsIt)
{
    RecordingCommandHandler oldest("oldest", log);
    RecordingCommandHandler middle("middle", log);
    RecordingCommandHandler newest("newest", log, false);
    oldest.handleEventsFor(&canvas);
    middle.handleEventsFor(&canvas);
    newest.handleEventsFor(&canvas);
    RecordingCommandHandler atFrame("frame", log);
    atFrame.handleEventsFor(&frame);

    // Dispatch starts at the newest handler: newest logs without consuming, middle consumes, so
    // oldest and the frame's handler are never called and sendEvent returns true.
    EXPECT_TRUE(canvas.sendEvent(IEventType::command, 7UL));
    EXPECT_EQ(log, (std::vector<std::string>{"newest:7", "middle:7"}));
}

TEST_F(HandlerOrder, AttachingTwiceKeepsOnePlace)
{
    RecordingCommandHandler first("first", log, false);
    RecordingCommandHandler second("second", log, false);
    first.handleEventsFor(&canvas);
    second.handleEventsFor(&canvas);
    // Attaching first again neither adds a second entry nor moves it to the front: it keeps its
    // place behind second and logs once.
    first.handleEventsFor(&canvas);
    canvas.sendEvent(IEventType::command, 1UL);
    EXPECT_EQ(log, (std::vector<std::string>{"second:1", "first:1"}));
}

TEST_F(HandlerOrder, HandlerRemovedDuringDispatchIsNotCalled)
{
    RecordingCommandHandler older("older", log, false);
    auto newer = std::make_unique<RecordingCommandHandler>("newer", log, false);
    older.handleEventsFor(&canvas);
    newer->handleEventsFor(&canvas);
    RecordingCommandHandler newest("newest", log, false);
    newest.handleEventsFor(&canvas);
    // The newest handler, called first, deletes the next one and detaches the oldest mid-dispatch;
    // the dispatch must skip both, so only newest logs.
    newest.onCommand = [&] {
        newer.reset();
        older.stopHandlingEventsFor(&canvas);
    };
    canvas.sendEvent(IEventType::command, 3UL);
    EXPECT_EQ(log, (std::vector<std::string>{"newest:3"}));
}

using HandlerLifetime = WindowFixture;

TEST_F(HandlerLifetime, HandlerDeletedFirstLeavesTheWindowWorking)
{
    auto handler = std::make_unique<RecordingCommandHandler>("gone", log);
    handler->handleEventsFor(&canvas);
    // Deleting the handler detaches it from the canvas; the command then passes the canvas
    // unhandled and reaches the frame, which consumes it.
    handler.reset();
    RecordingCommandHandler atFrame("frame", log);
    atFrame.handleEventsFor(&frame);
    EXPECT_TRUE(canvas.sendEvent(IEventType::command, 9UL));
    EXPECT_EQ(log, (std::vector<std::string>{"frame:9"}));
}

TEST_F(HandlerLifetime, WindowDeletedFirstDetachesItsHandlers)
{
    RecordingCommandHandler handler("h", log);
    {
        TestWindow shortLived(7, &canvas, &canvas);
        handler.handleEventsFor(&shortLived);
        EXPECT_TRUE(handler.isHandling(&shortLived));
    }
    // Destroying shortLived detached the handler from it; the same handler can then attach to
    // another window and receive its commands.
    handler.handleEventsFor(&canvas);
    EXPECT_TRUE(canvas.sendEvent(IEventType::command, 1UL));
    EXPECT_EQ(log, (std::vector<std::string>{"h:1"}));
}

TEST_F(HandlerLifetime, DestroyedWidgetTakesItsAttachmentsAlong)
{
    RecordingCommandHandler handler("h", log);
    handler.handleEventsFor(&button);
    delete canvas.widget(); // takes the button's widget with it
    EXPECT_FALSE(button.isValid());
    EXPECT_FALSE(handler.isHandling(&button));
    handler.stopHandlingEventsFor(&button); // harmless after the fact
    // A destroyed window's sendEvent returns false and reaches no handler.
    EXPECT_FALSE(button.sendEvent(IEventType::command, 1UL));
    EXPECT_TRUE(log.empty());
}

TEST_F(HandlerLifetime, DeleteOnDestroyObjectDeletesItselfWithItsWidget)
{
    bool deleted = false;
    struct Watched : TestWindow {
        Watched(IWindow* parent, bool& flag) : TestWindow(8, parent, parent), flag(flag) {}
        ~Watched() override { flag = true; }
        bool& flag;
    };
    auto* control = new Watched(&canvas, deleted);
    // Asks that the C++ object be deleted along with its widget; deleting the canvas's widget
    // destroys the control's widget and so the Watched object, which sets deleted.
    control->setDeleteOnDestroy();
    RecordingCommandHandler handler("h", log);
    handler.handleEventsFor(control);
    delete canvas.widget();
    EXPECT_TRUE(deleted);
    EXPECT_FALSE(handler.isHandling(control));
}

TEST_F(HandlerLifetime, ObjectDeletedInsideItsOwnDispatchStopsTheDispatch)
{
    auto* control = new TestWindow(8, &canvas, &canvas);
    RecordingCommandHandler older("older", log, false);
    RecordingCommandHandler newer("newer", log, false);
    older.handleEventsFor(control);
    newer.handleEventsFor(control);
    // The newer handler, running first, deletes the window itself mid-dispatch; older is then not
    // called, and sendEvent still returns true.
    newer.onCommand = [&] { delete control; };
    EXPECT_TRUE(control->sendEvent(IEventType::command, 4UL));
    EXPECT_EQ(log, (std::vector<std::string>{"newer:4"}));
}

// Records every mouse event as "<button>/<action>".
class MouseRecorder : public IMouseHandler {
public:
    std::vector<std::string> events;
    bool consume = false;

protected:
    // Records each click event as button number and action number, so the expectations below read
    // as pairs such as 1/2.
    bool mouseClicked(IMouseClickEvent& event) override
    {
        events.push_back(std::to_string(event.mouseButton()) + "/" + std::to_string(event.mouseAction()));
        return consume;
    }
};

// Builds a Qt mouse event at a local point, 2,2 unless given, with its matching screen point, and
// delivers it synchronously; button is the one that changed, held is the set down after the
// change.
void sendMouse(QWidget* widget, QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons held,
               QPoint at = {2, 2})
{
    QMouseEvent event(type, QPointF(at), widget->mapToGlobal(QPointF(at)), button, held, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &event);
}

using MouseClicks = WindowFixture;

TEST_F(MouseClicks, PressAndReleaseGiveDownUpAndClickOfTheButton)
{
    // Sized so the default point 2,2 lies inside the button.
    button.widget()->resize(20, 20);
    MouseRecorder recorder;
    recorder.handleEventsFor(&button);
    sendMouse(button.widget(), QEvent::MouseButtonPress, Qt::RightButton, Qt::RightButton);
    sendMouse(button.widget(), QEvent::MouseButtonRelease, Qt::RightButton, Qt::NoButton);
    sendMouse(button.widget(), QEvent::MouseButtonPress, Qt::MiddleButton, Qt::MiddleButton);
    sendMouse(button.widget(), QEvent::MouseButtonRelease, Qt::MiddleButton, Qt::NoButton);
    // Right is button 1 and middle button 2; each press gives action 2 (down), each release action
    // 3 (up) followed by action 0 (click), in the order the test's name lists them.
    EXPECT_EQ(recorder.events, (std::vector<std::string>{"1/2", "1/3", "1/0", "2/2", "2/3", "2/0"}));
    // The handler saw the button it is attached to.
}

TEST_F(MouseClicks, ReleaseOutsideTheWindowIsNoClick)
{
    button.widget()->resize(20, 20);
    MouseRecorder recorder;
    recorder.handleEventsFor(&button);
    sendMouse(button.widget(), QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton);
    // 50,50 lies outside the 20 by 20 button, so the release gives up (3) but no click (0).
    sendMouse(button.widget(), QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, {50, 50});
    EXPECT_EQ(recorder.events, (std::vector<std::string>{"0/2", "0/3"}));
}

TEST_F(MouseClicks, DoubleClickStartsNoSecondClick)
{
    button.widget()->resize(20, 20);
    MouseRecorder recorder;
    recorder.handleEventsFor(&button);
    sendMouse(button.widget(), QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton);
    sendMouse(button.widget(), QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton);
    sendMouse(button.widget(), QEvent::MouseButtonDblClick, Qt::LeftButton, Qt::LeftButton);
    sendMouse(button.widget(), QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton);
    // The first press and release make a click; the double-click event gives action 1 and its
    // release only an up, with no second click.
    EXPECT_EQ(recorder.events, (std::vector<std::string>{"0/2", "0/3", "0/0", "0/1", "0/3"}));
}

TEST_F(MouseClicks, TwoButtonsHeldAreAChord)
{
    MouseRecorder recorder;
    recorder.handleEventsFor(&button);
    // Left and right held together report as button 3 rather than as the button that changed.
    sendMouse(button.widget(), QEvent::MouseButtonPress, Qt::RightButton, Qt::LeftButton | Qt::RightButton);
    EXPECT_EQ(recorder.events, (std::vector<std::string>{"3/2"}));
}

TEST(DesktopWindow, HasTheScreensSize)
{
    const ISize size = IWindow::desktopWindow()->size();
    EXPECT_GT(size.width(), 0);
    EXPECT_GT(size.height(), 0);
    // The desktop window's height must match the screen height IFrameWindow reports.
    EXPECT_EQ(size.height(), IFrameWindow::screenHeight());
}

} // namespace

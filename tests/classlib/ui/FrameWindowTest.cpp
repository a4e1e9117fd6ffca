#include "IApplication.h"
#include "IException.h"
#include "IFrameWindow.h"
#include "IResizeEvent.h"
#include "IResizeHandler.h"
#include "TestWindows.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCloseEvent>
#include <QWidget>

namespace {

constexpr unsigned long kTitledId = 7001;
constexpr unsigned long kUntitledId = 7002;

class FrameFixture : public testing::Test {
protected:
    void SetUp() override
    {
        IApplication::current().userResourceLibrary().addString(kTitledId, "Titles and play order");
    }
    std::vector<std::string> log;
};

// Restores the class-wide default frame style however the test ends.
class DefaultStyleKeeper {
public:
    DefaultStyleKeeper() : kept(IFrameWindow::defaultStyle()) {}
    ~DefaultStyleKeeper() { IFrameWindow::setDefaultStyle(kept); }
    const IFrameWindow::Style kept;
};

using FrameStyle = FrameFixture;

TEST_F(FrameStyle, LibraryDefaultHasTitleBarMenuBothButtonsSizingBorderAndWindowList)
{
    const auto expected = IFrameWindow::titleBar | IFrameWindow::systemMenu | IFrameWindow::minimizeButton |
                          IFrameWindow::maximizeButton | IFrameWindow::sizingBorder |
                          IFrameWindow::windowList;
    EXPECT_EQ(IFrameWindow::defaultStyle(), expected);
}

TEST_F(FrameStyle, FramesBuiltWhileAStyleIsInForceTakeItAndLaterOnesTheRestoredOne)
{
    DefaultStyleKeeper keeper;
    const auto dialogStyle = (keeper.kept & ~IFrameWindow::minimizeButton & ~IFrameWindow::maximizeButton &
                              ~IFrameWindow::sizingBorder) |
                             IFrameWindow::dialogBorder;
    IFrameWindow::setDefaultStyle(dialogStyle);
    IFrameWindow dialog{IResourceId(kTitledId)};
    IFrameWindow::setDefaultStyle(keeper.kept);
    IFrameWindow later{IResourceId(kTitledId)};

    EXPECT_EQ(dialog.style(), dialogStyle);
    EXPECT_FALSE(dialog.style().contains(IFrameWindow::minimizeButton));
    EXPECT_TRUE(dialog.style().contains(IFrameWindow::dialogBorder));
    EXPECT_EQ(later.style(), keeper.kept);
    EXPECT_FALSE(dialog.widget()->windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
    EXPECT_TRUE(later.widget()->windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
}

using FrameConstruction = FrameFixture;

TEST_F(FrameConstruction, TitleComesFromTheStringOfTheSameIdOrTheGivenText)
{
    IFrameWindow fromResource{IResourceId(kTitledId)};
    IFrameWindow withoutString{IResourceId(kUntitledId)};
    IFrameWindow withText("Kestrune V0.21", IResourceId(kTitledId));
    EXPECT_EQ(fromResource.text(), "Titles and play order");
    EXPECT_EQ(fromResource.id(), kTitledId);
    EXPECT_EQ(withoutString.text(), "");
    EXPECT_EQ(withText.text(), "Kestrune V0.21");
    EXPECT_FALSE(fromResource.isVisible()) << "frames start hidden";
}

TEST_F(FrameConstruction, MissingDialogTemplateGivesAPlainFrameOrAnErrorWhenOneIsRequired)
{
    IFrameWindow owner{IResourceId(kUntitledId)};
    IFrameWindow dialog(IResourceId(kTitledId), &owner, IFrameWindow::FrameSource::tryDialogResource);
    EXPECT_EQ(dialog.owner(), &owner);
    EXPECT_EQ(dialog.text(), "Titles and play order");
    EXPECT_THROW(IFrameWindow(IResourceId(kTitledId), &owner, IFrameWindow::FrameSource::dialogResource),
                 IAccessError);
}

using ModalRun = FrameFixture;

TEST_F(ModalRun, ReturnsTheDismissalResult)
{
    IFrameWindow dialog{IResourceId(kTitledId)};
    RecordingCommandHandler handler("dialog", log);
    handler.handleEventsFor(&dialog);
    handler.onCommand = [&] { dialog.dismiss(100); };
    dialog.postEvent(IEventType::command, 1UL);
    EXPECT_EQ(dialog.showModally(), 100UL);
    EXPECT_EQ(log, (std::vector<std::string>{"dialog:1"}));
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_TRUE(dialog.isValid()) << "dismissing does not destroy";
}

TEST_F(ModalRun, CloseDismissesWithTwoAndDestroysTheWindows)
{
    IFrameWindow owner{IResourceId(kUntitledId)};
    auto* dialog =
        new IFrameWindow(IResourceId(kTitledId), &owner, IFrameWindow::FrameSource::tryDialogResource);
    dialog->setDeleteOnDestroy();
    bool childDeleted = false;
    struct Child : TestWindow {
        Child(IWindow* parent, bool& flag) : TestWindow(20, parent, parent), flag(flag) {}
        ~Child() override { flag = true; }
        bool& flag;
    };
    (new Child(dialog, childDeleted))->setDeleteOnDestroy();
    const auto dialogAlive = dialog->lifeLink();

    dialog->close();
    EXPECT_EQ(dialog->showModally(), 2UL);
    processPendingEvents();
    EXPECT_TRUE(dialogAlive.expired()) << "the delete-on-destroy dialog deleted itself";
    EXPECT_TRUE(childDeleted);
    EXPECT_TRUE(owner.isValid());
}

TEST_F(ModalRun, OwnerTakesNoInputMeanwhile)
{
    IFrameWindow owner{IResourceId(kUntitledId)};
    owner.show();
    IFrameWindow dialog(IResourceId(kTitledId), &owner, IFrameWindow::FrameSource::tryDialogResource);
    bool ownerBlocked = false;
    RecordingCommandHandler handler("dialog", log);
    handler.handleEventsFor(&dialog);
    handler.onCommand = [&] {
        // Window-modal over its Qt parent, which is the owner's window.
        ownerBlocked = QApplication::activeModalWidget() == dialog.widget() &&
                       dialog.widget()->windowModality() == Qt::WindowModal &&
                       dialog.widget()->parentWidget() == owner.widget();
        dialog.dismiss(1);
    };
    dialog.postEvent(IEventType::command, 1UL);
    dialog.showModally();
    EXPECT_TRUE(ownerBlocked);
    EXPECT_FALSE(dialog.widget()->isModal()) << "modality ends with the run";
}

using FrameClosing = FrameFixture;

TEST_F(FrameClosing, SystemCommandCloseReachingDefaultProcessingDestroysTheFrame)
{
    IFrameWindow frame{IResourceId(kTitledId)};
    RecordingCommandHandler handler("frame", log, false);
    handler.handleEventsFor(&frame);
    frame.postEvent(IEventType::systemCommand, ISystemCommand::close);
    processPendingEvents();
    EXPECT_EQ(log, (std::vector<std::string>{"frame:sys32772"}));
    EXPECT_FALSE(frame.isValid());
    EXPECT_EQ(frame.widget(), nullptr);
}

TEST_F(FrameClosing, ConsumedCloseKeepsTheFrame)
{
    IFrameWindow frame{IResourceId(kTitledId)};
    RecordingCommandHandler handler("frame", log, true);
    handler.handleEventsFor(&frame);
    frame.sendEvent(IEventType::systemCommand, ISystemCommand::close);
    processPendingEvents();
    EXPECT_TRUE(frame.isValid());
}

TEST_F(FrameClosing, WindowSystemCloseArrivesAsSystemCommandClose)
{
    IFrameWindow frame{IResourceId(kTitledId)};
    RecordingCommandHandler handler("frame", log, false);
    handler.handleEventsFor(&frame);
    QCloseEvent close;
    QCoreApplication::sendEvent(frame.widget(), &close);
    processPendingEvents();
    EXPECT_EQ(log, (std::vector<std::string>{"frame:sys32772"}));
    EXPECT_FALSE(frame.isValid());
}

TEST_F(FrameClosing, ClosingTwiceOrAfterTheEndIsHarmless)
{
    IFrameWindow frame{IResourceId(kTitledId)};
    RecordingCommandHandler handler("frame", log, false);
    handler.handleEventsFor(&frame);
    frame.close();
    frame.close();
    processPendingEvents();
    EXPECT_FALSE(frame.isValid());
    EXPECT_NO_THROW(frame.close());
    processPendingEvents();
    EXPECT_EQ(log.front(), "frame:sys32772");
}

TEST(EventLoop, EndsWhenTheLastFrameIsGone)
{
    IApplication::current().run(); // no frame: returns at once
    IFrameWindow first{IResourceId(kUntitledId)};
    IFrameWindow second{IResourceId(kUntitledId)};
    first.show();
    second.show();
    first.close();
    second.close();
    IApplication::current().run();
    EXPECT_FALSE(first.isValid());
    EXPECT_FALSE(second.isValid());
    EXPECT_EQ(IApplication::current().frameCount(), 0UL);
}

TEST(EventLoop, GoesOnWhileAFrameIsLeft)
{
    IFrameWindow first{IResourceId(kUntitledId)};
    IFrameWindow second{IResourceId(kUntitledId)};
    std::vector<std::string> log;
    RecordingCommandHandler handler("second", log, false);
    handler.handleEventsFor(&second);
    // The second frame handles a command after the first has gone, then closes.
    handler.onCommand = [&] { second.close(); };
    first.close();
    second.postEvent(IEventType::command, 5UL);
    IApplication::current().run();
    EXPECT_EQ(log, (std::vector<std::string>{"second:5", "second:sys32772"}));
}

using FrameRectangle = FrameFixture;

TEST_F(FrameRectangle, ScreenCoordinatesCountFromTheLowerLeftCorner)
{
    IFrameWindow frame{IResourceId(kUntitledId)};
    const int screenHeight = IFrameWindow::screenHeight();
    frame.moveSizeTo(IRectangle(10, 20, 310, 220));
    EXPECT_EQ(frame.widget()->geometry(), QRect(10, screenHeight - 220, 300, 200));
    EXPECT_EQ(frame.rect(), IRectangle(10, 20, 310, 220));
    frame.show();
    EXPECT_EQ(frame.rect(), IRectangle(10, 20, 310, 220)) << "showing keeps a rectangle the program set";
}

TEST_F(FrameRectangle, ClientRectangleBecomesTheClientArea)
{
    IFrameWindow frame{IResourceId(kUntitledId)};
    TestWindow client(0x8008, &frame, &frame);
    frame.setClient(&client);
    TestWindow extension(4029, &frame, &frame);
    extension.setMinimumSize(ISize(15, 20));

    EXPECT_EQ(frame.frameRectFor(IRectangle(5, 4, 105, 54)), IRectangle(5, 4, 105, 54));
    frame.addMinimumSizeExtension(&extension, IFrameWindow::Location::leftOfTitleBar);
    EXPECT_EQ(frame.frameRectFor(IRectangle(5, 4, 105, 54)), IRectangle(5, 4, 105, 74))
        << "the title-bar row lies above the client";

    frame.moveSizeToClient(IRectangle(5, 4, 105, 54));
    EXPECT_EQ(client.widget()->geometry(), QRect(0, 20, 100, 50));
    EXPECT_EQ(frame.rect(), IRectangle(5, 4, 105, 74));
    EXPECT_EQ(frame.borderSize(), ISize(0, 0));
}

TEST_F(FrameRectangle, NeverSizedFrameShowsAtItsMinimumSize)
{
    IFrameWindow frame{IResourceId(kUntitledId)};
    TestWindow client(0x8008, &frame, &frame);
    client.setMinimumSize(ISize(120, 80));
    frame.setClient(&client);
    frame.show();
    EXPECT_EQ(frame.size(), ISize(120, 80));
    client.setMinimumSize(ISize(150, 90));
    EXPECT_EQ(frame.minimumSize(), ISize(150, 90)) << "the client's new minimum reaches the frame";
}

TEST_F(FrameRectangle, TitleBarExtensionsSitAtTheEndsInTheOrderAdded)
{
    IFrameWindow frame{IResourceId(kUntitledId)};
    TestWindow client(0x8008, &frame, &frame);
    frame.setClient(&client);
    TestWindow close(4029, &frame, &frame);
    TestWindow about(4016, &client, &client);
    TestWindow setup(4022, &client, &client);
    close.setMinimumSize(ISize(15, 20));
    about.setMinimumSize(ISize(40, 18));
    setup.setMinimumSize(ISize(30, 18));
    frame.addMinimumSizeExtension(&close, IFrameWindow::Location::leftOfTitleBar);
    frame.addMinimumSizeExtension(&about, IFrameWindow::Location::rightOfTitleBar);
    frame.addMinimumSizeExtension(&setup, IFrameWindow::Location::rightOfTitleBar);
    frame.moveSizeTo(IRectangle(0, 0, 300, 200));

    EXPECT_EQ(close.widget()->geometry(), QRect(0, 0, 15, 20));
    EXPECT_EQ(about.widget()->geometry(), QRect(260, 0, 40, 20)) << "the first right one at the outer end";
    EXPECT_EQ(setup.widget()->geometry(), QRect(229, 0, 30, 20)) << "one pixel of separator between them";
    EXPECT_EQ(client.widget()->geometry(), QRect(0, 20, 300, 180));
    EXPECT_EQ(frame.minimumSize().width(), 15 + 40 + 30 + 3);

    // A new minimum of an extension (a new button text) moves it at once.
    setup.setMinimumSize(ISize(50, 18));
    EXPECT_EQ(setup.widget()->geometry(), QRect(209, 0, 50, 20));

    // Commands of an extension still go to its owner.
    std::vector<std::string> log;
    RecordingCommandHandler handler("frame", log);
    handler.handleEventsFor(&frame);
    about.raiseCommand(4016);
    EXPECT_EQ(log, (std::vector<std::string>{"frame:4016"}));
}

class ResizeRecorder : public IResizeHandler {
public:
    std::vector<ISize> sizes;

protected:
    bool windowResized(IResizeEvent& event) override
    {
        sizes.push_back(event.newSize());
        return false;
    }
};

TEST_F(FrameRectangle, ResizeHandlersSeeTheNewSize)
{
    IFrameWindow frame{IResourceId(kUntitledId)};
    ResizeRecorder recorder;
    recorder.handleEventsFor(&frame);
    frame.moveSizeTo(IRectangle(0, 0, 101, 101));
    frame.show();
    frame.sizeTo(ISize(300, 120));
    ASSERT_FALSE(recorder.sizes.empty());
    EXPECT_EQ(recorder.sizes.back(), ISize(300, 120));
}

} // namespace

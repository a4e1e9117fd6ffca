/*
 * Tests frame windows: style defaults, titles from string resources, building from dialog
 * templates laid out in dialog units, modal runs, closing, the application's event loop, and the
 * frame's rectangle, client and title-bar extensions. FrameFixture registers a title string under
 * kTitledId and none under kUntitledId, and most tests record commands into log as "name:command".
 * The library's rectangles count upward from the lower left corner while Qt geometry counts down
 * from the top, so several checks convert between the two. Closing takes effect later, so tests
 * process pending events before checking validity.
 */
#include "DialogUnits.h"
#include "IApplication.h"
#include "IDialogTemplate.h"
#include "IException.h"
#include "IFrameWindow.h"
#include "IResizeEvent.h"
#include "IResizeHandler.h"
#include "TestWindows.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCloseEvent>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QWidget>

namespace {

constexpr unsigned long kTitledId = 7001;
constexpr unsigned long kUntitledId = 7002;

class FrameFixture : public testing::Test {
protected:
    void SetUp() override
    {
        // Only kTitledId gets a string, so frames of kUntitledId have an empty title.
        IApplication::current().userResourceLibrary().addString(kTitledId, "Titles and play order");
    }
    std::vector<std::string> log;
};

// Restores the class-wide default frame style however the test ends.
class DefaultStyleKeeper {
public:
    // kept is read once at construction, so tests derive their own styles from it and can also put
    // it back by hand before the keeper ends.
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
    // The dialog style removes the minimize and maximize buttons and the sizing border from the
    // saved default, and adds a dialog border.
    const auto dialogStyle = (keeper.kept & ~IFrameWindow::minimizeButton & ~IFrameWindow::maximizeButton &
                              ~IFrameWindow::sizingBorder) |
                             IFrameWindow::dialogBorder;
    IFrameWindow::setDefaultStyle(dialogStyle);
    IFrameWindow dialog{IResourceId(kTitledId)};
    // A frame takes the default in force when it is built, so restoring the default before later
    // is built leaves dialog's style unchanged.
    IFrameWindow::setDefaultStyle(keeper.kept);
    IFrameWindow later{IResourceId(kTitledId)};

    EXPECT_EQ(dialog.style(), dialogStyle);
    EXPECT_FALSE(dialog.style().contains(IFrameWindow::minimizeButton));
    EXPECT_TRUE(dialog.style().contains(IFrameWindow::dialogBorder));
    EXPECT_EQ(later.style(), keeper.kept);
    // The style also reaches the Qt window flags: without minimizeButton there is no minimize
    // hint.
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
    // Without a string of the same id the title is empty, not an error.
    EXPECT_EQ(withoutString.text(), "");
    EXPECT_EQ(withText.text(), "Kestrune V0.21");
    EXPECT_FALSE(fromResource.isVisible()) << "frames start hidden";
}

TEST_F(FrameConstruction, MissingDialogTemplateGivesAPlainFrameOrAnErrorWhenOneIsRequired)
{
    IFrameWindow owner{IResourceId(kUntitledId)};
    // tryDialogResource falls back to a plain frame when no template exists, still with the owner
    // and the string's title; dialogResource turns the same absence into IAccessError.
    IFrameWindow dialog(IResourceId(kTitledId), &owner, IFrameWindow::FrameSource::tryDialogResource);
    EXPECT_EQ(dialog.owner(), &owner);
    EXPECT_EQ(dialog.text(), "Titles and play order");
    EXPECT_THROW(IFrameWindow(IResourceId(kTitledId), &owner, IFrameWindow::FrameSource::dialogResource),
                 IAccessError);
}

constexpr unsigned long kTemplateId = 7003;

IDialogTemplate::Item templateItem(IDialogTemplate::Item::Kind kind, unsigned long id, IRectangle units,
                                   IString text)
{
    IDialogTemplate::Item item;
    item.kind = kind;
    item.id = id;
    // The template's y is the rectangle's bottom, so template positions count upward:
    // IRectangle(40, 4, 80, 18) gives x 40, y 4, width 40 and height 14.
    item.x = units.left();
    item.y = units.bottom();
    item.width = units.width();
    item.height = units.height();
    item.text = std::move(text);
    return item;
}

// A small box: a centred line, a default OK button, a titled group box and a
// hidden line.
IDialogTemplate smallDialog()
{
    using Kind = IDialogTemplate::Item::Kind;
    IDialogTemplate dialog;
    dialog.title = "Template box";
    dialog.x = 20;
    dialog.y = 10;
    dialog.width = 120;
    dialog.height = 80;
    dialog.frameStyle = IFrameWindow::titleBar | IFrameWindow::systemMenu | IFrameWindow::dialogBorder;
    auto line = templateItem(Kind::staticText, 11, IRectangle(5, 60, 115, 70), "Centred");
    line.alignment = IStaticText::Alignment::bottomCenter;
    auto ok = templateItem(Kind::pushButton, 1, IRectangle(40, 4, 80, 18), "OK");
    ok.style = IDialogTemplate::Item::visible | IDialogTemplate::Item::tabStop |
               IDialogTemplate::Item::defaultButton;
    auto group = templateItem(Kind::groupBox, 12, IRectangle(2, 22, 118, 58), "Group");
    auto hidden = templateItem(Kind::staticText, 13, IRectangle(5, 30, 60, 38), "Hidden");
    // A style of 0 clears the visible bit, so this line is built hidden.
    hidden.style = 0;
    dialog.items = {line, ok, group, hidden};
    return dialog;
}

// Reaches the protected way of building a frame after construction.
class LoadedFrame : public IFrameWindow {
public:
    using IFrameWindow::tryToLoadDialog;
};

class FrameFromTemplate : public FrameFixture {
protected:
    void SetUp() override
    {
        // The base SetUp adds the title string that the fallback cases use.
        FrameFixture::SetUp();
        // The library is copied before the template goes in and restored in TearDown, so templates
        // added here, the damaged ones included, do not outlast the test.
        kept = IApplication::current().userResourceLibrary();
        IApplication::current().userResourceLibrary().addDialogTemplate(kTemplateId, smallDialog());
        // Gives the owner a known place: its lower left corner at (100, 50) is the origin of the
        // dialog's position.
        owner.moveSizeTo(IRectangle(100, 50, 700, 450));
    }
    void TearDown() override { IApplication::current().userResourceLibrary() = kept; }

    IResourceLibrary kept;
    IFrameWindow owner{IResourceId(kUntitledId)};
};

TEST_F(FrameFromTemplate, BuildsTheBoxAndItsChildrenInDialogUnitsFromTheOwnersLowerLeftCorner)
{
    IFrameWindow dialog(IResourceId(kTemplateId), &owner, IFrameWindow::FrameSource::tryDialogResource);
    const QFontMetrics metrics(dialog.widget()->font());
    // The expected pixels come from the dialog's own font, so the test holds whatever font the
    // platform supplies.
    const DialogUnits units(metrics.averageCharWidth(), metrics.height());

    EXPECT_EQ(dialog.text(), "Template box");
    EXPECT_EQ(dialog.owner(), &owner);
    EXPECT_EQ(dialog.style(), smallDialog().frameStyle) << "the template's style, not the default";
    EXPECT_TRUE(dialog.isVisible());
    const IRectangle box = units.toPixels(IRectangle(20, 10, 140, 90));
    // The box's template place, (20, 10) to (140, 90) in dialog units, is converted to pixels and
    // shifted by the owner's lower left corner at (100, 50).
    EXPECT_EQ(dialog.rect(),
              IRectangle(100 + box.left(), 50 + box.bottom(), 100 + box.right(), 50 + box.top()));

    struct Row {
        unsigned long id;
        IRectangle units;
        bool visible;
    };
    const Row rows[] = {{11, IRectangle(5, 60, 115, 70), true},
                        {1, IRectangle(40, 4, 80, 18), true},
                        {12, IRectangle(2, 22, 118, 58), true},
                        {13, IRectangle(5, 30, 60, 38), false}};
    // Direct children are expected in template order, so children[index] is checked against
    // rows[index].
    const QList<QWidget*> children = dialog.widget()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    ASSERT_EQ(children.size(), 4);
    for (int index = 0; index < 4; ++index) {
        const Row& row = rows[index];
        SCOPED_TRACE(row.id);
        const IWindow* child = IWindow::windowFor(children[index]);
        ASSERT_NE(child, nullptr);
        EXPECT_EQ(child->id(), row.id);
        EXPECT_EQ(child->owner(), &dialog);
        const IRectangle place = units.toPixels(row.units);
        EXPECT_EQ(children[index]->geometry(),
                  QRect(place.left(), box.height() - place.top(), place.width(), place.height()));
        EXPECT_EQ(children[index]->isVisible(), row.visible);
    }
    auto* line = qobject_cast<QLabel*>(children[0]);
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->text(), "Centred");
    EXPECT_EQ(line->alignment(), Qt::AlignBottom | Qt::AlignHCenter);
    auto* ok = qobject_cast<QPushButton*>(children[1]);
    ASSERT_NE(ok, nullptr);
    EXPECT_EQ(ok->text(), "OK");
    // The tab-stop style gives the button strong focus, and the default-button style makes it Qt's
    // default button.
    EXPECT_EQ(ok->focusPolicy(), Qt::StrongFocus);
    EXPECT_TRUE(ok->isDefault());
    auto* group = qobject_cast<QGroupBox*>(children[2]);
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->title(), "Group");

    // The button's command reaches the frame's handlers.
    RecordingCommandHandler handler("dialog", log);
    handler.handleEventsFor(&dialog);
    // Clicking raises the button's id, 1, as a command at the frame, where the handler logs it.
    ok->click();
    EXPECT_EQ(log, (std::vector<std::string>{"dialog:1"}));
}

TEST_F(FrameFromTemplate, ChildrenGoWithTheFramesWindow)
{
    auto* dialog =
        new IFrameWindow(IResourceId(kTemplateId), &owner, IFrameWindow::FrameSource::dialogResource);
    // setDeleteOnDestroy makes the object delete itself once its window is destroyed, so this new
    // is not paired with a delete here.
    dialog->setDeleteOnDestroy();
    QWidget* first = dialog->widget()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly).front();
    // lifeLink hands out a weak_ptr that expires when the child object is gone, so the child can
    // be watched without being kept alive.
    const std::weak_ptr<IWindow*> child = IWindow::windowFor(first)->lifeLink();
    dialog->close();
    processPendingEvents();
    EXPECT_TRUE(child.expired()) << "a template's child deletes itself with the frame's window";
}

TEST_F(FrameFromTemplate, AHiddenTemplateBuildsAHiddenFrame)
{
    IDialogTemplate hidden = smallDialog();
    // visible set to false in the template leaves the frame hidden after construction, whereas the
    // other template tests find the frame already visible.
    hidden.visible = false;
    IApplication::current().userResourceLibrary().addDialogTemplate(kTemplateId, hidden);
    IFrameWindow dialog(IResourceId(kTemplateId), &owner, IFrameWindow::FrameSource::tryDialogResource);
    EXPECT_FALSE(dialog.isVisible());
}

TEST_F(FrameFromTemplate, ANegativeSizeIsRefusedBeforeAnythingIsBuilt)
{
    struct Row {
        const char* name;
        int boxWidth, itemHeight;
    };
    const Row rows[] = {{"box", -1, 10}, {"child", 50, -3}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        IDialogTemplate damaged = smallDialog();
        damaged.width = row.boxWidth;
        // Each row breaks one thing: a box width of -1 with a valid item, or a group box height of
        // -3 with a valid box width of 50.
        damaged.items[2].height = row.itemHeight;
        IApplication::current().userResourceLibrary().addDialogTemplate(kTemplateId, damaged);
        const unsigned long frames = IApplication::current().frameCount();
        EXPECT_THROW(
            IFrameWindow(IResourceId(kTemplateId), &owner, IFrameWindow::FrameSource::tryDialogResource),
            IInvalidParameter);
        // An unchanged frame count shows the size check runs before any frame is registered.
        EXPECT_EQ(IApplication::current().frameCount(), frames);
    }
}

TEST_F(FrameFromTemplate, TryToLoadDialogBuildsOnceAsATopLevelFrame)
{
    LoadedFrame fromTemplate;
    // A null parent is accepted as top-level. A second call on the same object throws
    // IInvalidRequest because the frame is already built.
    fromTemplate.tryToLoadDialog(IResourceId(kTemplateId), nullptr, &owner,
                                 IFrameWindow::FrameSource::tryDialogResource);
    EXPECT_EQ(fromTemplate.text(), "Template box");
    EXPECT_EQ(fromTemplate.id(), kTemplateId);
    EXPECT_THROW(fromTemplate.tryToLoadDialog(IResourceId(kTemplateId), nullptr, &owner,
                                              IFrameWindow::FrameSource::tryDialogResource),
                 IInvalidRequest);

    // No template: a plain hidden frame with the default style and the string's title.
    LoadedFrame plain;
    // The desktop window as parent is the other accepted top-level case.
    plain.tryToLoadDialog(IResourceId(kTitledId), IWindow::desktopWindow(), &owner,
                          IFrameWindow::FrameSource::tryDialogResource);
    EXPECT_EQ(plain.text(), "Titles and play order");
    EXPECT_EQ(plain.style(), IFrameWindow::defaultStyle());
    EXPECT_FALSE(plain.isVisible());
    EXPECT_TRUE(plain.widget()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly).isEmpty());

    // Only a template's absence when one is required, or a parent other than the desktop, fail.
    LoadedFrame required;
    EXPECT_THROW(required.tryToLoadDialog(IResourceId(kTitledId), nullptr, &owner,
                                          IFrameWindow::FrameSource::dialogResource),
                 IAccessError);
    LoadedFrame child;
    EXPECT_THROW(child.tryToLoadDialog(IResourceId(kTemplateId), &owner, &owner,
                                       IFrameWindow::FrameSource::tryDialogResource),
                 IInvalidParameter);
    // After the refusal, no Qt widget exists.
    EXPECT_EQ(child.widget(), nullptr);

    // A template is ignored when the source says so.
    LoadedFrame ignoring;
    ignoring.tryToLoadDialog(IResourceId(kTemplateId), nullptr, &owner,
                             IFrameWindow::FrameSource::noDialogResource);
    // noDialogResource builds a plain frame even though a template exists; kTemplateId has no
    // string, so the title is empty.
    EXPECT_EQ(ignoring.text(), "");
    EXPECT_FALSE(ignoring.isVisible());
}

using ModalRun = FrameFixture;

TEST_F(ModalRun, ReturnsTheDismissalResult)
{
    IFrameWindow dialog{IResourceId(kTitledId)};
    RecordingCommandHandler handler("dialog", log);
    handler.handleEventsFor(&dialog);
    handler.onCommand = [&] { dialog.dismiss(100); };
    // The command is queued before the run, so it is delivered inside showModally's loop, where
    // onCommand dismisses with 100 and the run returns that value.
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

    // close is called before the run starts, and the run still ends with 2.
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
    // Checked from inside the run while the dialog is modal; after the run the modality has
    // already been cleared.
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
    // false: the handler logs without consuming, so Close goes on to default processing, which
    // destroys the frame and its widget.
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
    // sendEvent delivers Close at once, and the consuming handler keeps it from default
    // processing.
    frame.sendEvent(IEventType::systemCommand, ISystemCommand::close);
    processPendingEvents();
    EXPECT_TRUE(frame.isValid());
}

TEST_F(FrameClosing, WindowSystemCloseArrivesAsSystemCommandClose)
{
    IFrameWindow frame{IResourceId(kTitledId)};
    RecordingCommandHandler handler("frame", log, false);
    handler.handleEventsFor(&frame);
    // A close event from the window system is turned into Close, so handlers get the same chance
    // to refuse it.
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
    // Neither the second close nor the one after destruction may fail; only the first log entry is
    // checked.
    frame.close();
    processPendingEvents();
    EXPECT_FALSE(frame.isValid());
    EXPECT_NO_THROW(frame.close());
    processPendingEvents();
    EXPECT_EQ(log.front(), "frame:sys32772");
}

TEST_F(FrameClosing, DeletingASelfDeletingFrameFreesItOnce)
{
    struct CountedFrame : IFrameWindow {
        CountedFrame(int& destroyed) : IFrameWindow(IResourceId(kTitledId)), destroyed(destroyed) {}
        ~CountedFrame() override { ++destroyed; }
        int& destroyed;
    };
    int destroyed = 0;
    auto* frame = new CountedFrame(destroyed);
    frame->setDeleteOnDestroy();
    delete frame; // its window goes inside; that must not delete the object again
    processPendingEvents();
    EXPECT_EQ(destroyed, 1);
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
    // Both frames were closed before the run, so the run processes their destruction and returns
    // once the frame count reaches 0.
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
    // The loop goes on after first is gone because second remains. The queued command 5 is logged,
    // onCommand closes second, its Close is logged, and the run ends with no frame left.
    IApplication::current().run();
    EXPECT_EQ(log, (std::vector<std::string>{"second:5", "second:sys32772"}));
}

using FrameRectangle = FrameFixture;

TEST_F(FrameRectangle, ScreenCoordinatesCountFromTheLowerLeftCorner)
{
    IFrameWindow frame{IResourceId(kUntitledId)};
    const int screenHeight = IFrameWindow::screenHeight();
    frame.moveSizeTo(IRectangle(10, 20, 310, 220));
    // Qt's y is measured from the top: on a screen 1080 pixels high, a top edge of 220 gives y
    // 860, and the height is 220 - 20 = 200.
    EXPECT_EQ(frame.widget()->geometry(), QRect(10, screenHeight - 220, 300, 200));
    EXPECT_EQ(frame.rect(), IRectangle(10, 20, 310, 220));
    frame.show();
    EXPECT_EQ(frame.rect(), IRectangle(10, 20, 310, 220)) << "showing keeps a rectangle the program set";
}

// Two screens side by side are tried on the real executable (tests/app/exe).
TEST_F(FrameRectangle, AllScreensSizeWithOneScreenIsThatScreensSize)
{
    // The expectation only holds with a single screen, so the test stops otherwise.
    ASSERT_EQ(QGuiApplication::screens().size(), 1);
    const ISize screen = IWindow::desktopWindow()->size();
    EXPECT_GT(screen.width(), 0);
    EXPECT_EQ(IFrameWindow::allScreensSize(), screen);
}

TEST_F(FrameRectangle, ClientRectangleBecomesTheClientArea)
{
    IFrameWindow frame{IResourceId(kUntitledId)};
    TestWindow client(0x8008, &frame, &frame);
    frame.setClient(&client);
    TestWindow extension(4029, &frame, &frame);
    extension.setMinimumSize(ISize(15, 20));

    // With no extension the frame is exactly the client rectangle. An extension 20 pixels high
    // adds a title-bar row above it, raising the top from 54 to 74.
    EXPECT_EQ(frame.frameRectFor(IRectangle(5, 4, 105, 54)), IRectangle(5, 4, 105, 54));
    frame.addMinimumSizeExtension(&extension, IFrameWindow::Location::leftOfTitleBar);
    EXPECT_EQ(frame.frameRectFor(IRectangle(5, 4, 105, 54)), IRectangle(5, 4, 105, 74))
        << "the title-bar row lies above the client";

    frame.moveSizeToClient(IRectangle(5, 4, 105, 54));
    // In Qt coordinates the client starts below that 20-pixel row, at y 20, with the requested 100
    // by 50.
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
    // The frame is 300 by 200 and the title row is 20 high, the tallest extension. The left
    // extension sits at x 0. Right extensions go from the outer end inward: about at 300 - 40 =
    // 260, then setup at 260 - 1 - 30 = 229. The client fills the rest from y 20, 180 high.
    frame.moveSizeTo(IRectangle(0, 0, 300, 200));

    EXPECT_EQ(close.widget()->geometry(), QRect(0, 0, 15, 20));
    EXPECT_EQ(about.widget()->geometry(), QRect(260, 0, 40, 20)) << "the first right one at the outer end";
    EXPECT_EQ(setup.widget()->geometry(), QRect(229, 0, 30, 20)) << "one pixel of separator between them";
    EXPECT_EQ(client.widget()->geometry(), QRect(0, 20, 300, 180));
    // The minimum width is the sum of the extensions' widths plus 3.
    EXPECT_EQ(frame.minimumSize().width(), 15 + 40 + 30 + 3);

    // A new minimum of an extension (a new button text) moves it at once.
    setup.setMinimumSize(ISize(50, 18));
    // Setup keeps its right edge at 259 and grows leftwards: 260 - 1 - 50 = 209.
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
        // Returning false leaves the event unconsumed, so other handlers and default processing
        // still see the resize.
        return false;
    }
};

TEST_F(FrameRectangle, ResizeHandlersSeeTheNewSize)
{
    IFrameWindow frame{IResourceId(kUntitledId)};
    ResizeRecorder recorder;
    recorder.handleEventsFor(&frame);
    // The frame is sized once before showing and again after, so the last recorded size must be
    // the later one, 300 by 120.
    frame.moveSizeTo(IRectangle(0, 0, 101, 101));
    frame.show();
    frame.sizeTo(ISize(300, 120));
    ASSERT_FALSE(recorder.sizes.empty());
    EXPECT_EQ(recorder.sizes.back(), ISize(300, 120));
}

} // namespace

/*
 * Tests keyboard handling of a frame built from a dialog template holding a label, a push button
 * without a tab stop, a tab-stop button and a default tab-stop button. build makes the same box
 * either as a dialog owned by a shown owner frame or as a frame of its own. It also attaches a
 * recording handler that logs each command as "box:" and its number without consuming it. The
 * tests compare where the focus lands and which commands Escape, Enter and Space raise in each
 * case.
 */
#include "IApplication.h"
#include "IDialogTemplate.h"
#include "IFrameWindow.h"
#include "KeyboardInput.h"
#include "TestWindows.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <memory>

namespace {

constexpr unsigned long kBoxId = 7301;
constexpr unsigned long kOwnerId = 7302;
constexpr unsigned long kLabelId = 11;
constexpr unsigned long kUntabbedId = 21;
constexpr unsigned long kFirstTabStopId = 22;
constexpr unsigned long kOkId = 1;

IDialogTemplate::Item button(unsigned long id, int x, unsigned style)
{
    IDialogTemplate::Item item;
    item.kind = IDialogTemplate::Item::Kind::pushButton;
    item.id = id;
    item.x = x;
    item.y = 4;
    item.width = 30;
    item.height = 14;
    item.text = "Button " + std::to_string(id);
    item.style = style;
    return item;
}

// A line, a push button without a tab stop, then two tab stops, the second
// the default button: in creation order, as a dialog template gives them.
IDialogTemplate keyBox()
{
    using Item = IDialogTemplate::Item;
    IDialogTemplate box;
    box.title = "Keys";
    box.width = 140;
    box.height = 60;
    box.frameStyle = IFrameWindow::titleBar | IFrameWindow::systemMenu | IFrameWindow::dialogBorder;
    Item line;
    line.id = kLabelId;
    line.x = 4;
    line.y = 40;
    line.width = 100;
    line.height = 8;
    line.text = "A line";
    box.items = {line, button(kUntabbedId, 4, Item::visible), button(kFirstTabStopId, 40, Item::visible | Item::tabStop),
                 button(kOkId, 80, Item::visible | Item::tabStop | Item::defaultButton)};
    return box;
}

QWidget* childWidget(IFrameWindow& frame, unsigned long id)
{
    for (QWidget* child : frame.widget()->findChildren<QWidget*>()) {
        // windowFor maps a Qt widget back to its IWindow, and widgets without one are skipped. The
        // search covers all descendants, not only direct children; with no match the test fails
        // and nullptr is returned.
        if (const IWindow* window = IWindow::windowFor(child); window != nullptr && window->id() == id)
            return child;
    }
    ADD_FAILURE() << "no child window " << id;
    return nullptr;
}

// The same box, once as a dialog of an owner frame and once as a frame of
// its own.
class DialogKeys : public testing::Test {
protected:
    void SetUp() override
    {
        // A copy of the library is taken before the template is added and put back in TearDown, so
        // the template does not stay registered for later tests.
        kept = IApplication::current().userResourceLibrary();
        IApplication::current().userResourceLibrary().addDialogTemplate(kBoxId, keyBox());
        owner.show();
    }
    void TearDown() override { IApplication::current().userResourceLibrary() = kept; }

    std::unique_ptr<IFrameWindow> build(bool asDialog)
    {
        // dialogResource requires the template. An owner makes the box a dialog, and a null owner
        // makes it a frame of its own.
        auto frame = std::make_unique<IFrameWindow>(IResourceId(kBoxId), asDialog ? &owner : nullptr,
                                                    IFrameWindow::FrameSource::dialogResource);
        handler.handleEventsFor(frame.get());
        return frame;
    }

    IResourceLibrary kept;
    IFrameWindow owner{IResourceId(kOwnerId)};
    std::vector<std::string> log;
    // false: the handler records commands without consuming them, so Close still reaches default
    // processing.
    RecordingCommandHandler handler{"box", log, false};
};

TEST_F(DialogKeys, GivenTheFocusADialogPassesItToItsFirstTabStopAFrameOfItsOwnKeepsIt)
{
    struct Row {
        const char* name;
        bool asDialog;
        bool firstTabStopDisabled;
        unsigned long focused;
    };
    const Row rows[] = {
        {"dialog", true, false, kFirstTabStopId},
        {"dialog whose first tab stop is disabled", true, true, kOkId},
        {"frame of its own", false, false, kBoxId},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const auto frame = build(row.asDialog);
        // Disabling the first tab stop sends a dialog's focus on to the next tab stop, the OK
        // button; the label and the button without a tab stop are never chosen.
        childWidget(*frame, kFirstTabStopId)->setEnabled(!row.firstTabStopDisabled);
        frame->show();
        frame->setFocus();
        EXPECT_EQ(focusedWindowId(), static_cast<long>(row.focused));
    }
}

TEST_F(DialogKeys, EscapeEndsAModalDialogAsCloseDoesWithTwo)
{
    const auto frame = build(true);
    const auto alive = frame->lifeLink();
    // The zero-delay timer runs inside the modal run of showModally, so the key arrives while the
    // dialog is modal. Dismissing with 0 when Escape did nothing keeps the run from hanging and
    // lets the result check fail instead.
    QTimer::singleShot(0, [&frame] {
        EXPECT_TRUE(typeAtFocus(Qt::Key_Escape));
        if (frame->isVisible())
            frame->dismiss(0); // the key did nothing: end the run all the same
    });
    // Escape ends the run with 2 and is logged as the Close system command.
    EXPECT_EQ(frame->showModally(), 2UL);
    EXPECT_EQ(log, (std::vector<std::string>{"box:sys32772"})) << "the handlers see the Close";
    // The windows are destroyed later, so pending events are processed before validity is checked.
    processPendingEvents();
    EXPECT_FALSE(frame->isValid()) << "the windows are destroyed";
}

TEST_F(DialogKeys, EscapeIsTheHandlersToRefuseLikeClose)
{
    // true: this handler consumes what it sees. It is attached after the box handler and is the
    // only one logged, so it sees Close first and stops it going further.
    RecordingCommandHandler keeper("keeper", log, true);
    const auto frame = build(true);
    keeper.handleEventsFor(frame.get());
    frame->show();
    frame->setFocus();
    EXPECT_TRUE(typeAtFocus(Qt::Key_Escape));
    processPendingEvents();
    EXPECT_EQ(log, (std::vector<std::string>{"keeper:sys32772"}));
    EXPECT_TRUE(frame->isValid());
    // Detaches the keeper while the frame still exists.
    keeper.stopHandlingEventsFor(frame.get());
}

TEST_F(DialogKeys, EscapeLeavesAFrameOfItsOwnOpen)
{
    const auto frame = build(false);
    frame->show();
    frame->setFocus();
    EXPECT_TRUE(typeAtFocus(Qt::Key_Escape));
    processPendingEvents();
    // A frame of its own does not turn Escape into Close, so nothing is logged.
    EXPECT_TRUE(log.empty());
    EXPECT_TRUE(frame->isValid());
}

TEST_F(DialogKeys, EnterAndSpacePressTheFocusedPushButtonOfADialog)
{
    struct Row {
        const char* name;
        bool asDialog;
        int key;
        const char* pressed;
    };
    const Row rows[] = {
        {"Enter in a dialog", true, Qt::Key_Return, "box:22"},
        {"keypad Enter in a dialog", true, Qt::Key_Enter, "box:22"},
        {"Space in a dialog", true, Qt::Key_Space, "box:22"},
        // Elsewhere a push button leaves Enter to the frame's default button.
        {"Enter in a frame of its own", false, Qt::Key_Return, "box:1"},
        {"Space in a frame of its own", false, Qt::Key_Space, "box:22"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        log.clear();
        const auto frame = build(row.asDialog);
        frame->show();
        childWidget(*frame, kFirstTabStopId)->setFocus();
        // The keypad Enter key arrives with the keypad modifier, and Space carries the text " ",
        // as real key presses do.
        const Qt::KeyboardModifiers modifiers = row.key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier;
        EXPECT_TRUE(typeAtFocus(row.key, modifiers, row.key == Qt::Key_Space ? QStringLiteral(" ") : QString()));
        EXPECT_EQ(log, (std::vector<std::string>{row.pressed}));
    }
}

} // namespace

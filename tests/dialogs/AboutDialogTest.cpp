/*
 * Tests AboutDialog over a PlayerWindow that PlayerTestBed opens: how the box ends, which keys end
 * it, where its commands go, whether the main window's events keep running while it is modal, and
 * where its controls stand. Each test acts on the box inside the callback given to whileModal,
 * which runs while showModally or showAboutDialog is in its modal run, and ends that run by OK, a
 * key or dismiss. Layout is checked by converting the template's dialog units to pixels through
 * the box's font.
 */
#include "AboutDialog.h"

#include "DialogUnits.h"
#include "ICommandEvent.h"
#include "ICommandHandler.h"
#include "IMMAudioCD.h"
#include "KeyboardInput.h"
#include "ModalRun.h"
#include "NotificationRecorder.h"
#include "PlayerIds.h"
#include "PlayerTestBed.h"
#include "PlayerWindow.h"

#include <QAbstractButton>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// Clicks the child button whose IWindow id is aboutOkButtonId; with none found it records a
// failure and dismisses with 0 so the modal run still ends.
void pressOk(AboutDialog& dialog)
{
    for (QAbstractButton* button : dialog.widget()->findChildren<QAbstractButton*>()) {
        if (IWindow::windowFor(button)->id() == aboutOkButtonId) {
            button->click();
            return;
        }
    }
    ADD_FAILURE() << "the box has no OK button";
    dialog.dismiss(0);
}

// Records the commands of the main window that nothing else takes.
class CommandRecorder : public ICommandHandler {
public:
    std::vector<unsigned long> commands;
    std::function<void()> onCommand;

protected:
    // Consumes every command it records, so none of them goes on from the main window.
    bool command(ICommandEvent& event) override
    {
        commands.push_back(event.commandId());
        if (onCommand)
            onCommand();
        return true;
    }
};

class AboutDialogTest : public testing::Test {
protected:
    // window is bound to what bed.open() returns, which works only because bed is declared, and so
    // built, before window.
    AboutDialogTest() : window(bed.open()) {}

    PlayerTestBed bed;
    PlayerWindow& window;
};

TEST_F(AboutDialogTest, OkEndsTheBoxWithOneHundred)
{
    AboutDialog dialog(&window);
    EXPECT_TRUE(dialog.isVisible()) << "the template's frame is visible at once";
    whileModal<AboutDialog>([](AboutDialog& box) { pressOk(box); });
    // The callback is set before showModally, which runs it during the modal run; OK must end that
    // run with kOkResult.
    EXPECT_EQ(dialog.showModally(), AboutDialog::kOkResult);
}

// A keyboard user is never stuck: OK has the focus from the start.
TEST_F(AboutDialogTest, OpensWithTheFocusOnOkWhichEnterAndSpacePressAndEscapeCancels)
{
    // Escape is expected to end the box with 2; kStuck marks a key that left the box open, and
    // since no row expects 0, such a key fails its row.
    constexpr unsigned long kCancelResult = 2;
    constexpr unsigned long kStuck = 0;
    struct Row {
        const char* name;
        int key;
        Qt::KeyboardModifiers modifiers;
        const char* text;
        unsigned long result;
    };
    const Row rows[] = {
        {"Enter", Qt::Key_Return, Qt::NoModifier, "\r", AboutDialog::kOkResult},
        {"keypad Enter", Qt::Key_Enter, Qt::KeypadModifier, "\r", AboutDialog::kOkResult},
        {"Space", Qt::Key_Space, Qt::NoModifier, " ", AboutDialog::kOkResult},
        {"Escape", Qt::Key_Escape, Qt::NoModifier, "\x1b", kCancelResult},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        AboutDialog dialog(&window);
        long focused = -1;
        whileModal<AboutDialog>([&](AboutDialog& box) {
            // Read before typing, so it records where the focus was when the box opened.
            focused = focusedWindowId();
            typeAtFocus(row.key, row.modifiers, QString::fromLatin1(row.text));
            if (box.isVisible())
                box.dismiss(kStuck); // the key did nothing: end the run all the same
        });
        EXPECT_EQ(dialog.showModally(), row.result);
        EXPECT_EQ(focused, static_cast<long>(aboutOkButtonId));
    }
}

TEST_F(AboutDialogTest, EscapeEndsTheBoxAndGivesTheMainWindowItsInputBack)
{
    bool boxClosed = false;
    whileModal<AboutDialog>([&](AboutDialog& box) {
        // Escape goes to whatever holds the focus, which the keyboard test expects to be OK.
        typeAtFocus(Qt::Key_Escape);
        boxClosed = !box.isVisible();
        if (!boxClosed)
            box.dismiss(0);
    });
    // No AboutDialog is made here: showAboutDialog opens one itself and returns true; afterwards
    // no modal widget may be left.
    EXPECT_TRUE(window.showAboutDialog());
    EXPECT_TRUE(boxClosed);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST_F(AboutDialogTest, OtherCommandsAreLeftToTheFrame)
{
    AboutDialog dialog(&window);
    bool stillOpen = false;
    whileModal<AboutDialog>([&](AboutDialog& box) {
        // A dialog key's command, say: not consumed, the box stays.
        EXPECT_FALSE(box.sendEvent(IEventType::command, 2UL));
        stillOpen = box.isModal() && box.isVisible();
        // Only the low half of the parameter names the command.
        EXPECT_TRUE(box.sendEvent(IEventType::command, 0x00050001UL));
    });
    EXPECT_EQ(dialog.showModally(), AboutDialog::kOkResult);
    EXPECT_TRUE(stillOpen);
}

TEST_F(AboutDialogTest, EachAboutCommandOpensAFreshBoxOverTheMainWindowAndOkGivesTheWindowBack)
{
    // Two rounds show that a second About command makes a new box with the same owner, parent
    // widget and window modality, and that each round leaves no modal widget behind.
    for (int opening = 1; opening <= 2; ++opening) {
        SCOPED_TRACE(opening);
        bool seen = false;
        whileModal<AboutDialog>([&](AboutDialog& box) {
            seen = box.isVisible() && box.owner() == &window && box.text() == "About..." &&
                   box.widget()->parentWidget() == window.widget() &&
                   box.widget()->windowModality() == Qt::WindowModal;
            pressOk(box);
        });
        EXPECT_TRUE(window.showAboutDialog());
        EXPECT_TRUE(seen);
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << "the main window takes input again";
    }
}

// While the box is open the thread goes on dispatching: the device's ticks,
// which drive the display, and commands posted to the main window.
TEST_F(AboutDialogTest, TheMainWindowsEventsGoOnWhileTheBoxIsOpen)
{
    // The recorder collects the CD device's notifications, each tick summarised as "tick".
    NotificationRecorder recorder(*window.cdDevice);
    CommandRecorder mainCommands;
    mainCommands.handleEventsFor(&window);
    constexpr unsigned long kPostedCommand = 4999; // no command of the player

    window.cdDevice->play();
    std::size_t ticksWhileOpen = 0;
    bool postedRanWhileOpen = false;
    mainCommands.onCommand = [&] { postedRanWhileOpen = QApplication::activeModalWidget() != nullptr; };
    whileModal<AboutDialog>([&](AboutDialog& box) {
        // Posted while the box is modal, so it can only run if the modal run goes on dispatching
        // the main window's events.
        window.postEvent(IEventType::command, kPostedCommand);
        recorder.clear();
        // Advances the test bed's clock by 3000; at least two ticks must arrive during it for the
        // check below.
        bed.env.advance(3000);
        for (const std::string& event : recorder.summary())
            ticksWhileOpen += event == "tick" ? 1 : 0;
        // Let the posted command through before OK ends the run.
        QTimer::singleShot(0, [&box] { pressOk(box); });
    });
    window.showAboutDialog();
    // Detached once the run is over, so no later command reaches the recorder.
    mainCommands.stopHandlingEventsFor(&window);

    EXPECT_GE(ticksWhileOpen, 2u);
    EXPECT_EQ(mainCommands.commands, std::vector<unsigned long>{kPostedCommand});
    // onCommand saw a modal widget active, so the posted command ran inside the box's run and not
    // after it.
    EXPECT_TRUE(postedRanWhileOpen);
}

TEST_F(AboutDialogTest, StandsWhereTheTemplateSays)
{
    AboutDialog dialog(&window);
    QWidget* frame = dialog.widget();
    const QFontMetrics metrics(frame->font());
    // Dialog units come from the box's font: its average character width and its line height.
    const DialogUnits units(metrics.averageCharWidth(), metrics.height());

    EXPECT_EQ(dialog.text(), "About...");
    EXPECT_EQ(dialog.style(), IFrameWindow::titleBar | IFrameWindow::systemMenu | IFrameWindow::dialogBorder);
    const IRectangle owner = window.rect();
    // The template puts the box at 35,16 with size 216 by 142 units, measured from the owner's
    // bottom-left with y growing upward, which is why both edges add to owner.bottom().
    const IRectangle box = units.toPixels(IRectangle(35, 16, 35 + 216, 16 + 142));
    EXPECT_EQ(dialog.rect(), IRectangle(owner.left() + box.left(), owner.bottom() + box.bottom(),
                                        owner.left() + box.right(), owner.bottom() + box.top()));

    enum class Kind { text, button, group };
    struct Row {
        unsigned long id;
        Kind kind;
        int x, y, width, height;
        const char* text; // null: written by the project, not checked here
    };
    const Row rows[] = {
        {102, Kind::text, 17, 125, 187, 10, "Kestrune V0.21"},
        {101, Kind::text, 19, 104, 185, 8, "A program for playing audio CDs at your"},
        {105, Kind::text, 19, 95, 186, 8, "own risk. Please report bugs to me at my"},
        {106, Kind::text, 19, 86, 188, 8, nullptr},
        {107, Kind::text, 58, 42, 120, 8, nullptr},
        {1, Kind::button, 91, 6, 40, 14, "OK"},
        {104, Kind::group, 9, 120, 196, 7, ""},
        {108, Kind::text, 20, 77, 182, 8, nullptr},
        {110, Kind::text, 58, 61, 73, 8, nullptr},
        {111, Kind::text, 58, 52, 95, 8, nullptr},
        {103, Kind::group, 9, 43, 203, 3, ""},
        {112, Kind::group, 47, 36, 126, 42, ""},
        {114, Kind::group, 9, 30, 196, 110, ""},
        {113, Kind::group, 6, 27, 203, 115, ""},
    };
    std::vector<QWidget*> children;
    // Only direct children that have an IWindow count, so widgets Qt adds on its own stay out of
    // the comparison.
    for (QWidget* child : frame->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (IWindow::windowFor(child) != nullptr)
            children.push_back(child);
    }
    // Asserted rather than expected, so the index loop below never reads past children.
    ASSERT_EQ(children.size(), std::size(rows));

    for (std::size_t index = 0; index < std::size(rows); ++index) {
        const Row& row = rows[index];
        SCOPED_TRACE(row.id);
        QWidget* child = children[index];
        // Children come in creation order, which must match the template's row order.
        EXPECT_EQ(IWindow::windowFor(child)->id(), row.id) << "template order";
        EXPECT_TRUE(child->isVisible());
        const IRectangle place =
            units.toPixels(IRectangle(row.x, row.y, row.x + row.width, row.y + row.height));
        // The template's y counts from the box's bottom upward and Qt's from its top downward: OK
        // at y 6 with height 14 has its top at 20 units, so its Qt y is the box's pixel height
        // less 20 units in pixels.
        EXPECT_EQ(child->geometry(),
                  QRect(place.left(), box.height() - place.top(), place.width(), place.height()));
        QString text;
        switch (row.kind) {
        case Kind::text: {
            auto* label = qobject_cast<QLabel*>(child);
            ASSERT_NE(label, nullptr);
            text = label->text();
            EXPECT_FALSE(text.isEmpty());
            // Only the product line label is bottom-centred; every other text is top-left.
            const Qt::Alignment alignment = row.id == aboutProductLineId ? Qt::AlignBottom | Qt::AlignHCenter
                                                                         : Qt::AlignTop | Qt::AlignLeft;
            EXPECT_EQ(label->alignment(), alignment);
            break;
        }
        case Kind::button: {
            auto* button = qobject_cast<QPushButton*>(child);
            ASSERT_NE(button, nullptr);
            text = button->text();
            EXPECT_EQ(button->focusPolicy(), Qt::StrongFocus) << "the only tab stop";
            // OK is not the default button, yet the keyboard test expects Enter, with the focus on
            // OK, to press it.
            EXPECT_FALSE(button->isDefault());
            break;
        }
        case Kind::group: {
            auto* group = qobject_cast<QGroupBox*>(child);
            ASSERT_NE(group, nullptr);
            text = group->title();
            break;
        }
        }
        // Rows with a null text are checked for id, place and kind only.
        if (row.text != nullptr) {
            EXPECT_EQ(text.toStdString(), row.text);
        }
    }
}

} // namespace

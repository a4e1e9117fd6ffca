/*
 * Drives the setup dialog of a PlayerWindow through its modal run. Each test queues a callback
 * with whileModal before calling showSetupDialog, and the callback reads or sets the controls,
 * then ends the run by OK, Enter, Escape or a window-system close. The window keeps the scan times
 * in milliseconds while the dialog shows whole seconds, so the tests check the conversion both
 * ways. They also check the device's auto-play flag that the check box sets, the dialog's controls
 * and layout, and that a failed build restores the default frame style and leaves no frame.
 */
#include "SetupDialog.h"

#include "IApplication.h"
#include "ICheckBox.h"
#include "IException.h"
#include "IMMAudioCD.h"
#include "INumericSpinButton.h"
#include "IPushButton.h"
#include "ISetCanvas.h"
#include "IStaticText.h"
#include "KeyboardInput.h"
#include "ModalRun.h"
#include "PlayerIds.h"
#include "PlayerTestBed.h"
#include "PlayerWindow.h"

#include <QAbstractButton>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QWidget>

#include <gtest/gtest.h>

#include <cstdint>

namespace {

// Frame style the setup dialog must have; the layout test also expects IFrameWindow::defaultStyle
// to equal it for as long as the dialog runs.
const IFrameWindow::Style kDialogStyle =
    IFrameWindow::titleBar | IFrameWindow::systemMenu | IFrameWindow::windowList | IFrameWindow::dialogBorder;

// The cast holds only for windows whose widget is a QAbstractButton, such as the OK button and the
// check box; click() emits the clicked signal as a mouse press would.
void click(IWindow* button)
{
    static_cast<QAbstractButton*>(button->widget())->click();
}

// Close from the system menu or Alt+F4: the window system asks the frame to close.
void closeFromTheWindowSystem(IFrameWindow& dialog)
{
    // sendEvent delivers the event at once, so the dialog has handled the close before this
    // returns and the modal run can end.
    QCloseEvent close;
    QCoreApplication::sendEvent(dialog.widget(), &close);
}

// The key goes straight to the given window's widget, not to the one with focus, so the test
// chooses which control sees Enter first.
void pressEnter(IWindow* window)
{
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QCoreApplication::sendEvent(window->widget(), &enter);
}

class SetupDialogTest : public testing::Test {
protected:
    // Each test gets a fresh bed; the window it opens starts with 5000 ms and 10000 ms, the times
    // the settingsDefaults row and the Close tests expect.
    SetupDialogTest() : window(bed.open()) {}

    PlayerTestBed bed;
    PlayerWindow& window;
};

TEST_F(SetupDialogTest, ShowsTheTimesInWholeSecondsAndOkWithoutChangesStoresThemBack)
{
    struct Row {
        const char* name;
        std::uint32_t startMs, endMs;
        long shownPlaying, shownStart;
        std::uint32_t storedStart, storedEnd;
    };
    // The spins show start/1000 and (end-start)/1000, both cut down, and OK stores start = start
    // spin * 1000 and end = start + playing spin * 1000. For 5500 and 10000 that is start 5 and
    // playing 4500/1000 = 4, stored back as 5000 and 5000 + 4000 = 9000, so OK without changes can
    // drop up to a second from each time.
    const Row rows[] = {
        {"settingsDefaults", 5000, 10000, 5, 5, 5000, 10000},
        {"halfSecondsCutDown", 5500, 10000, 4, 5, 5000, 9000},
        {"justUnderASecondMore", 5999, 10000, 4, 5, 5000, 9000},
        {"widest", 30000, 60000, 30, 30, 30000, 60000},
        // Unsigned: an end before the start gives a huge playing time, shown as the most there is.
        {"endBeforeStart", 10000, 5000, 30, 10, 10000, 40000},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        window.startTimeInTrack = row.startMs;
        window.endTimeInTrack = row.endMs;
        // -1 lies outside both spin ranges, so a callback that never ran fails the comparisons
        // rather than passing by chance.
        long shownPlaying = -1;
        long shownStart = -1;
        whileModal<SetupDialog>([&](SetupDialog& dialog) {
            shownPlaying = dialog.playingTimeSpin->value();
            shownStart = dialog.startAfterSpin->value();
            click(dialog.okButton.get());
        });
        // showSetupDialog returns only after the callback's OK has ended the modal run, so the
        // captured values are set by now.
        EXPECT_TRUE(window.showSetupDialog());
        EXPECT_EQ(shownPlaying, row.shownPlaying);
        EXPECT_EQ(shownStart, row.shownStart);
        EXPECT_EQ(window.startTimeInTrack, row.storedStart);
        EXPECT_EQ(window.endTimeInTrack, row.storedEnd);
    }
}

TEST_F(SetupDialogTest, OkStoresTheSpinValuesAsMilliseconds)
{
    struct Row {
        long playing, start;
        std::uint32_t storedStart, storedEnd;
    };
    // Stored start is start * 1000 and stored end is (start + playing) * 1000: playing 7 and start
    // 12 give 12000 and 19000, and 30 and 30, the tops of both ranges, give 30000 and 60000.
    const Row rows[] = {{30, 30, 30000, 60000}, {2, 0, 0, 2000}, {7, 12, 12000, 19000}};
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << "playing " << row.playing << ", start " << row.start);
        whileModal<SetupDialog>([&](SetupDialog& dialog) {
            dialog.playingTimeSpin->setValue(row.playing);
            dialog.startAfterSpin->setValue(row.start);
            click(dialog.okButton.get());
        });
        window.showSetupDialog();
        EXPECT_EQ(window.startTimeInTrack, row.storedStart);
        EXPECT_EQ(window.endTimeInTrack, row.storedEnd);
    }
}

TEST_F(SetupDialogTest, EnterPressesOk)
{
    whileModal<SetupDialog>([&](SetupDialog& dialog) {
        dialog.playingTimeSpin->setValue(7);
        dialog.startAfterSpin->setValue(12);
        pressEnter(dialog.startAfterSpin.get()); // the spin button leaves Enter to the frame
    });
    window.showSetupDialog();
    // These are the same values as the 7 and 12 row of the OK test, so Enter stores exactly what
    // OK does.
    EXPECT_EQ(window.startTimeInTrack, 12000u);
    EXPECT_EQ(window.endTimeInTrack, 19000u);
}

TEST_F(SetupDialogTest, CloseWithoutOkLeavesTheTimes)
{
    whileModal<SetupDialog>([&](SetupDialog& dialog) {
        dialog.playingTimeSpin->setValue(20);
        dialog.startAfterSpin->setValue(25);
        closeFromTheWindowSystem(dialog);
    });
    EXPECT_TRUE(window.showSetupDialog());
    // Both spins were changed, yet the window keeps the times it opened with, so only OK copies
    // the spins back.
    EXPECT_EQ(window.startTimeInTrack, 5000u);
    EXPECT_EQ(window.endTimeInTrack, 10000u);
}

TEST_F(SetupDialogTest, OpensWithTheFocusOnTheFirstTabStopAndEscapeClosesAsCloseDoes)
{
    long focused = -1;
    bool closedByEscape = false;
    whileModal<SetupDialog>([&](SetupDialog& dialog) {
        // Read before any click or key, so this is the focus the dialog opens with.
        focused = focusedWindowId();
        dialog.playingTimeSpin->setValue(20);
        dialog.startAfterSpin->setValue(25);
        click(dialog.playOnInsertBox.get());
        // typeAtFocus sends Escape to whatever has focus, the way a user's keystroke would reach
        // the dialog.
        typeAtFocus(Qt::Key_Escape);
        closedByEscape = !dialog.isVisible();
        // If Escape did not end the run, the callback closes the dialog itself so showSetupDialog
        // still returns and the failure shows up in closedByEscape.
        if (!closedByEscape)
            closeFromTheWindowSystem(dialog);
    });
    EXPECT_TRUE(window.showSetupDialog());
    EXPECT_EQ(focused, static_cast<long>(playingTimeSpinId)) << "the first of the tab stops";
    EXPECT_TRUE(closedByEscape);
    // As Close: the times stay, the toggled flag stays in force.
    EXPECT_EQ(window.startTimeInTrack, 5000u);
    EXPECT_EQ(window.endTimeInTrack, 10000u);
    // The check box click before Escape turned auto-play on, and Escape does not undo it.
    EXPECT_TRUE(window.cdDevice->isAutoPlayEnabled());
}

TEST_F(SetupDialogTest, EachOpeningShowsTheTimesInForce)
{
    whileModal<SetupDialog>([&](SetupDialog& dialog) {
        dialog.playingTimeSpin->setValue(9);
        dialog.startAfterSpin->setValue(3);
        click(dialog.okButton.get());
    });
    // The first run stores 3000 ms and 12000 ms, so the second opening must turn them back into 9
    // and 3.
    window.showSetupDialog();

    long shownPlaying = -1;
    long shownStart = -1;
    whileModal<SetupDialog>([&](SetupDialog& dialog) {
        shownPlaying = dialog.playingTimeSpin->value();
        shownStart = dialog.startAfterSpin->value();
        closeFromTheWindowSystem(dialog);
    });
    window.showSetupDialog();
    EXPECT_EQ(shownPlaying, 9);
    EXPECT_EQ(shownStart, 3);
}

TEST_F(SetupDialogTest, OtherCommandsAreNotTheDialogs)
{
    whileModal<SetupDialog>([&](SetupDialog& dialog) {
        dialog.playingTimeSpin->setValue(20);
        // Command 2 is not the dialog's: sendEvent returns false and the dialog stays modal.
        EXPECT_FALSE(dialog.sendEvent(IEventType::command, 2UL));
        EXPECT_TRUE(dialog.isModal());
        // The command id is the low half of the parameter.
        EXPECT_TRUE(dialog.sendEvent(IEventType::command, 0x00070001UL));
    });
    window.showSetupDialog();
    // The command with low half 1, the OK button's id, acts as OK. The start spin still shows 5
    // and playing was set to 20, so the end becomes (5 + 20) * 1000 = 25000.
    EXPECT_EQ(window.endTimeInTrack, 25000u);
}

TEST_F(SetupDialogTest, IsBuiltWithItsControlsOverTheMainWindow)
{
    // Saved so the end of the test can check that the default style came back once the run was
    // over.
    const IFrameWindow::Style held = IFrameWindow::defaultStyle();
    whileModal<SetupDialog>([&](SetupDialog& dialog) {
        EXPECT_EQ(dialog.text(), "Setup");
        EXPECT_EQ(dialog.owner(), &window);
        EXPECT_EQ(dialog.style(), kDialogStyle);
        EXPECT_EQ(IFrameWindow::defaultStyle(), kDialogStyle) << "in force for the whole run";
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_EQ(dialog.client(), &dialog.clientCanvas);
        EXPECT_EQ(dialog.clientCanvas.id(), 0x8008UL);
        EXPECT_EQ(dialog.backgroundColor(), IColor(204, 204, 204));

        EXPECT_EQ(dialog.scanTimesGroup->id(), 305UL);
        EXPECT_EQ(dialog.scanTimesGroup->text(), "Music scan setup (time in seconds)");
        EXPECT_EQ(dialog.playingTimeLabel->id(), 304UL);
        EXPECT_EQ(dialog.playingTimeLabel->text(), "Playing time in tracks:");
        EXPECT_EQ(dialog.startAfterLabel->id(), 303UL);
        EXPECT_EQ(dialog.startAfterLabel->text(), "Start playing in track after:");
        EXPECT_EQ(dialog.playingTimeSpin->id(), 302UL);
        EXPECT_EQ(dialog.playingTimeSpin->range(), IRange(2, 30));
        EXPECT_EQ(dialog.startAfterSpin->id(), 301UL);
        EXPECT_EQ(dialog.startAfterSpin->range(), IRange(0, 30));
        EXPECT_EQ(dialog.playOnInsertBox->id(), 108UL);
        EXPECT_EQ(dialog.playOnInsertBox->text(), "~Play as soon as CD is inserted");
        EXPECT_EQ(dialog.okButton->id(), 1UL);
        EXPECT_EQ(dialog.okButton->text(), "OK");

        // The tab stops are the two spin buttons and the check box; Enter presses OK.
        EXPECT_TRUE(dialog.playingTimeSpin->isTabStop());
        EXPECT_TRUE(dialog.startAfterSpin->isTabStop());
        EXPECT_TRUE(dialog.playOnInsertBox->isTabStop());
        EXPECT_FALSE(dialog.okButton->isTabStop());
        EXPECT_TRUE(dialog.okButton->isDefault());

        // Two rows in the group, playing time above; labels left of their spin buttons.
        const QRect playingLabel = dialog.playingTimeLabel->widget()->geometry();
        const QRect playingSpin = dialog.playingTimeSpin->widget()->geometry();
        const QRect startLabel = dialog.startAfterLabel->widget()->geometry();
        const QRect startSpin = dialog.startAfterSpin->widget()->geometry();
        EXPECT_LT(playingSpin.bottom(), startSpin.top());
        EXPECT_LE(playingLabel.right(), playingSpin.left());
        EXPECT_EQ(playingSpin.left(), startSpin.left()) << "the spin buttons share a column";
        EXPECT_EQ(playingLabel.left(), startLabel.left());
        EXPECT_GE(playingSpin.width(), 40);
        EXPECT_GE(playingSpin.height(), 25);

        // Group box, check box and OK stacked in one column of the grid.
        const QRect group = dialog.scanTimesGroup->widget()->geometry();
        const QRect box = dialog.playOnInsertBox->widget()->geometry();
        const QRect ok = dialog.okButton->widget()->geometry();
        EXPECT_LT(group.bottom(), box.top());
        EXPECT_LT(box.bottom(), ok.top());
        EXPECT_EQ(box.width(), ok.width()) << "both fill the column";

        // The grid's minimum plus the room the dialog adds.
        const ISize least = dialog.clientCanvas.minimumSize();
        EXPECT_EQ(dialog.size(), ISize(least.width() + 13, least.height() + 30));
        closeFromTheWindowSystem(dialog);
    });
    window.showSetupDialog();
    // The dialog changes the default style only for its run; afterwards the value saved before it
    // opened is back.
    EXPECT_EQ(IFrameWindow::defaultStyle(), held);
}

TEST_F(SetupDialogTest, AFailedBuildPutsTheDefaultStyleBackAndLeavesNoFrame)
{
    // A damaged dialog template with the dialog's id makes building the frame fail.
    IResourceLibrary& resources = IApplication::current().userResourceLibrary();
    // The library belongs to the application and outlives this test's bed, so it is copied here
    // and put back after the throw, or the damaged template would stay for every later test.
    const IResourceLibrary kept = resources;
    IDialogTemplate damaged;
    damaged.title = "Setup";
    damaged.width = 100;
    damaged.height = 100;
    IDialogTemplate::Item item;
    item.id = 7;
    // A negative item width is what damages the template; the title and frame size are ordinary.
    item.width = -5;
    damaged.items.push_back(item);
    resources.addDialogTemplate(setupString, damaged);

    const IFrameWindow::Style held = IFrameWindow::defaultStyle();
    const unsigned long frames = IApplication::current().frameCount();
    // No callback is queued because the build throws before any modal run starts, so nothing would
    // ever answer it.
    EXPECT_THROW(window.showSetupDialog(), IInvalidParameter);
    resources = kept;

    EXPECT_EQ(IFrameWindow::defaultStyle(), held);
    EXPECT_EQ(IApplication::current().frameCount(), frames);
    // No modal widget is left, so the half-built frame was neither kept nor left running.
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

using Disc = PlayerTestBed::Disc;

// Parameterised on whether a disc is inserted, so the check box's effect on the device is checked
// both with and without a disc.
class SetupDialogCheckBoxTest : public testing::TestWithParam<Disc> {};

TEST_P(SetupDialogCheckBoxTest, TogglingSetsTheDeviceFlagAtOnceWhateverEndsTheDialog)
{
    PlayerTestBed bed(PlayerTestBed::defaultTracks(), GetParam());
    PlayerWindow& window = bed.open();
    IMMAudioCD& device = *window.cdDevice;
    std::vector<bool> flags;
    whileModal<SetupDialog>([&](SetupDialog& dialog) {
        EXPECT_FALSE(dialog.playOnInsertBox->isSelected());
        // Three clicks from an unselected box; each click flips the device flag at once, giving
        // true, false, true while the dialog is still open.
        for (int toggle = 0; toggle < 3; ++toggle) {
            click(dialog.playOnInsertBox.get());
            flags.push_back(device.isAutoPlayEnabled());
        }
        closeFromTheWindowSystem(dialog);
    });
    window.showSetupDialog();
    EXPECT_EQ(flags, (std::vector<bool>{true, false, true}));
    EXPECT_TRUE(device.isAutoPlayEnabled()) << "Close leaves the last toggle in force";
}

// Names the two cases discInserted and noDisc in the test output.
INSTANTIATE_TEST_SUITE_P(DiscInOrOut, SetupDialogCheckBoxTest, testing::Values(Disc::inserted, Disc::absent),
                         [](const testing::TestParamInfo<Disc>& info) {
                             return info.param == Disc::inserted ? "discInserted" : "noDisc";
                         });

TEST_F(SetupDialogTest, TheBoxShowsTheFlagAsItIsAndClosingLeavesIt)
{
    for (const bool flag : {true, false}) {
        SCOPED_TRACE(flag);
        // The flag is set on the device before opening, so the box must read it from the device at
        // each opening.
        window.cdDevice->enableAutoPlay(flag);
        // Starts as the opposite of the expected value, so a callback that never ran fails the
        // check.
        bool shown = !flag;
        whileModal<SetupDialog>([&](SetupDialog& dialog) {
            shown = dialog.playOnInsertBox->isSelected();
            closeFromTheWindowSystem(dialog);
        });
        window.showSetupDialog();
        EXPECT_EQ(shown, flag);
        EXPECT_EQ(window.cdDevice->isAutoPlayEnabled(), flag);
    }
}

} // namespace

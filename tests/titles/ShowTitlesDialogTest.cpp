/*
 * Tests how PlayerWindow::showTitlesDialog manages its titles dialog: one dialog at a time, owned
 * by the main window, and after any close it deletes itself so the next command builds a new one.
 * TitlesTestBed opens the dialog, and settle lets posted events run. lifeLink gives a weak pointer
 * that expires once the dialog is destroyed, and the application's frame count shows how many
 * frames exist. Further tests cover the frame style, a failed build, and teardown of the main
 * window with the dialog still open.
 */
#include "IApplication.h"
#include "IEntryField.h"
#include "IException.h"
#include "IFrameWindow.h"
#include "IMMAudioCD.h"
#include "PlayerIds.h"
#include "PlayerWindow.h"
#include "TitlesDialog.h"
#include "TitlesTestBed.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

TEST(ShowTitlesDialog, OpensOneDialogOwnedByTheMainWindow)
{
    TitlesTestBed titles(3);
    TitlesDialog& dialog = titles.open();

    EXPECT_EQ(dialog.id(), 2000u);
    EXPECT_EQ(dialog.text(), "Titles and play order");
    EXPECT_EQ(dialog.owner(), &titles.window());
    EXPECT_EQ(dialog.client(), &dialog.viewPort);
    EXPECT_TRUE(dialog.isVisible());
    // Two frames: the main window and this dialog.
    EXPECT_EQ(IApplication::current().frameCount(), 2u);
}

TEST(ShowTitlesDialog, ASecondCommandWhileOpenKeepsTheOpenDialog)
{
    TitlesTestBed titles(3);
    TitlesDialog& first = titles.open();
    first.discTitleField->setText("typed, not stored");

    // The command still reports success when it only keeps the open dialog.
    EXPECT_TRUE(titles.window().showTitlesDialog());
    TitlesTestBed::settle();

    EXPECT_EQ(titles.dialog(), &first);
    // The typed text is still there, so the open dialog was neither rebuilt nor reloaded.
    EXPECT_EQ(first.discTitleField->text(), "typed, not stored");
    EXPECT_EQ(IApplication::current().frameCount(), 2u);
}

TEST(ShowTitlesDialog, AfterAnyCloseTheNextCommandBuildsANewDialog)
{
    struct Row {
        const char* name;
        std::function<void(TitlesTestBed&)> close;
    };
    // Three ways of ending the dialog: its close button, the system menu's Close posted as an
    // event, and Apply, which also ends it.
    const Row rows[] = {
        {"close button", [](TitlesTestBed& t) { t.press(closeCommand); }},
        {"system menu Close",
         [](TitlesTestBed& t) { t.dialog()->postEvent(IEventType::systemCommand, ISystemCommand::close); }},
        {"Apply and save", [](TitlesTestBed& t) { t.press(TitlesDialog::applyButtonId); }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TitlesTestBed titles(3);
        TitlesDialog& first = titles.open();
        const std::weak_ptr<IWindow*> firstAlive = first.lifeLink();

        row.close(titles);
        TitlesTestBed::settle();
        EXPECT_TRUE(firstAlive.expired()) << "the dialog deletes itself once closed";
        EXPECT_EQ(titles.dialog(), nullptr);
        EXPECT_EQ(IApplication::current().frameCount(), 1u);

        // Stored on the device after the first dialog is gone, so the second dialog's field shows
        // that it read the device afresh.
        titles.window().cdDevice->setDiscTitle("Stored meanwhile");
        TitlesDialog& second = titles.open();
        EXPECT_TRUE(second.isValid());
        EXPECT_EQ(second.discTitleField->text(), "Stored meanwhile");
    }
}

TEST(ShowTitlesDialog, AClosingDialogDoesNotKeepANewOneOut)
{
    TitlesTestBed titles(3);
    TitlesDialog& first = titles.open();
    // The close request has been handled, the window is not yet destroyed.
    first.postEvent(IEventType::systemCommand, ISystemCommand::close);
    QCoreApplication::sendPostedEvents();
    // isValid is false while the object still exists; a dialog in this state must count as gone,
    // or the next open would hand it back.
    ASSERT_FALSE(first.isValid());
    const std::weak_ptr<IWindow*> firstAlive = first.lifeLink();

    TitlesDialog& second = titles.open();
    EXPECT_NE(&second, &first);
    TitlesTestBed::settle();

    EXPECT_TRUE(firstAlive.expired());
    EXPECT_EQ(titles.dialog(), &second) << "the old dialog's end must not clear the new one";
}

TEST(ShowTitlesDialog, TheDialogFrameHasNoMinimizeButtonAndTheDefaultStyleComesBack)
{
    TitlesTestBed titles(3);
    const IFrameWindow::Style before = IFrameWindow::defaultStyle();
    TitlesDialog& dialog = titles.open();

    // The dialog's style is the default with the minimize button taken out, and the default itself
    // is unchanged afterwards.
    EXPECT_EQ(dialog.style(), before & ~IFrameWindow::minimizeButton);
    EXPECT_TRUE(dialog.style().contains(IFrameWindow::titleBar | IFrameWindow::systemMenu |
                                        IFrameWindow::maximizeButton | IFrameWindow::sizingBorder |
                                        IFrameWindow::windowList));
    EXPECT_EQ(IFrameWindow::defaultStyle(), before);
}

TEST(ShowTitlesDialog, AFailedBuildLeavesNoDialogAndRestoresTheDefaultStyle)
{
    // With no disc the build throws, and the test checks what it leaves behind.
    TitlesTestBed titles(3, PlayerTestBed::Disc::absent);
    const IFrameWindow::Style before = IFrameWindow::defaultStyle();

    EXPECT_THROW(titles.window().showTitlesDialog(), IException);
    TitlesTestBed::settle();

    EXPECT_EQ(titles.dialog(), nullptr);
    EXPECT_EQ(IFrameWindow::defaultStyle(), before);
    EXPECT_EQ(IApplication::current().frameCount(), 1u);
}

TEST(ShowTitlesDialogTeardown, ClosingTheMainWindowTakesTheDialogAlongBeforeTheDevice)
{
    TitlesTestBed titles(3);
    const std::weak_ptr<IWindow*> dialogAlive = titles.open().lifeLink();

    // closeAndDestroy closes the main window before deleting it, whereas destroy in the next test
    // deletes it with no close.
    titles.bed.closeAndDestroy();

    EXPECT_TRUE(dialogAlive.expired());
    EXPECT_EQ(IApplication::current().frameCount(), 0u);
    // No error is reported during the teardown.
    EXPECT_TRUE(titles.bed.reportedErrors.empty());
}

TEST(ShowTitlesDialogTeardown, DeletingTheMainWindowWithoutACloseDeletesTheOpenDialogFirst)
{
    TitlesTestBed titles(3);
    const std::weak_ptr<IWindow*> dialogAlive = titles.open().lifeLink();

    titles.bed.destroy();

    // Checked before settle, so the dialog goes with the main window's deletion, not on a later
    // event.
    EXPECT_TRUE(dialogAlive.expired());
    TitlesTestBed::settle();
    EXPECT_EQ(IApplication::current().frameCount(), 0u);
    EXPECT_TRUE(titles.bed.reportedErrors.empty());
}

} // namespace

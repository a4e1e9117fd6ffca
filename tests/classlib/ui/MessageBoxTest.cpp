/*
 * Drives IMessageBox through a recording presenter that the fixture installs, so show() passes its
 * Request to the lambda and returns the fixture's answer without any dialog appearing. The tests
 * check what reaches the request: title, text, buttons, icon and owner. They also cover control
 * characters, titles taken from the owner's frame, and owners destroyed before show().
 */
#include "IApplication.h"
#include "IFrameWindow.h"
#include "IMessageBox.h"
#include "TestWindows.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Puts a recording presenter in and takes it out again.
class RecordedBoxes : public testing::Test {
protected:
    void SetUp() override
    {
        // setPresenter returns the presenter it replaces, and TearDown puts that one back because
        // this lambda captures the fixture and must not outlive it.
        previous = IMessageBox::setPresenter([this](const IMessageBox::Request& request) {
            requests.push_back(request);
            return answer;
        });
    }
    void TearDown() override { IMessageBox::setPresenter(previous); }

    std::vector<IMessageBox::Request> requests;
    IMessageBox::Response answer = IMessageBox::Response::ok;
    IMessageBox::Presenter previous;
};

TEST_F(RecordedBoxes, ShowsTitleTextButtonsAndIconAndReturnsTheAnswer)
{
    IMessageBox box(IWindow::desktopWindow());
    box.setTitle("Exeption Caught Ext");
    // The or-ed flags arrive in the request as separate values: okButton as Buttons::ok and noIcon
    // as Icon::none.
    EXPECT_EQ(box.show("The device CDAUDIO could not be opened", IMessageBox::okButton | IMessageBox::noIcon),
              IMessageBox::Response::ok);
    ASSERT_EQ(requests.size(), 1U);
    EXPECT_EQ(requests[0].title, "Exeption Caught Ext");
    EXPECT_EQ(requests[0].text, "The device CDAUDIO could not be opened");
    EXPECT_EQ(requests[0].buttons, IMessageBox::Buttons::ok);
    EXPECT_EQ(requests[0].icon, IMessageBox::Icon::none);
    EXPECT_EQ(requests[0].owner, nullptr);
}

TEST_F(RecordedBoxes, RetryCancelWithErrorIconForRecoverableErrors)
{
    answer = IMessageBox::Response::retry;
    IMessageBox box(IWindow::desktopWindow());
    EXPECT_EQ(box.show("Cannot write VORML.INI", IMessageBox::retryCancelButton | IMessageBox::errorIcon),
              IMessageBox::Response::retry);
    ASSERT_EQ(requests.size(), 1U);
    EXPECT_EQ(requests[0].buttons, IMessageBox::Buttons::retryCancel);
    EXPECT_EQ(requests[0].icon, IMessageBox::Icon::error);
}

// A message that quotes a file's bytes shows all of them, control characters
// as standard error shows them.
TEST_F(RecordedBoxes, TheTextIsShownWholeWithItsControlCharactersMadeVisible)
{
    // The explicit length 65 keeps the NUL and everything after it; built from the literal alone,
    // the string would end at disc.bin.
    const std::string text("names the data file disc.bin\0tail \x1b[31mred\r\a; it can be read only", 65);
    IMessageBox(IWindow::desktopWindow()).show(text, IMessageBox::okButton);
    ASSERT_EQ(requests.size(), 1U);
    // NUL, escape, carriage return and bell each become one '?', while the printable [31m after
    // the escape stays as written.
    EXPECT_EQ(requests[0].text, "names the data file disc.bin?tail ?[31mred??; it can be read only");
}

TEST_F(RecordedBoxes, WithoutATitleTheOwnerFramesTitleIsUsed)
{
    IFrameWindow frame("Kestrune V0.21", IResourceId(1020));
    // The control has no title of its own, so the box takes the frame's title, yet the request
    // still names the control as its owner.
    TestWindow control(4015, &frame, &frame);
    IMessageBox(&control).show("text", IMessageBox::okButton);
    IMessageBox(IWindow::desktopWindow()).show("text", IMessageBox::okButton);
    ASSERT_EQ(requests.size(), 2U);
    EXPECT_EQ(requests[0].title, "Kestrune V0.21");
    EXPECT_EQ(requests[0].owner, &control);
    EXPECT_EQ(requests[1].title, "") << "the desktop has no title";
}

TEST_F(RecordedBoxes, OwnerDestroyedBeforeShowGivesABoxWithoutOwner)
{
    auto frame = std::make_unique<IFrameWindow>("Kestrune V0.21", IResourceId(1020));
    IMessageBox box(frame.get());
    frame.reset();
    box.show("text", IMessageBox::okButton);
    ASSERT_EQ(requests.size(), 1U);
    EXPECT_EQ(requests[0].owner, nullptr);
}

} // namespace

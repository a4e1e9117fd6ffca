/*
 * Tests for IPushButton. A click raises a command event that both the owner canvas and the frame
 * receive. A tilde in the text shows as Qt's ampersand mnemonic, while text() still returns the
 * tilde form. Enter in an entry field presses only the frame's current default button. Each test
 * builds its controls on the fixture's canvas, and every event that reaches the frame is written
 * as a string into log.
 */
#include "IPushButton.h"

#include "ControlTestSupport.h"
#include "IEntryField.h"
#include "SyntheticInput.h"

#include <QPushButton>
#include <gtest/gtest.h>

#include <memory>

namespace {

class PushButtonTest : public testing::Test {
protected:
    // The recorder is attached to the frame before any test body runs, so every event the frame
    // receives is in log from the start.
    PushButtonTest() { atFrame.handleEventsFor(&windows.frame); }

    void pressEnterIn(IWindow& window, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        // Enter goes to the given window's widget, such as an entry field, not to a button, so any
        // logged command has to come from default-button handling.
        SyntheticInput::key(*window.widget(), Qt::Key_Return, modifiers);
    }

    ControlFixtureWindows windows;
    std::vector<std::string> log;
    // Declared after log because members are built in declaration order, and the recorder is built
    // from log.
    EventRecorder atFrame{log, true};
};

TEST_F(PushButtonTest, ClickRaisesItsCommandThroughTheOwnerToTheFrame)
{
    IPushButton titles(4015, &windows.canvas, &windows.canvas);
    std::vector<std::string> atOwner;
    EventRecorder ownerRecorder(atOwner);
    ownerRecorder.handleEventsFor(&windows.canvas);
    titles.sizeTo({80, 25});
    SyntheticInput::click(*titles.widget());
    // The owner logs the same "command 4015 0" as the frame, so being handled at the owner does
    // not stop the event on its way to the frame.
    EXPECT_EQ(atOwner, std::vector<std::string>{"command 4015 0"});
    EXPECT_EQ(log, std::vector<std::string>{"command 4015 0"});
}

TEST_F(PushButtonTest, TildeMarksTheMnemonic)
{
    IPushButton apply(20, &windows.canvas, &windows.canvas);
    apply.setText("~Apply and save");
    EXPECT_EQ(static_cast<QPushButton*>(apply.widget())->text(), QStringLiteral("&Apply and save"));
    EXPECT_EQ(apply.text(), "~Apply and save");
}

TEST_F(PushButtonTest, EnterInTheFramePressesTheDefaultButton)
{
    IEntryField field(301, &windows.canvas, &windows.canvas);
    IPushButton ok(1, &windows.canvas, &windows.canvas);
    IPushButton other(2, &windows.canvas, &windows.canvas);

    pressEnterIn(field);
    EXPECT_TRUE(log.empty()) << "no default button yet";

    ok.enableDefault();
    EXPECT_TRUE(ok.isDefault());
    EXPECT_FALSE(other.isDefault());
    pressEnterIn(field);
    // Ctrl+Enter is sent too, but only one "command 1 0" may appear, so a modifier stops the
    // default press.
    pressEnterIn(field, Qt::ControlModifier);
    EXPECT_EQ(log, std::vector<std::string>{"command 1 0"}) << "Ctrl+Enter is not Enter";

    other.enableDefault();
    EXPECT_FALSE(ok.isDefault()) << "a frame has one default button";
    pressEnterIn(field);
    // With the default disabled again the frame has no default button, so the press on the next
    // line adds nothing.
    other.disableDefault();
    pressEnterIn(field);
    EXPECT_EQ(log, (std::vector<std::string>{"command 1 0", "command 2 0"}));
}

TEST_F(PushButtonTest, DisabledOrDestroyedDefaultButtonIsNotPressed)
{
    IEntryField field(301, &windows.canvas, &windows.canvas);
    auto ok = std::make_unique<IPushButton>(1, &windows.canvas, &windows.canvas);
    ok->enableDefault();
    ok->disable();
    pressEnterIn(field);
    // The default button is destroyed rather than only disabled, and Enter afterwards must still
    // log nothing.
    ok.reset();
    pressEnterIn(field);
    EXPECT_TRUE(log.empty());
}

} // namespace

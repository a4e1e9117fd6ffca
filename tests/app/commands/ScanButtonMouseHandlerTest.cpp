/*
 * Tests how the two scan buttons of the player window react to mouse events. A table of rows
 * drives the core test: each row sets up a fresh player, clicks one scan button with one button
 * and action, and checks what was sent. It also checks the colour the button shows while the
 * command runs and the colour it is left with. Button 2 skips an entry with a yellow flash. Button
 * 3 moves thirty seconds with a white flash unless a scan is running, and everything else passes
 * through unconsumed. The remaining tests check that a failed command still resets the colour, and
 * that real Qt right, middle and left clicks reach the device.
 */
#include "CommandRecorder.h"
#include "CommandTestSupport.h"
#include "IAnimatedButton.h"
#include "IMMAudioCD.h"
#include "PlayerIds.h"
#include "PlayerTestBed.h"
#include "PlayerWindow.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace {

using Commands = std::vector<unsigned long>;
using Button = IMouseClickEvent::MouseButton;
using Action = IMouseClickEvent::MouseAction;

// A colour no handler sets, to tell "unchanged" from pale gray.
constexpr IColor kUntouched(1, 2, 3);

// Picks which of the two scan buttons a row clicks.
enum class ScanButton { forward, backward };

// The player as the row wants it: the device and the player's state together,
// the scans started by their command as a click would.
void bringTo(PlayerWindow& window, PlayerTestBed& bed, DeviceSetup setup)
{
    // Scan setups latch the button before giving its command, so the window is in the same state a
    // first-button click would leave it in. Every other setup, paused included, leaves playState
    // at playing unless it is stopped.
    switch (setup) {
    case DeviceSetup::scanningForward:
        window.scanForwardButton->latch();
        giveCommand(window, scanForwardCommand);
        // Lets the scan run for one second before the row's click arrives.
        bed.env.advance(1000);
        return;
    case DeviceSetup::scanningBackward:
        window.scanBackwardButton->latch();
        giveCommand(window, scanBackwardCommand);
        bed.env.advance(1000);
        return;
    default:
        prepareDevice(window, bed.env, setup);
        window.playState = setup == DeviceSetup::stopped ? PlayState::stopped : PlayState::playing;
    }
}

} // namespace

TEST(ScanButtonMouseClicks, ButtonTwoSkipsButtonThreeMovesThirtySecondsAndTheRestGoesOn)
{
    struct Row {
        const char* name;
        ScanButton button;
        Button mouseButton;
        Action action;
        DeviceSetup setup;
        std::optional<unsigned long> sent; // none: not consumed
        // Background expected at the moment the command is received; kUntouched where nothing
        // should be sent.
        IColor flash;
    };
    using D = DeviceSetup;
    // Button 2 skips even during a scan. Button 3 is not consumed during any scan, including a
    // click on the opposite button. Double clicks, presses, releases, chords and button 1 are
    // never consumed here.
    const Row rows[] = {
        {"button 2 on forward while playing", ScanButton::forward, Button::button2, Action::click, D::playing,
         nextEntryCommand, kYellow},
        {"button 2 on backward while stopped", ScanButton::backward, Button::button2, Action::click,
         D::stopped, previousEntryCommand, kYellow},
        {"button 2 on forward during a forward scan", ScanButton::forward, Button::button2, Action::click,
         D::scanningForward, nextEntryCommand, kYellow},
        {"button 2 on backward during a backward scan", ScanButton::backward, Button::button2, Action::click,
         D::scanningBackward, previousEntryCommand, kYellow},
        {"button 3 on forward while playing", ScanButton::forward, Button::button3, Action::click, D::playing,
         forward30SecondsCommand, kWhite},
        {"button 3 on forward while paused", ScanButton::forward, Button::button3, Action::click, D::paused,
         forward30SecondsCommand, kWhite},
        {"button 3 on backward while stopped", ScanButton::backward, Button::button3, Action::click,
         D::stopped, back30SecondsCommand, kWhite},
        {"button 3 on backward while playing", ScanButton::backward, Button::button3, Action::click,
         D::playing, back30SecondsCommand, kWhite},
        {"button 3 on forward during a forward scan", ScanButton::forward, Button::button3, Action::click,
         D::scanningForward, std::nullopt, kUntouched},
        {"button 3 on backward during a forward scan", ScanButton::backward, Button::button3, Action::click,
         D::scanningForward, std::nullopt, kUntouched},
        {"button 3 on forward during a backward scan", ScanButton::forward, Button::button3, Action::click,
         D::scanningBackward, std::nullopt, kUntouched},
        {"button 1 click", ScanButton::forward, Button::button1, Action::click, D::playing, std::nullopt,
         kUntouched},
        {"button 2 double click", ScanButton::forward, Button::button2, Action::doubleClick, D::playing,
         std::nullopt, kUntouched},
        {"button 3 double click", ScanButton::backward, Button::button3, Action::doubleClick, D::playing,
         std::nullopt, kUntouched},
        {"button 1 double click", ScanButton::forward, Button::button1, Action::doubleClick, D::stopped,
         std::nullopt, kUntouched},
        {"button 2 press", ScanButton::forward, Button::button2, Action::down, D::playing, std::nullopt,
         kUntouched},
        {"button 3 release", ScanButton::backward, Button::button3, Action::up, D::playing, std::nullopt,
         kUntouched},
        {"chord click", ScanButton::forward, Button::buttonChord, Action::click, D::playing, std::nullopt,
         kUntouched},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // A new test bed for each row keeps one row's scan or position from leaking into the next.
        PlayerTestBed bed;
        PlayerWindow& window = bed.open();
        bringTo(window, bed, row.setup);
        IAnimatedButton& button = row.button == ScanButton::forward ? *window.scanForwardButton.get()
                                                                    : *window.scanBackwardButton.get();
        // Starts from a colour no handler uses, so "left alone" can be told apart from a reset to
        // pale gray.
        button.setBackgroundColor(kUntouched);
        CommandRecorder recorder(window);
        std::vector<IColor> duringCommand;
        // The flash is only visible while the command is handled, so the colour is sampled inside
        // each received command.
        recorder.onCommand = [&](unsigned long) { duringCommand.push_back(button.backgroundColor()); };

        const bool consumed = sendMouse(button, row.mouseButton, row.action);

        // A row sends a command exactly when the handler reports the event as consumed.
        EXPECT_EQ(consumed, row.sent.has_value());
        if (row.sent) {
            // Checked before runPosted, so the command must reach the recorder synchronously
            // inside the handler.
            EXPECT_EQ(recorder.commands, Commands{*row.sent}) << "sent, and done before the handler returned";
            EXPECT_EQ(duringCommand, std::vector<IColor>{row.flash});
            // By the time the handler returns, the flash has already been replaced by pale gray.
            EXPECT_EQ(button.backgroundColor(), kPaleGray);
        } else {
            EXPECT_TRUE(recorder.commands.empty());
            EXPECT_EQ(button.backgroundColor(), kUntouched);
        }
        // Drains posted work so any error raised by deferred handling shows up in reportedErrors.
        runPosted();
        EXPECT_TRUE(bed.reportedErrors.empty());
    }
}

TEST(ScanButtonMouseClicks, AFailedCommandStillEndsInPaleGray)
{
    // With no disc, every scan-button command fails.
    PlayerTestBed bed(PlayerTestBed::defaultTracks(), PlayerTestBed::Disc::absent);
    PlayerWindow& window = bed.open();

    for (IAnimatedButton* button : {window.scanForwardButton.get(), window.scanBackwardButton.get()}) {
        for (Button mouseButton : {Button::button2, Button::button3}) {
            button->setBackgroundColor(kUntouched);
            // The click is still consumed and the colour still reset, although the command fails.
            EXPECT_TRUE(sendMouse(*button, mouseButton, Action::click));
            EXPECT_EQ(button->backgroundColor(), kPaleGray);
        }
    }
    // A failing command here must not reach the error report.
    EXPECT_TRUE(bed.reportedErrors.empty());
}

TEST(ScanButtonMouseClicks, ARealRightClickOnScanForwardPlaysTheNextEntry)
{
    PlayerTestBed bed;
    PlayerWindow& window = bed.open();
    giveCommand(window, playCommand);
    // Two seconds into track 1.
    bed.env.advance(2000);

    clickWith(*window.scanForwardButton.get(), Qt::RightButton);

    EXPECT_EQ(window.playState, PlayState::playing) << "the skip has played on";
    // Only a first-button click latches the scan button.
    EXPECT_FALSE(window.scanForwardButton->isLatched()) << "the latch is the first button's";
    EXPECT_EQ(window.scanForwardButton->backgroundColor(), kPaleGray);
    // After 300 ms more, the sound heard one millisecond ago should be track 2 at about 0.3 s.
    // That means the skip began the next track from its start.
    bed.env.advance(300);
    const auto heard = bed.env.heardAt(bed.env.nowMs() - 1);
    ASSERT_TRUE(heard);
    EXPECT_EQ(heard->track, 2u);
    EXPECT_NEAR(heard->seconds(), 0.3, 0.05);
}

TEST(ScanButtonMouseClicks, ARealMiddleClickOnScanBackwardGoesBackThirtySeconds)
{
    // Long tracks let playback reach 45 s within track 1.
    PlayerTestBed bed(longTracks());
    PlayerWindow& window = bed.open();
    giveCommand(window, playCommand);
    bed.env.advance(45000);

    clickWith(*window.scanBackwardButton.get(), Qt::MiddleButton);
    bed.env.advance(500);

    const auto heard = bed.env.heardAt(bed.env.nowMs() - 1);
    ASSERT_TRUE(heard);
    EXPECT_EQ(heard->track, 1u);
    // From 45 s, going back thirty seconds gives 15 s, and the 500 ms played since makes 15.5 s.
    EXPECT_NEAR(heard->seconds(), 15.5, 0.05);
    EXPECT_EQ(window.scanBackwardButton->backgroundColor(), kPaleGray);
}

TEST(ScanButtonMouseClicks, ARealLeftClickStillScans)
{
    PlayerTestBed bed;
    PlayerWindow& window = bed.open();
    CommandRecorder recorder(window);

    clickWith(*window.scanForwardButton.get(), Qt::LeftButton);

    // A left click keeps the ordinary scan: one scanForwardCommand, a latched button and a
    // scanning device.
    EXPECT_EQ(recorder.commands, Commands{scanForwardCommand});
    EXPECT_TRUE(window.scanForwardButton->isLatched());
    EXPECT_TRUE(window.cdDevice->isScanning());
}

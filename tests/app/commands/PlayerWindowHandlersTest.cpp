/*
 * Drives the real player window over a simulated drive and checks what each command does to the
 * play state, the transport latches, the device's mode and position, the door lock and the audio
 * heard. Tests give commands straight to the frame, through real key presses and clicks, or
 * through the track slider, then read the results back. A CommandRecorder in front of the frame
 * lists the commands that arrive, so a command posted by another shows up only after runPosted.
 * Time moves only when a test calls env().advance. holdPosted keeps posted events back, to model
 * notifications that have not reached the player yet.
 */
#include "PlayerWindowHandlers.h"
#include "CommandRecorder.h"
#include "CommandTestSupport.h"
#include "IAnimatedButton.h"
#include "ICheckBox.h"
#include "IGraphicPushButton.h"
#include "IMMAudioCD.h"
#include "ISlider.h"
#include "PlayerIds.h"
#include "PlayerObserver.h"
#include "PlayerTestBed.h"
#include "PlayerWindow.h"
#include "ProgramTable.h"
#include "VolumeKnob.h"

#include <QAbstractButton>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <vector>

namespace {

using Commands = std::vector<unsigned long>;

// The main window on a generated disc with a recorder in front of its commands.
class PlayerCommandTest : public testing::Test {
protected:
    // Members are built in declaration order: the bed first, then the window it opens, then the
    // recorder on that window. The recorder is destroyed first, so it unregisters from a frame
    // that still exists.
    explicit PlayerCommandTest(std::vector<std::uint32_t> tracks = PlayerTestBed::defaultTracks(),
                               PlayerTestBed::Disc disc = PlayerTestBed::Disc::inserted)
        : bed(std::move(tracks), disc), window(bed.open()), recorder(window)
    {
    }

    IMMAudioCD& cd() { return *window.cdDevice; }
    DeviceTestEnvironment& env() { return bed.env; }
    // Where the audio heard just now came from.
    std::optional<TrackPosition> heardNow() { return bed.env.heardAt(bed.env.nowMs() - 1); }

    PlayerTestBed bed;
    PlayerWindow& window;
    CommandRecorder recorder;
};

// The 30-second tests use this fixture, and their worked positions assume that entry 1 ends at
// kLongTrack1End.
class PlayerLongDiscTest : public PlayerCommandTest {
protected:
    PlayerLongDiscTest() : PlayerCommandTest(longTracks()) {}
};

// Opens the window with no disc in the drive, so each device call a command makes fails.
class PlayerWithoutDiscTest : public PlayerCommandTest {
protected:
    PlayerWithoutDiscTest() : PlayerCommandTest(PlayerTestBed::defaultTracks(), PlayerTestBed::Disc::absent)
    {
    }
};

// What an unhandled command must leave as it was.
struct Snapshot {
    PlayState playState;
    Latches latches;
    unsigned long mode;
    std::uint32_t position;
    std::int32_t currentEntry;
    std::int32_t volume;
    bool doorLocked;
    bool operator==(const Snapshot&) const = default;
};

void PrintTo(const Snapshot& s, std::ostream* out)
{
    *out << "{state " << static_cast<int>(s.playState) << ", " << s.latches << ", mode " << s.mode
         << ", position " << s.position << ", entry " << s.currentEntry << ", volume " << s.volume
         << ", door " << (s.doorLocked ? "locked" : "unlocked") << "}";
}

// discPosition sets the device's format back after its read, so a snapshot taken before a command
// and one taken after compare like with like.
Snapshot snapshotOf(PlayerWindow& window, PlayerTestBed& bed)
{
    return {window.playState,
            latchesOf(window),
            window.cdDevice->mode(),
            discPosition(window),
            window.currentEntry,
            window.volumeKnob->storedVolume,
            bed.env.drive().isDoorLocked()};
}

} // namespace

// ---- Identifiers -------------------------------------------------------------------------

TEST(PlayerCommandIds, OnlyTheLow16BitsNameTheCommandAndOtherIdsAreLeftAlone)
{
    // check is empty for rows that are not handled and is called only for handled ones.
    struct Row {
        const char* name;
        unsigned long parameter1;
        bool handled;
        std::function<void(PlayerWindow&)> check; // for a handled row
    };
    const auto plays = [](PlayerWindow& w) {
        EXPECT_EQ(w.playState, PlayState::playing);
        EXPECT_EQ(w.cdDevice->mode(), IMMDevice::playing);
    };
    // Only the low 16 bits pick the command. Play with 0x0001 above it still plays, and volume
    // down with the high half all ones takes the stored volume from 100 to 90. The last row puts
    // play in the high half over 4009 in the low half, so it counts as 4009 and is left alone.
    const Row rows[] = {
        {"play with 1 in the high half", 0x0001'0000ul | playCommand, true, plays},
        {"volume down with all high bits set", 0xFFFF'0000ul | volumeDownCommand, true,
         [](PlayerWindow& w) { EXPECT_EQ(w.volumeKnob->storedVolume, 90); }},
        {"4009, a display line", 4009, false, {}},
        {"4014, the volume knob", 4014, false, {}},
        {"4017", 4017, false, {}},
        {"4020, the Music scan box", 4020, false, {}},
        {"4023, the accelerator table", 4023, false, {}},
        {"4030", 4030, false, {}},
        {"4032, the slider", 4032, false, {}},
        {"4000, just below", 4000, false, {}},
        {"4035, just above", 4035, false, {}},
        {"0", 0, false, {}},
        {"0xFFFF", 0xFFFF, false, {}},
        {"play in the high half only", (static_cast<unsigned long>(playCommand) << 16) | 4009, false, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // A fresh bed for each row keeps one row's command from affecting the next.
        PlayerTestBed bed;
        PlayerWindow& window = bed.open();
        CommandRecorder recorder(window);
        const Snapshot before = snapshotOf(window, bed);

        EXPECT_EQ(giveCommand(window, row.parameter1), row.handled);
        // Runs whatever the command posted, so that it reaches the recorder before the count below
        // is checked; a count of one means nothing was posted.
        runPosted();

        // A handled row checks its own effect; an unhandled one must leave every field of the
        // snapshot as it was.
        if (row.handled) {
            row.check(window);
        } else {
            EXPECT_EQ(snapshotOf(window, bed), before);
        }
        EXPECT_EQ(recorder.commands.size(), 1u) << "nothing posted";
    }
}

TEST(PlayerCommandIds, EveryCommandOfThePlayerRunsToItsEndOnADisc)
{
    // The three dialogs are left to their own tests: they are modal.
    const unsigned long ids[] = {scanForwardCommand,
                                 scanBackwardCommand,
                                 nextEntryCommand,
                                 previousEntryCommand,
                                 playCommand,
                                 pauseCommand,
                                 stopCommand,
                                 ejectCommand,
                                 firstEntryCommand,
                                 toggleScanForwardCommand,
                                 toggleScanBackwardCommand,
                                 volumeUpCommand,
                                 volumeDownCommand,
                                 restartEntryCommand,
                                 closeCommand,
                                 forward30SecondsCommand,
                                 back30SecondsCommand};
    // On a fresh window with a disc, every command must be consumed and none may report an error.
    for (unsigned long id : ids) {
        SCOPED_TRACE(id);
        PlayerTestBed bed;
        PlayerWindow& window = bed.open();
        EXPECT_TRUE(giveCommand(window, id));
        EXPECT_TRUE(bed.reportedErrors.empty());
    }
}

TEST_F(PlayerWithoutDiscTest, AFailingCommandIsSwallowedAndKeepsTheStepsDoneBeforeIt)
{
    struct Row {
        const char* name;
        unsigned long command;
        bool scanForwardLatched; // as a click leaves it
        PlayState state;         // afterwards; the window starts in PlayState::initial
    };
    const Row rows[] = {
        {"play sets its state first", playCommand, false, PlayState::playing},
        {"scan forward sets its state before the scan fails", scanForwardCommand, true,
         PlayState::scanningForward},
        {"next entry sets its state before the skip fails", nextEntryCommand, false, PlayState::nextEntry},
        {"eject fails at its stop: no state, no eject", ejectCommand, false, PlayState::initial},
        {"restart asks the mode only", restartEntryCommand, false, PlayState::initial},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The fixture's one window serves every row, so each row resets the state to
        // PlayState::initial.
        window.playState = PlayState::initial;
        // The scan-forward latch is set as the click would have left it, and the failed command
        // must not release it.
        setLatches(window, {row.scanForwardLatched, false, false, false});

        // restartEntryCommand runs to its end: the drive is not playing.
        EXPECT_EQ(giveCommand(window, row.command), row.command == restartEntryCommand);

        // Steps a command takes before its device call fails are kept. Play leaves
        // PlayState::playing, while eject, which fails at its stop, leaves initial.
        EXPECT_EQ(window.playState, row.state);
        EXPECT_EQ(window.scanForwardButton->isLatched(), row.scanForwardLatched);
    }
    // Eject failed at its stop, so the drive never ejected.
    EXPECT_EQ(env().drive().ejectCount(), 0u);
    EXPECT_TRUE(bed.boxes.empty()) << "a failed command shows nothing";
    EXPECT_TRUE(bed.reportedErrors.empty()) << "nor does it reach the class library";
}

TEST_F(PlayerWithoutDiscTest, AFailedMoveOf30SecondsLeavesTheDeviceInTimeFormat2)
{
    // The window starts the device in the track-based format. Each pass sets milliseconds so the
    // format left after the failed move can be seen.
    ASSERT_EQ(cd().timeFormat(), IMMTime::trackMinuteSecondFrame);
    for (unsigned long command : {forward30SecondsCommand, back30SecondsCommand}) {
        SCOPED_TRACE(command);
        cd().setTimeFormat(IMMTime::milliseconds);
        EXPECT_FALSE(giveCommand(window, command));
        // A failed move leaves mmTime behind, whereas a handled one restores the caller's format.
        EXPECT_EQ(cd().timeFormat(), IMMTime::mmTime);
    }
}

// ---- Play state and latches ---------------------------------------------------------------

TEST(PlayerCommandLatches, EachCommandLeavesTheStateAndTheButtonsAsTheTableSays)
{
    // Each row gives how the device, the player state and the latches stand before the command,
    // and the state, latches, device mode and scanning flag expected after it.
    struct Row {
        const char* name;
        DeviceSetup setup;
        PlayState stateBefore;
        Latches before;
        unsigned long command;
        PlayState state;
        Latches after;
        unsigned long mode;
        bool scanning;
    };
    using S = PlayState;
    using D = DeviceSetup;
    // Device modes as the rows compare them against IMMDevice::mode().
    constexpr auto stopped = IMMDevice::stopped;
    constexpr auto playing = IMMDevice::playing;
    constexpr auto paused = IMMDevice::paused;
    const Latches none{};
    const Latches fwd{true, false, false, false};
    const Latches back{false, true, false, false};
    const Latches bothScans{true, true, false, false};
    const Latches play{false, false, true, false};
    const Latches pause{false, false, false, true};
    // A scan shows as mode stopped with isScanning true. Starting a scan releases the other scan
    // button (bothScans becomes fwd), and leaving one plays with no scan latched. A play while
    // paused keeps pause latched. Stop and first entry during a backward scan release play and the
    // forward scan but keep the backward button.
    const Row rows[] = {
        {"4001 starting a scan", D::stopped, S::initial, bothScans, scanForwardCommand, S::scanningForward,
         fwd, stopped, true},
        {"4001 leaving a scan", D::scanningForward, S::scanningForward, none, scanForwardCommand, S::playing,
         none, playing, false},
        {"4002 starting a scan", D::stopped, S::initial, bothScans, scanBackwardCommand, S::scanningBackward,
         back, stopped, true},
        {"4002 leaving a scan", D::scanningBackward, S::scanningBackward, none, scanBackwardCommand,
         S::playing, none, playing, false},
        // A move that plays on is done once the device plays: the player plays.
        {"4003 while playing", D::playing, S::playing, play, nextEntryCommand, S::playing, play, playing,
         false},
        {"4003 while stopped keeps the state asked", D::stopped, S::stopped, none, nextEntryCommand,
         S::nextEntry, none, stopped, false},
        {"4004 while playing", D::playing, S::playing, play, previousEntryCommand, S::playing, play, playing,
         false},
        {"4004 while paused stops and keeps the state asked", D::paused, S::playing, pause,
         previousEntryCommand, S::previousEntry, pause, stopped, false},
        {"4005 while playing latches play", D::playing, S::jump, pause, playCommand, S::playing, play,
         playing, false},
        {"4005 while stopped releases the scans only", D::stopped, S::stopped, bothScans, playCommand,
         S::playing, none, playing, false},
        {"4005 while paused leaves pause to the play latch", D::paused, S::playing, pause, playCommand,
         S::playing, pause, playing, false},
        {"4005 during a scan", D::scanningForward, S::scanningForward, fwd, playCommand, S::playing, none,
         playing, false},
        {"4006 while paused resumes", D::paused, S::nextEntry, pause, pauseCommand, S::nextEntry, play,
         playing, false},
        {"4006 while playing pauses", D::playing, S::playing, play, pauseCommand, S::playing, pause, paused,
         false},
        {"4006 while stopped releases four",
         D::stopped,
         S::nextEntry,
         {true, true, true, false},
         pauseCommand,
         S::nextEntry,
         none,
         stopped,
         false},
        {"4006 during a scan stops it", D::scanningBackward, S::scanningBackward, back, pauseCommand,
         S::scanningBackward, none, stopped, false},
        {"4007 during a backward scan keeps its button",
         D::scanningBackward,
         S::scanningBackward,
         {true, true, true, false},
         stopCommand,
         S::stopped,
         back,
         stopped,
         false},
        {"4021 during a backward scan keeps its button",
         D::scanningBackward,
         S::scanningBackward,
         {true, true, true, false},
         firstEntryCommand,
         S::stopped,
         back,
         stopped,
         false},
        {"4021 while paused", D::paused, S::playing, pause, firstEntryCommand, S::stopped, none, stopped,
         false},
        {"4024 on a released button scans", D::stopped, S::initial, none, toggleScanForwardCommand,
         S::scanningForward, fwd, stopped, true},
        {"4024 on a latched button plays", D::scanningForward, S::scanningForward, fwd,
         toggleScanForwardCommand, S::playing, none, playing, false},
        {"4025 on a released button scans", D::stopped, S::initial, fwd, toggleScanBackwardCommand,
         S::scanningBackward, back, stopped, true},
        {"4025 on a latched button plays", D::scanningBackward, S::scanningBackward, back,
         toggleScanBackwardCommand, S::playing, none, playing, false},
        {"4028 while playing", D::playing, S::nextEntry, play, restartEntryCommand, S::playing, play, playing,
         false},
        {"4028 while paused does nothing", D::paused, S::previousEntry, pause, restartEntryCommand,
         S::previousEntry, pause, paused, false},
        {"4028 while stopped does nothing", D::stopped, S::nextEntry, none, restartEntryCommand, S::nextEntry,
         none, stopped, false},
        {"volume up", D::playing, S::nextEntry, play, volumeUpCommand, S::nextEntry, play, playing, false},
    };
    // Each row gets a fresh bed and window.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        PlayerTestBed bed;
        PlayerWindow& window = bed.open();
        // The device is prepared before the state and the latches are written, so the row's values
        // overwrite whatever the preparation did to them.
        prepareDevice(window, bed.env, row.setup);
        window.playState = row.stateBefore;
        setLatches(window, row.before);

        // Every command in the table is consumed.
        EXPECT_TRUE(giveCommand(window, row.command));

        EXPECT_EQ(window.playState, row.state);
        EXPECT_EQ(latchesOf(window), row.after);
        EXPECT_EQ(window.cdDevice->mode(), row.mode);
        EXPECT_EQ(window.cdDevice->isScanning(), row.scanning);
    }
}

TEST_F(PlayerCommandTest, LeavingABackwardScanAtTheEndOfThePlayOrderTakesTheClickBack)
{
    // The latch that a first click leaves on the button.
    window.scanBackwardButton->latch();
    ASSERT_TRUE(giveCommand(window, scanBackwardCommand));
    // Half a second of scanning before the end-of-order tick.
    env().advance(500);
    // A position tick at the end of the play order, as the observer hands it on.
    window.programTable->setPosition(window.programTable->endOfProgram());

    window.scanBackwardButton->unlatch(); // the click
    // With the stored position at the end of the play order, this click is taken back. The button
    // is latched again, the scan goes on and the stored position drops to zero.
    EXPECT_TRUE(giveCommand(window, scanBackwardCommand));

    EXPECT_TRUE(window.scanBackwardButton->isLatched());
    EXPECT_EQ(window.playState, PlayState::scanningBackward);
    EXPECT_TRUE(cd().isScanning());
    EXPECT_EQ(window.programTable->lastPosition, IMMTime::zero());

    // The stored position is 0 now: the next click leaves the scan.
    window.scanBackwardButton->unlatch();
    EXPECT_TRUE(giveCommand(window, scanBackwardCommand));
    EXPECT_FALSE(window.scanBackwardButton->isLatched());
    EXPECT_EQ(window.playState, PlayState::playing);
    EXPECT_EQ(cd().mode(), IMMDevice::playing);
}

TEST_F(PlayerCommandTest, AStopDuringABackwardScanGoesToEntryOneAndTheNextClickPlays)
{
    // Both stops run in turn on one window, and the stop at the end of each pass resets the device
    // for the next.
    for (unsigned long stop : {stopCommand, firstEntryCommand}) {
        SCOPED_TRACE(stop);
        clickWith(*window.scanBackwardButton.get(), Qt::LeftButton);
        ASSERT_TRUE(cd().isScanning());
        // Scans for a second and a half before the stop.
        env().advance(1500);

        EXPECT_TRUE(giveCommand(window, stop));
        EXPECT_FALSE(cd().isScanning());
        // kTrack1Start is 6000 units: the two-second lead-in at 3000 units a second.
        EXPECT_EQ(discPosition(window), kTrack1Start);
        EXPECT_TRUE(window.scanBackwardButton->isLatched());

        // The click releases the button, and a released button plays.
        clickWith(*window.scanBackwardButton.get(), Qt::LeftButton);
        EXPECT_EQ(window.playState, PlayState::playing);
        env().advance(500);
        ASSERT_TRUE(heardNow());
        EXPECT_EQ(heardNow()->track, 1u);
        // Play starts at the beginning of entry 1, so after half a second it is heard at 0.5 s.
        EXPECT_NEAR(heardNow()->seconds(), 0.5, 0.05);
        // Stops so the next pass starts from a stopped device.
        giveCommand(window, stopCommand);
    }
}

TEST_F(PlayerCommandTest, LeavingAForwardScanPlaysFromWhereTheScanGot)
{
    // Three ways to start and leave the scan. The last one starts with a click and leaves with
    // play.
    const auto click = [&] { clickWith(*window.scanForwardButton.get(), Qt::LeftButton); };
    const auto ctrlUp = [&] { typeKey(window, Qt::Key_Up, Qt::ControlModifier, QString()); };
    const auto play = [&] { giveCommand(window, playCommand); };
    struct Row {
        const char* name;
        std::function<void()> start;
        std::function<void()> leave;
    };
    const Row rows[] = {
        {"two clicks on the scan-forward button", click, click},
        {"Ctrl+Up twice", ctrlUp, ctrlUp},
        {"a click, then play", click, play},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Each row starts from a stopped device with the backward scan latched, to see the forward
        // start release it.
        giveCommand(window, stopCommand);
        window.scanBackwardButton->latch();

        row.start();
        EXPECT_EQ(window.playState, PlayState::scanningForward);
        EXPECT_TRUE(window.scanForwardButton->isLatched());
        EXPECT_FALSE(window.scanBackwardButton->isLatched());
        // Ten steps of one second each, two seconds into track 2 (track 1 lasts 8 s).
        env().advance(1000);

        // Leaving the scan plays on from where the scan reached.
        row.leave();
        EXPECT_EQ(window.playState, PlayState::playing);
        EXPECT_FALSE(window.scanForwardButton->isLatched());
        EXPECT_FALSE(window.scanBackwardButton->isLatched());
        env().advance(200);
        ASSERT_TRUE(heardNow());
        EXPECT_EQ(heardNow()->track, 2u);
        // Two seconds into track 2 plus 0.2 s of play gives 2.2 s.
        EXPECT_NEAR(heardNow()->seconds(), 2.2, 0.05);
    }
}

TEST_F(PlayerCommandTest, PauseTwiceWhilePlayingPausesThenResumesWhereItWas)
{
    giveCommand(window, playCommand);
    env().advance(2000);

    giveCommand(window, pauseCommand);
    EXPECT_EQ(cd().mode(), IMMDevice::paused);
    // Three seconds of pause are not heard. Two seconds of play before the pause and half a second
    // after it give 2.5 s into track 1.
    env().advance(3000);
    giveCommand(window, pauseCommand);
    EXPECT_EQ(cd().mode(), IMMDevice::playing);
    env().advance(500);

    ASSERT_TRUE(heardNow());
    EXPECT_EQ(heardNow()->track, 1u);
    EXPECT_NEAR(heardNow()->seconds(), 2.5, 0.05);
}

TEST_F(PlayerCommandTest, NextAndPreviousEntryMoveThePlayingDeviceRoundThePlayOrder)
{
    struct Row {
        unsigned long command;
        unsigned track;
    };
    // From entry 1: forward to 2, back to 1, back again wraps to 3, forward wraps to 1.
    const Row rows[] = {
        {nextEntryCommand, 2}, {previousEntryCommand, 1}, {previousEntryCommand, 3}, {nextEntryCommand, 1}};
    // Plays for a second so that the moves start from a playing device.
    giveCommand(window, playCommand);
    env().advance(1000);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.command);
        EXPECT_TRUE(giveCommand(window, row.command));
        env().advance(300);
        ASSERT_TRUE(heardNow());
        EXPECT_EQ(heardNow()->track, row.track);
        // Each move starts its entry from the beginning, so 0.3 s after it the entry is heard at
        // 0.3 s.
        EXPECT_NEAR(heardNow()->seconds(), 0.3, 0.05);
    }
}

TEST_F(PlayerCommandTest, StopEndsMusicScanAndUnlocksTheDoorWhereGoingToEntryOneDoesNot)
{
    struct Row {
        unsigned long command;
        bool boxSelected;
        std::int32_t scanPassEnded;
        bool doorLocked;
    };
    // Stop clears the Music scan box, sets scanPassEnded to 1 and unlocks the door. First entry
    // leaves all three as they were.
    const Row rows[] = {{stopCommand, false, 1, false}, {firstEntryCommand, true, 0, true}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.command);
        giveCommand(window, playCommand);
        env().advance(3000);
        // The box is set directly, so nothing is posted for it and the recorder sees only the
        // row's command.
        window.musicScanBox->select();
        // Zero, so a stop that sets it to 1 can be seen.
        window.scanPassEnded = 0;
        recorder.commands.clear();

        EXPECT_TRUE(giveCommand(window, row.command));
        runPosted();

        EXPECT_EQ(window.musicScanBox->isSelected(), row.boxSelected);
        EXPECT_EQ(window.scanPassEnded, row.scanPassEnded);
        EXPECT_EQ(env().drive().isDoorLocked(), row.doorLocked);
        // Where the drive ends up is the observer's business once Music scan is on.
        EXPECT_EQ(window.currentEntry, 1);
        EXPECT_EQ(recorder.commands, Commands{row.command}) << "deselecting the box posts nothing";
        // Clears the box for the next row.
        window.musicScanBox->deselect();
    }
}

TEST_F(PlayerCommandTest, EjectStopsAndOpensTheLockedDoorAndDisablesThePlayer)
{
    giveCommand(window, playCommand);
    env().advance(1000);
    ASSERT_TRUE(env().drive().isDoorLocked());
    // Latched as a click leaves it; the eject must not release it.
    window.ejectButton->latch();

    EXPECT_TRUE(giveCommand(window, ejectCommand));

    EXPECT_EQ(env().drive().ejectCount(), 1u);
    EXPECT_FALSE(env().drive().isDiscPresent());
    EXPECT_EQ(window.playState, PlayState::stopped);
    EXPECT_FALSE(window.playButton->isEnabled());
    EXPECT_FALSE(window.trackSlider->isEnabled());
    EXPECT_TRUE(window.ejectButton->isLatched()) << "released only when a disc comes back";
}

TEST_F(PlayerCommandTest, TheDoorIsLockedByPlayScansAndMusicScan)
{
    struct Row {
        const char* name;
        std::function<void()> act;
    };
    const Row rows[] = {
        {"4005", [&] { giveCommand(window, playCommand); }},
        {"4001", [&] { giveCommand(window, scanForwardCommand); }},
        {"4002", [&] { giveCommand(window, scanBackwardCommand); }},
        {"Music scan", [&] { static_cast<QAbstractButton*>(window.musicScanBox->widget())->click(); }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The door is unlocked first, so a lock seen afterwards is the action's doing.
        cd().unlockDoor();
        row.act();
        EXPECT_TRUE(env().drive().isDoorLocked());
    }
}

// ---- Forward and back 30 seconds ---------------------------------------------------------

TEST_F(PlayerLongDiscTest, ThirtySecondsFromAStoppedDeviceSeekOrPostTheirCommand)
{
    // Entry 1 ends at 6000 + 60 × 3000 = 186000 units, and the rows below are worked against that
    // end.
    ASSERT_EQ(window.observer->entryEnd, IMMTime(kLongTrack1End));
    struct Row {
        const char* name;
        unsigned long command;
        std::uint32_t at;                       // stopped there, time format 2
        std::optional<std::uint32_t> playsFrom; // a seek, then the device plays from there
        Commands posted;
    };
    // Forward adds 90000 units: from 36000 the device plays from 126000, and from 40 units short
    // of the end (one frame at 75 a second) it lands 40 short. Reaching the end exactly gives no
    // seek: the device plays on from where it stood, and next entry is posted. Back works the same
    // way at the start. Landing exactly on the start gives no seek and a posted restart, and 87000
    // is below 90000, so the device is likewise left where it stood.
    const Row rows[] = {
        {"forward well inside the entry",
         forward30SecondsCommand,
         kTrack1Start + 30000,
         kTrack1Start + 120000,
         {}},
        {"forward to one frame before the end",
         forward30SecondsCommand,
         kLongTrack1End - kThirtySeconds - 40,
         kLongTrack1End - 40,
         {}},
        {"forward to the end exactly", forward30SecondsCommand, kLongTrack1End - kThirtySeconds,
         kLongTrack1End - kThirtySeconds, Commands{nextEntryCommand}},
        {"back well inside the entry", back30SecondsCommand, kTrack1Start + 150000, kTrack1Start + 60000, {}},
        {"back to one frame after the start",
         back30SecondsCommand,
         kTrack1Start + kThirtySeconds + 40,
         kTrack1Start + 40,
         {}},
        {"back to the start exactly", back30SecondsCommand, kTrack1Start + kThirtySeconds, std::nullopt,
         Commands{restartEntryCommand}},
        {"back from below 90000 on the disc", back30SecondsCommand, kThirtySeconds - 3000, std::nullopt,
         Commands{restartEntryCommand}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Each row starts stopped at its own position, with the format set to milliseconds to
        // check that a handled move puts it back.
        giveCommand(window, stopCommand);
        placeAt(window, row.at);
        cd().setTimeFormat(IMMTime::milliseconds);
        recorder.commands.clear();

        EXPECT_TRUE(giveCommand(window, row.command));

        EXPECT_EQ(cd().timeFormat(), IMMTime::milliseconds) << "the format is set back";
        if (row.playsFrom) {
            EXPECT_EQ(cd().mode(), IMMDevice::playing);
            EXPECT_EQ(discPosition(window), *row.playsFrom);
        } else {
            EXPECT_EQ(cd().mode(), IMMDevice::stopped);
            EXPECT_EQ(discPosition(window), row.at) << "no subtraction, no seek";
        }
        // Posted, so not run yet.
        EXPECT_EQ(recorder.commands, Commands{row.command});
        runPosted();
        // Once the posted commands have run, the recorder holds the row's command followed by
        // those it posted.
        Commands all{row.command};
        all.insert(all.end(), row.posted.begin(), row.posted.end());
        EXPECT_EQ(recorder.commands, all);
    }
}

TEST_F(PlayerLongDiscTest, ForwardThirtySecondsIsHeardThirtySecondsOnInEveryState)
{
    for (DeviceSetup setup : {DeviceSetup::playing, DeviceSetup::paused, DeviceSetup::stopped}) {
        SCOPED_TRACE(static_cast<int>(setup));
        giveCommand(window, stopCommand);
        prepareDevice(window, env(), setup);
        // Playing and paused have already played one second; a stopped device stands at the start
        // of entry 1.
        const double before = setup == DeviceSetup::stopped ? 0.0 : 1.0;

        EXPECT_TRUE(giveCommand(window, forward30SecondsCommand));
        env().advance(500);

        EXPECT_EQ(cd().mode(), IMMDevice::playing);
        ASSERT_TRUE(heardNow());
        EXPECT_EQ(heardNow()->track, 1u);
        // Every state ends up playing 30 s further on: 31.5 s after play or pause, 30.5 s from a
        // stop.
        EXPECT_NEAR(heardNow()->seconds(), before + 30.5, 0.05);
    }
}

TEST_F(PlayerLongDiscTest, BackThirtySecondsWhilePlayingIsHeardThirtySecondsBack)
{
    giveCommand(window, playCommand);
    // 50 s of play, back 30 s, then half a second more gives 20.5 s.
    env().advance(50000);

    EXPECT_TRUE(giveCommand(window, back30SecondsCommand));
    env().advance(500);

    ASSERT_TRUE(heardNow());
    EXPECT_EQ(heardNow()->track, 1u);
    EXPECT_NEAR(heardNow()->seconds(), 20.5, 0.05);
}

TEST_F(PlayerLongDiscTest, ForwardWithLessThan30SecondsLeftPlaysOnThenTheNextEntry)
{
    giveCommand(window, playCommand);
    // 40 s into a 60-s entry, 30 s more would pass its end.
    env().advance(40000);

    EXPECT_TRUE(giveCommand(window, forward30SecondsCommand));
    EXPECT_EQ(cd().mode(), IMMDevice::playing) << "played on from where it stopped";
    env().advance(200);
    ASSERT_TRUE(heardNow());
    EXPECT_EQ(heardNow()->track, 1u);
    // The device has played on from 40 s and is heard at 40.2 s after 0.2 s.
    EXPECT_NEAR(heardNow()->seconds(), 40.2, 0.05);

    // The posted next entry runs now, so half a second later track 2 is heard at 0.5 s.
    runPosted();
    env().advance(500);
    ASSERT_TRUE(heardNow());
    EXPECT_EQ(heardNow()->track, 2u);
    EXPECT_NEAR(heardNow()->seconds(), 0.5, 0.05);
}

TEST_F(PlayerLongDiscTest, BackWithinTheFirst30SecondsRestartsTheEntryOnlyWhilePlaying)
{
    for (DeviceSetup setup : {DeviceSetup::playing, DeviceSetup::paused}) {
        SCOPED_TRACE(static_cast<int>(setup));
        giveCommand(window, stopCommand);
        prepareDevice(window, env(), setup);
        // Set to something other than playing, to see whether the restart sets it.
        window.playState = PlayState::nextEntry;
        const std::uint32_t before = discPosition(window);
        ASSERT_GT(before, kTrack1Start);
        recorder.commands.clear();

        EXPECT_TRUE(giveCommand(window, back30SecondsCommand));
        runPosted();

        // Back posts a restart. The restart takes a playing device to the start of entry 1 and
        // does nothing to a paused one.
        EXPECT_EQ(recorder.commands, (Commands{back30SecondsCommand, restartEntryCommand}));
        if (setup == DeviceSetup::playing) {
            EXPECT_EQ(window.playState, PlayState::playing);
            EXPECT_EQ(cd().mode(), IMMDevice::playing);
            EXPECT_EQ(discPosition(window), kTrack1Start);
        } else {
            EXPECT_EQ(window.playState, PlayState::nextEntry);
            EXPECT_EQ(cd().mode(), IMMDevice::paused);
            EXPECT_EQ(discPosition(window), before);
        }
    }
}

TEST_F(PlayerLongDiscTest, ThirtySecondMovesWorkOnTheEntryTheObserverFollows)
{
    struct Row {
        const char* name;
        unsigned long command;
        std::uint32_t msIntoTrack2;
        unsigned track; // heard half a second later
        double seconds;
    };
    // Back from 10 s is within the first 30 s, so the entry restarts. Back from 40 s lands at 10
    // s. Forward from 10 s lands at 40 s, inside the 45-s entry. From 20 s, forward would reach 50
    // s and pass the end, so the next entry plays once the posted command has run.
    const Row rows[] = {
        {"back, 10 s into the entry: restarts it", back30SecondsCommand, 10000, 2, 0.5},
        {"back, 40 s into the entry", back30SecondsCommand, 40000, 2, 10.5},
        {"forward, 10 s into the entry", forward30SecondsCommand, 10000, 2, 40.5},
        {"forward, 20 s into the entry of 45 s: the next entry", forward30SecondsCommand, 20000, 3, 0.5},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Stop, play and next entry put the device at the start of track 2, which lasts 45 s.
        giveCommand(window, stopCommand);
        giveCommand(window, playCommand);
        giveCommand(window, nextEntryCommand);
        ASSERT_EQ(window.currentTrack, 2u);
        env().advance(row.msIntoTrack2);

        EXPECT_TRUE(giveCommand(window, row.command));
        // Runs the posted restart or next entry before listening.
        runPosted();
        env().advance(500);

        ASSERT_TRUE(heardNow());
        EXPECT_EQ(heardNow()->track, row.track);
        EXPECT_NEAR(heardNow()->seconds(), row.seconds, 0.05);
    }
}

TEST_F(PlayerLongDiscTest, CommandsJustAfterAnEntryBeganByItselfWorkOnTheEntryTheyFind)
{
    // Entry 1 has played out and entry 2 is heard for a tenth of a second,
    // but the end of entry 1 has not reached the player yet. What each
    // command plays agrees with where the display ends up.
    struct Row {
        const char* name;
        unsigned long command;
        unsigned track; // heard half a second after the posted commands ran
        double seconds;
    };
    // Back 30 s counts from 60.1 s in entry 1, so after half a second entry 1 is heard at 30.6 s.
    // Rows that play on in entry 2 are heard at 0.1 + 0.5 = 0.6 s, and rows that start an entry
    // afresh are heard at 0.5 s.
    const Row rows[] = {
        {"forward 30 s: plays on from there, then the next entry", forward30SecondsCommand, 3, 0.5},
        {"back 30 s: into entry 1", back30SecondsCommand, 1, 30.6},
        {"scan forward left: plays on in entry 2", scanForwardCommand, 2, 0.6},
        {"scan backward left: plays on in entry 2", scanBackwardCommand, 2, 0.6},
        {"play: plays on in entry 2", playCommand, 2, 0.6},
        // The moves count from the entry heard, as the user does.
        {"next entry: the one after entry 2", nextEntryCommand, 3, 0.5},
        {"previous entry: entry 1, not the last", previousEntryCommand, 1, 0.5},
        {"restart: entry 2 from its start", restartEntryCommand, 2, 0.5},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        giveCommand(window, stopCommand);
        giveCommand(window, playCommand);
        runPosted();
        // Holds posted events, so the end of entry 1 is not delivered to the player.
        env().clock().holdPosted(true);
        // 60.1 s: entry 1 lasts 60 s, so entry 2 has been heard for 0.1 s.
        env().advance(60100);
        ASSERT_EQ(window.currentTrack, 1u);
        ASSERT_TRUE(heardNow());
        ASSERT_EQ(heardNow()->track, 2u);

        EXPECT_TRUE(giveCommand(window, row.command));
        runPosted();
        // The held events are released and then run, so the late end of entry 1 reaches the player
        // after the command.
        env().clock().holdPosted(false);
        env().advance(500);
        runPosted();

        EXPECT_EQ(cd().mode(), IMMDevice::playing);
        ASSERT_TRUE(heardNow());
        EXPECT_EQ(heardNow()->track, row.track);
        EXPECT_NEAR(heardNow()->seconds(), row.seconds, 0.05);
        EXPECT_EQ(window.currentTrack, row.track) << "the display follows";
        EXPECT_EQ(window.currentEntry, static_cast<std::int32_t>(row.track));
    }
}

// ---- The end of the play order ------------------------------------------------------------

TEST_F(PlayerCommandTest, TheLastEntryEndsThePlayOrderHoweverItWasReached)
{
    // Entries of 8, 6 and 10 s. Whichever way entry 3 was reached, its end
    // stops the player on entry 1, or with continuous play plays entry 1.
    struct Way {
        const char* name;
        std::uint32_t playMs; // before the command
        std::optional<unsigned long> command;
    };
    // Entry 3 starts after 8 + 6 = 14 s of play, so 14.5 s is 0.5 s into it. 9 s is 1 s into entry
    // 2, and 15 s is 1 s into entry 3. Previous entry from entry 1 wraps round to entry 3.
    const Way ways[] = {
        {"played on into it", 14500, std::nullopt},
        {"next entry from entry 2", 9000, nextEntryCommand},
        {"forward 30 s in entry 2", 9000, forward30SecondsCommand},
        {"restart in it", 15000, restartEntryCommand},
        {"previous entry from entry 1", 1000, previousEntryCommand},
    };
    for (const bool continuous : {false, true}) {
        for (const Way& way : ways) {
            SCOPED_TRACE(std::string(way.name) + (continuous ? ", continuous play" : ""));
            giveCommand(window, stopCommand);
            // Set straight on the window; the check box is not involved.
            window.continuousPlay = continuous ? 1 : 0;
            giveCommand(window, playCommand);
            env().advance(way.playMs);
            if (way.command)
                giveCommand(window, *way.command);
            // Runs what the way posted, such as the next entry after forward 30 s from 1 s into
            // the 6-s entry 2.
            runPosted();
            ASSERT_EQ(window.currentEntry, 3);
            ASSERT_EQ(cd().mode(), IMMDevice::playing);

            // Enough to pass the end of the 10-s entry 3 from each of the ways above.
            env().advance(10500);
            // Runs what the end of the play order posted.
            runPosted();
            env().advance(500);

            EXPECT_EQ(window.currentEntry, 1);
            EXPECT_EQ(window.playButton->isLatched(), continuous);
            if (continuous) {
                EXPECT_EQ(cd().mode(), IMMDevice::playing);
                ASSERT_TRUE(heardNow());
                EXPECT_EQ(heardNow()->track, 1u);
                EXPECT_NEAR(heardNow()->seconds(), 0.5, 0.05);
            } else {
                EXPECT_EQ(cd().mode(), IMMDevice::stopped);
                EXPECT_EQ(window.trackInfoLine.text(), " Number of tracks: 3") << "the disc is shown";
                EXPECT_EQ(discPosition(window), kTrack1Start);
            }
        }
    }
}

TEST_F(PlayerCommandTest, NoKeyAroundTheEndOfThePlayOrderLeavesThePlayerSilentAndLatched)
{
    // Continuous play. Entry 3 has just been heard to its end; each key comes
    // before the end has been reported, or after the report but before the
    // stop and play it brings have run. Whatever the key does, the player
    // then either plays what it shows or shows that it does not play.
    struct Row {
        const char* name;
        unsigned long command;
    };
    const Row rows[] = {
        {"back 30 s", back30SecondsCommand},
        {"forward 30 s", forward30SecondsCommand},
        {"restart", restartEntryCommand},
        {"next entry", nextEntryCommand},
        {"previous entry", previousEntryCommand},
        {"pause", pauseCommand},
        {"play", playCommand},
        {"stop", stopCommand},
    };
    for (const bool reported : {false, true}) {
        for (const Row& row : rows) {
            SCOPED_TRACE(std::string(row.name) + (reported ? ", end reported" : ", end not reported yet"));
            giveCommand(window, stopCommand);
            window.continuousPlay = 1;
            giveCommand(window, playCommand);
            // 23.9 s of play is 0.1 s short of the end of entry 3, which comes at 8 + 6 + 10 = 24
            // s.
            env().advance(23900);
            // With the hold during the last 150 ms the end is not yet reported. Without it, the
            // end is reported but what it posts waits for runPosted.
            env().clock().holdPosted(!reported);
            env().advance(150); // 24 s: the end of entry 3 has been heard
            ASSERT_FALSE(heardNow());

            giveCommand(window, row.command);
            env().clock().holdPosted(false);
            // Long enough for an entry played again to end as well.
            for (int round = 0; round < 26; ++round) {
                runPosted();
                env().advance(500);
            }

            // Either outcome passes if it is consistent: a latched Play must play the entry shown,
            // and an unlatched one must leave the device not playing.
            if (window.playButton->isLatched()) {
                EXPECT_EQ(cd().mode(), IMMDevice::playing);
                ASSERT_TRUE(heardNow()) << "silent with Play latched";
                EXPECT_EQ(heardNow()->track, window.currentTrack) << "plays what it shows";
                EXPECT_EQ(heardNow()->track, static_cast<unsigned>(window.currentEntry));
            } else {
                EXPECT_NE(cd().mode(), IMMDevice::playing);
            }
        }
    }
}

// ---- Track slider --------------------------------------------------------------------------

TEST(PlayerSliderJump, ReleasingTheArmOnAnotherEntryGoesThereInEveryState)
{
    struct Row {
        const char* name;
        DeviceSetup setup;
        Commands sent;
        unsigned long mode;
    };
    const Row rows[] = {
        {"playing", DeviceSetup::playing, {}, IMMDevice::playing},
        {"paused: resumed first", DeviceSetup::paused, {pauseCommand}, IMMDevice::playing},
        {"stopped: stays stopped", DeviceSetup::stopped, {pauseCommand}, IMMDevice::stopped},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        PlayerTestBed bed;
        PlayerWindow& window = bed.open();
        prepareDevice(window, bed.env, row.setup);
        // Both scans are latched along with play or pause to match the device, to see which
        // latches the jump keeps.
        setLatches(window, {true, true, row.setup == DeviceSetup::playing, row.setup == DeviceSetup::paused});
        const Latches before = latchesOf(window);
        CommandRecorder recorder(window);

        // The arm comes to rest at tick 2 as after the user's drag.
        window.trackSlider->moveArmToTick(2);

        EXPECT_EQ(recorder.commands, row.sent);
        EXPECT_EQ(window.currentEntry, 3);
        EXPECT_EQ(window.playState, row.mode == IMMDevice::playing ? PlayState::playing : PlayState::jump);
        EXPECT_EQ(window.cdDevice->mode(), row.mode);
        // Tick 2 is entry 3, which starts after 8 + 6 s: 6000 + 14 × 3000 = 48000 units.
        EXPECT_EQ(discPosition(window), kTrack1Start + (8 + 6) * 3000) << "at the start of track 3";
        // A jump from a stop leaves every latch released; a jump while playing leaves the latches
        // as they were.
        if (row.setup == DeviceSetup::stopped) {
            EXPECT_EQ(latchesOf(window), Latches{});
        } else if (row.setup == DeviceSetup::playing) {
            EXPECT_EQ(latchesOf(window), before);
        }
        if (row.mode == IMMDevice::playing) {
            bed.env.advance(400);
            const auto heard = bed.env.heardAt(bed.env.nowMs() - 1);
            ASSERT_TRUE(heard);
            EXPECT_EQ(heard->track, 3u);
            EXPECT_NEAR(heard->seconds(), 0.4, 0.05);
        }
    }
}

TEST_F(PlayerCommandTest, ReleasingTheArmOnTheCurrentEntryDoesNothing)
{
    giveCommand(window, playCommand);
    env().advance(2000);
    window.playState = PlayState::nextEntry;
    ASSERT_EQ(window.currentEntry, 1);
    // Tick offset 0 is entry 1, the current entry.
    ASSERT_EQ(window.trackSlider->armTickOffset(), 0u);
    recorder.commands.clear();

    // The slider's edit event is consumed, but with the arm on the current entry it posts nothing
    // and leaves the state alone.
    EXPECT_TRUE(window.trackSlider->sendEvent(IEventType::edit, trackSliderId));

    EXPECT_TRUE(recorder.commands.empty());
    EXPECT_EQ(window.playState, PlayState::nextEntry);
    env().advance(500);
    ASSERT_TRUE(heardNow());
    EXPECT_NEAR(heardNow()->seconds(), 2.5, 0.05) << "the play went on undisturbed";
}

// ---- Check boxes ---------------------------------------------------------------------------

TEST_F(PlayerCommandTest, MusicScanPostsAStartAtEntryOneWhenSelectedAndAStopWhenCleared)
{
    auto* box = static_cast<QAbstractButton*>(window.musicScanBox->widget());
    giveCommand(window, playCommand);
    env().advance(3000);
    // The door is unlocked and scanPassEnded set to 1 beforehand, so the lock and the reset the
    // click brings can be seen.
    cd().unlockDoor();
    window.scanPassEnded = 1;
    recorder.commands.clear();

    box->click();
    EXPECT_TRUE(recorder.commands.empty()) << "posted, not sent";
    EXPECT_EQ(window.scanPassEnded, 0);
    EXPECT_TRUE(env().drive().isDoorLocked());
    runPosted();
    EXPECT_EQ(recorder.commands, Commands{firstEntryCommand});
    // The posted first entry stops the device and goes to entry 1.
    EXPECT_EQ(window.playState, PlayState::stopped);
    EXPECT_EQ(window.currentEntry, 1);

    recorder.commands.clear();
    box->click();
    EXPECT_TRUE(recorder.commands.empty());
    runPosted();
    // Clearing the box posts a stop, which sets scanPassEnded back to 1 and unlocks the door.
    EXPECT_EQ(recorder.commands, Commands{stopCommand});
    EXPECT_EQ(window.scanPassEnded, 1);
    EXPECT_FALSE(env().drive().isDoorLocked());
}

TEST_F(PlayerCommandTest, ContinuousPlayFollowsTheBox)
{
    auto* box = static_cast<QAbstractButton*>(window.continuousPlayBox->widget());
    window.continuousPlay = 7; // as a settings file may hold it
    // Each click flips the box, and continuousPlay follows it as 1 or 0 whatever value it held
    // before, 7 included.
    for (std::int32_t expected : {1, 0, 1}) {
        box->click();
        EXPECT_EQ(window.continuousPlay, expected);
        EXPECT_EQ(window.continuousPlayBox->isSelected(), expected == 1);
    }
    runPosted();
    // The box changes the setting only; nothing is posted.
    EXPECT_TRUE(recorder.commands.empty());
}

TEST_F(PlayerCommandTest, SelectionsOfOtherWindowsAreNotTheHandlersBusiness)
{
    // The select handler is put on the titles button only for this check and taken off afterwards.
    window.handlers->selectHandler().handleEventsFor(window.titlesButton.get());
    EXPECT_FALSE(window.titlesButton->sendEvent(IEventType::select, titlesCommand));
    window.handlers->selectHandler().stopHandlingEventsFor(window.titlesButton.get());
}

// ---- Close ---------------------------------------------------------------------------------

TEST(PlayerClose, EveryWayOfClosingSendsOneCloseAndTheFrameCloses)
{
    struct Row {
        const char* name;
        std::function<void(PlayerWindow&)> close;
    };
    const Row rows[] = {
        {"system menu",
         [](PlayerWindow& w) { w.sendEvent(IEventType::systemCommand, ISystemCommand::close); }},
        {"window system (Alt+F4)", [](PlayerWindow& w) { w.widget()->close(); }},
        {"close button", [](PlayerWindow& w) { clickWith(*w.closeButton.get(), Qt::LeftButton); }},
        {"command 4029", [](PlayerWindow& w) { giveCommand(w, closeCommand); }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        PlayerTestBed bed;
        PlayerWindow& window = bed.open();
        CommandRecorder recorder(window);
        // The settings file must not exist beforehand, so its presence afterwards shows that the
        // close saved the settings.
        const auto settingsFile = bed.directory() / "VORML.INI";
        ASSERT_FALSE(std::filesystem::exists(settingsFile));

        row.close(window);
        // Command 4029 only posts the close, so posted events must run before the count.
        runPosted();

        // Whatever the way in, exactly one system Close reaches the frame.
        EXPECT_EQ(recorder.closes, 1u);
        EXPECT_TRUE(std::filesystem::exists(settingsFile)) << "Close saves the settings";
        EXPECT_FALSE(window.isValid()) << "the handler let the frame close";
        EXPECT_TRUE(bed.reportedErrors.empty());
    }
}

TEST_F(PlayerCommandTest, TheCloseCommandOnlyPostsTheSystemCommand)
{
    EXPECT_TRUE(giveCommand(window, closeCommand));
    // Nothing has closed yet; the close is only posted.
    EXPECT_EQ(recorder.closes, 0u);
    EXPECT_TRUE(window.isValid());
    runPosted();
    EXPECT_EQ(recorder.closes, 1u);
}

TEST_F(PlayerCommandTest, OtherSystemCommandsAreNotConsumedAndLeaveTheWindowOpen)
{
    constexpr unsigned long kMinimize = 0x8002;
    // A system command other than Close is not consumed.
    EXPECT_FALSE(window.sendEvent(IEventType::systemCommand, kMinimize));
    EXPECT_TRUE(window.isValid());
}

// ---- Real keys and buttons -----------------------------------------------------------------

TEST(PlayerKeys, TheAcceleratorKeysDriveThePlayer)
{
    struct Row {
        const char* name;
        bool playingBefore;
        int key;
        Qt::KeyboardModifiers modifiers;
        const char* text;
        unsigned long command;
        unsigned long mode;
        unsigned heardTrack; // 0: nothing to hear
    };
    // Page Up from one second into the 8-s track 1 would pass its end, so the player plays on and
    // the posted next entry brings track 2. Ctrl+Left from entry 1 wraps round to entry 3.
    const Row rows[] = {
        {"p plays", false, Qt::Key_P, Qt::NoModifier, "p", playCommand, IMMDevice::playing, 1},
        {"P plays", false, Qt::Key_P, Qt::ShiftModifier, "P", playCommand, IMMDevice::playing, 1},
        {"s stops", true, Qt::Key_S, Qt::NoModifier, "s", stopCommand, IMMDevice::stopped, 0},
        {"Pause pauses", true, Qt::Key_Pause, Qt::NoModifier, "", pauseCommand, IMMDevice::paused, 0},
        {"Ctrl+Right skips on", true, Qt::Key_Right, Qt::ControlModifier, "", nextEntryCommand,
         IMMDevice::playing, 2},
        {"Ctrl+Left skips back round to the last", true, Qt::Key_Left, Qt::ControlModifier, "",
         previousEntryCommand, IMMDevice::playing, 3},
        {"Page Up near the end moves on", true, Qt::Key_PageUp, Qt::NoModifier, "", forward30SecondsCommand,
         IMMDevice::playing, 2},
        {"e ejects", true, Qt::Key_E, Qt::NoModifier, "e", ejectCommand, IMMDevice::stopped, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        PlayerTestBed bed;
        PlayerWindow& window = bed.open();
        if (row.playingBefore) {
            // Play is started on the device directly, before the recorder exists, so only the
            // key's commands are recorded.
            window.cdDevice->play();
            bed.env.advance(1000);
        }
        CommandRecorder recorder(window);

        typeKey(window, row.key, row.modifiers, row.text);
        runPosted();

        ASSERT_FALSE(recorder.commands.empty());
        // The first recorded command is the key's; commands it posts follow it.
        EXPECT_EQ(recorder.commands.front(), row.command);
        EXPECT_EQ(window.cdDevice->mode(), row.mode);
        if (row.heardTrack != 0) {
            bed.env.advance(300);
            const auto heard = bed.env.heardAt(bed.env.nowMs() - 1);
            ASSERT_TRUE(heard);
            EXPECT_EQ(heard->track, row.heardTrack);
            EXPECT_NEAR(heard->seconds(), 0.3, 0.05);
        }
    }
}

TEST_F(PlayerCommandTest, PlusAndMinusStepTheVolume)
{
    typeKey(window, Qt::Key_Minus, Qt::NoModifier, "-");
    typeKey(window, Qt::Key_Minus, Qt::NoModifier, "-");
    // The stored volume starts at 100 and each step is 10: two steps down give 80, and one step up
    // gives 90.
    EXPECT_EQ(window.volumeKnob->storedVolume, 80);
    typeKey(window, Qt::Key_Plus, Qt::ShiftModifier, "+");
    EXPECT_EQ(window.volumeKnob->storedVolume, 90);
}

TEST_F(PlayerCommandTest, BackspaceRestartsThePlayingEntry)
{
    giveCommand(window, playCommand);
    env().advance(3000);

    // After 3 s of play, Backspace restarts entry 1, which is heard at 0.3 s after 0.3 s.
    typeKey(window, Qt::Key_Backspace, Qt::NoModifier, QString());
    env().advance(300);

    EXPECT_EQ(window.playState, PlayState::playing);
    ASSERT_TRUE(heardNow());
    EXPECT_EQ(heardNow()->track, 1u);
    EXPECT_NEAR(heardNow()->seconds(), 0.3, 0.05);
}

TEST_F(PlayerCommandTest, ClickingPlayLatchesItAndPlaysAndClickingPauseSwapsTheLatches)
{
    clickWith(*window.playButton.get(), Qt::LeftButton);

    // The real click gives exactly one play command.
    EXPECT_EQ(recorder.commands, Commands{playCommand});
    EXPECT_TRUE(window.playButton->isLatched());
    EXPECT_EQ(window.playState, PlayState::playing);
    env().advance(1500);
    ASSERT_TRUE(heardNow());
    EXPECT_EQ(heardNow()->track, 1u);
    EXPECT_NEAR(heardNow()->seconds(), 1.5, 0.05);

    clickWith(*window.pauseButton.get(), Qt::LeftButton);
    // The pause click latches pause and releases play.
    EXPECT_TRUE(window.pauseButton->isLatched());
    EXPECT_FALSE(window.playButton->isLatched());
    EXPECT_EQ(cd().mode(), IMMDevice::paused);
}

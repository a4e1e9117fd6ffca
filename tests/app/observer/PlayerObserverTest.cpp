/*
 * Tests how the player window reacts to notifications from its CD device: position ticks, track
 * starts, music-scan segments, and media loaded or removed. Each test builds a Player, which opens
 * a window on a PlayerTestBed with a generated disc and puts a CommandRecorder in front of the
 * window's own command handling. Moving the simulated clock with bed.env.advance makes the device
 * send its notifications, and heardAt tells what was audible at a given moment. Commands the
 * observer posts run only when postedCommands() or run() flushes the queue, so tests can check the
 * posted ids apart from the state they lead to. Table-driven tests loop over rows under
 * SCOPED_TRACE.
 */
#include "PlayerObserver.h"
#include "IAnimatedButton.h"
#include "ICheckBox.h"
#include "ICommandEvent.h"
#include "ICommandHandler.h"
#include "IGraphicPushButton.h"
#include "IMMAudioCD.h"
#include "IPushButton.h"
#include "ISlider.h"
#include "NotificationRecorder.h"
#include "PlayerIds.h"
#include "PlayerTestBed.h"
#include "PlayerWindow.h"
#include "ProgramTable.h"
#include "VolumeKnob.h"

#include <QCoreApplication>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace {

using Strings = std::vector<std::string>;
using Commands = std::vector<unsigned long>;

// Where the tracks of the default disc (8, 6 and 10 s) start and end, in
// 1/3000 s from the start of the disc; track 1 starts after the 2 s pregap.
constexpr std::uint32_t kStart1 = 6000;
// Track 2 starts 8 s after track 1: 6000 + 8 × 3000 = 30000.
constexpr std::uint32_t kStart2 = 30000;
// Track 3 starts 6 s after that: 30000 + 6 × 3000 = 48000.
constexpr std::uint32_t kStart3 = 48000;
// Track 3 ends 10 s after its start: 48000 + 10 × 3000 = 78000.
constexpr std::uint32_t kEnd3 = 78000;

// Sees every command of the main frame before the player's own handler does
// and lets it go on.
class CommandRecorder : public ICommandHandler {
public:
    // Attached in the constructor, so every command from then on is recorded.
    explicit CommandRecorder(PlayerWindow& window) { handleEventsFor(&window); }

    // The command ids in the order they were handled.
    Commands commands;
    // An optional hook called with each id as it is recorded, for looking at other state at that
    // moment.
    std::function<void(unsigned long)> onCommand;

protected:
    bool command(ICommandEvent& event) override
    {
        commands.push_back(event.commandId());
        if (onCommand)
            onCommand(event.commandId());
        // Returning false passes the command on to the window's own handling, so recording changes
        // nothing.
        return false;
    }
};

// The main window on a generated disc, with a recorder of its commands.
struct Player {
    // Member order matters here: the bed is built first, the window is opened from it, and then
    // the recorder attaches to that window.
    explicit Player(std::vector<std::uint32_t> tracks = PlayerTestBed::defaultTracks(),
                    PlayerTestBed::Disc disc = PlayerTestBed::Disc::inserted)
        : bed(std::move(tracks), disc), window(bed.open()), recorder(window)
    {
    }

    IMMAudioCD& device() { return *window.cdDevice; }
    const IMMAudioCD& device() const { return *window.cdDevice; }

    void deliver(INotificationId id, const IMMTrackTime& time)
    {
        // Sends the notification straight to the device's observers without moving the clock. The
        // time is passed by address, so it must live until the call returns.
        device().notifyObservers(id, IEventData(&time));
    }

    // Runs the commands posted so far (and any they post in turn).
    const Commands& postedCommands()
    {
        // Repeated so that commands posted by the commands being run are run too.
        for (int round = 0; round < 3; ++round)
            QCoreApplication::sendPostedEvents();
        return recorder.commands;
    }

    Strings displayLines() const
    {
        // Disc title, track title, track info and time line, from top to bottom.
        return {window.discTitleLine.text(), window.trackTitleLine.text(), window.trackInfoLine.text(),
                window.timeInfoLine.text()};
    }

    // What the music-scan check box and command 4021 do: the box checked, the
    // pass begun, the device stopped and sent to the first entry, whose track
    // start plays the first segment. Returns the clock time the segment began.
    std::int64_t startMusicScan()
    {
        window.musicScanBox->select();
        // Reset to 0 so the pass counts from here.
        window.scanPassEnded = 0;
        // Set before the device moves, so the track start that goToEntry causes leaves the entry
        // where it is, as a stop does.
        window.playState = PlayState::stopped;
        device().stop();
        // Going to entry 1 sends the track start that begins the first segment.
        device().goToEntry(1);
        return bed.env.nowMs();
    }

    PlayerTestBed bed;
    PlayerWindow& window;
    CommandRecorder recorder;
};

// Turns a device mode into a word so that failures print it; any mode other than these three reads
// "not ready".
std::string modeName(unsigned long mode)
{
    switch (mode) {
    case IMMDevice::playing:
        return "playing";
    case IMMDevice::stopped:
        return "stopped";
    case IMMDevice::paused:
        return "paused";
    default:
        return "not ready";
    }
}

// The seconds shown in "MM:SS".
int shownSeconds(const std::string& minutesAndSeconds)
{
    // The minutes are the first two characters and the seconds the two after the colon; for
    // example, "01:05" gives 65. std::stoi throws on a line laid out differently.
    return std::stoi(minutesAndSeconds.substr(0, 2)) * 60 + std::stoi(minutesAndSeconds.substr(3, 2));
}

} // namespace

// ---- Position tick ----

TEST(PlayerObserverPositionTick, ShowsTheTrackTheTimeInItAndTheTimeLeftInTheEntry)
{
    // A tick time (absolute value, then track, minutes, seconds and frames), the end of the
    // current entry, and the 32-character time line expected.
    struct Row {
        const char* name;
        IMMTrackTime time;
        std::uint32_t entryEnd;
        const char* line;
    };
    // Units are 1/3000 s. In row 3, 450000 − 255000 = 195000 units, which is 65000 ms or 01:05. In
    // row 4, 2999 units are 999.67 ms and show as 00:01, while the single unit of row 5 shows
    // 00:00. A position past the entry end shows 00:00 and never a negative time.
    const Row rows[] = {
        {"track 3 at 1:05 with 2:30 left", IMMTrackTime(IMMTime(300000), 3, 1, 5, 0), 300000 + 150 * 3000,
         "   3         01:05         02:30"},
        {"track 12 at the start of a 4:01 entry", IMMTrackTime(IMMTime(600000), 12, 0, 0, 0),
         600000 + 241 * 3000, "  12         00:00         04:01"},
        {"195,000 units left are 65,000 ms", IMMTrackTime(IMMTime(255000), 2, 0, 49, 74), 450000,
         "   2         00:49         01:05"},
        {"2,999 units left round up to a second", IMMTrackTime(IMMTime(255000), 2, 0, 49, 0), 257999,
         "   2         00:49         00:01"},
        {"one unit left rounds down to nothing", IMMTrackTime(IMMTime(255000), 2, 0, 49, 0), 255001,
         "   2         00:49         00:00"},
        {"at the end of the entry", IMMTrackTime(IMMTime(255000), 2, 4, 0, 0), 255000,
         "   2         04:00         00:00"},
        {"past the end of the entry nothing is left", IMMTrackTime(IMMTime(258000), 3, 0, 1, 0), 255000,
         "   3         00:01         00:00"},
    };
    Player player;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // entryEnd is set directly on the observer, so each row's remaining time depends only on
        // it and on the tick.
        player.window.observer->entryEnd = IMMTime(row.entryEnd);

        // Delivered without moving the clock, so this is the only tick the row sees.
        player.deliver(IMMAudioCD::positionTimerId, row.time);

        EXPECT_EQ(player.window.trackInfoLine.text(), " Track   Time in track   Remaining");
        EXPECT_EQ(player.window.timeInfoLine.text(), row.line);
        // Track, elapsed and remaining columns always make up 32 characters.
        EXPECT_EQ(player.window.timeInfoLine.text().size(), 32u);
        // The program table keeps the position of the last tick.
        EXPECT_EQ(player.window.programTable->lastPosition, row.time.position());
    }
    // No row raises a message box.
    EXPECT_TRUE(player.bed.boxes.empty());
}

TEST(PlayerObserverPositionTick, ElapsedAndRemainingAddUpToTheEntryWhileItPlays)
{
    Player player;
    player.device().play();
    for (int second = 1; second <= 7; ++second) {
        SCOPED_TRACE(second);
        // Each step moves the clock by 1000 ms, and the device's own ticks update the line.
        player.bed.env.advance(1000);
        const std::string line = player.window.timeInfoLine.text();
        ASSERT_EQ(line.size(), 32u) << line;
        EXPECT_EQ(line.substr(0, 4), "   1");
        // Elapsed time sits at columns 13 to 17 and remaining time at 27 to 31.
        const int elapsed = shownSeconds(line.substr(13, 5));
        const int remaining = shownSeconds(line.substr(27, 5));
        // Within one second, since a tick need not fall exactly on the second.
        EXPECT_NEAR(elapsed, second, 1);
        // Track 1 is 8 s; each part is rounded down on its own.
        EXPECT_GE(elapsed + remaining, 7) << line;
        EXPECT_LE(elapsed + remaining, 8) << line;
    }
}

TEST(PlayerObserverPositionTick, WithoutADiscChangesNothing)
{
    // Opened with no disc in the drive.
    Player player(PlayerTestBed::defaultTracks(), PlayerTestBed::Disc::absent);
    const Strings before = player.displayLines();

    // entryEnd is still invalid here: only the presence test keeps this from failing.
    player.deliver(IMMAudioCD::positionTimerId, IMMTrackTime(IMMTime(9000), 1, 0, 1, 0));

    // None of the four lines changes.
    EXPECT_EQ(player.displayLines(), before);
    EXPECT_FALSE(player.window.playButton->isLatched());
    EXPECT_FALSE(player.window.programTable->lastPosition.isValid());
    EXPECT_TRUE(player.bed.boxes.empty());
}

TEST(PlayerObserverPositionTick, LatchesThePlayButtonWhichReleasesPauseAndEject)
{
    // Each row latches one button before the tick; after a single tick only play is latched.
    const std::vector<std::pair<const char*, std::function<void(PlayerWindow&)>>> rows = {
        {"nothing latched", [](PlayerWindow&) {}},
        {"play latched already", [](PlayerWindow& w) { w.playButton->latch(); }},
        {"pause latched", [](PlayerWindow& w) { w.pauseButton->latch(); }},
        {"eject latched", [](PlayerWindow& w) { w.ejectButton->latch(); }},
    };
    for (const auto& [name, before] : rows) {
        SCOPED_TRACE(name);
        Player player;
        before(player.window);
        // Set to track 2's start so the subtraction is valid: 30000 − 9000 = 21000 units, or 7 s
        // left.
        player.window.observer->entryEnd = IMMTime(kStart2);

        // kStart1 + 3000 is one second into track 1.
        player.deliver(IMMAudioCD::positionTimerId, IMMTrackTime(IMMTime(kStart1 + 3000), 1, 0, 1, 0));

        EXPECT_TRUE(player.window.playButton->isLatched());
        EXPECT_FALSE(player.window.pauseButton->isLatched());
        EXPECT_FALSE(player.window.ejectButton->isLatched());
    }
}

TEST(PlayerObserverPositionTick, TheFirstTickOfAScanFromAStoppedDriveLatchesPlay)
{
    Player player;
    // A freshly opened player leaves the device stopped.
    ASSERT_EQ(modeName(player.device().mode()), "stopped");
    player.device().startScanningForward();

    player.bed.env.advance(100);

    EXPECT_TRUE(player.window.playButton->isLatched());
    // The first tick of the scan shows 00:01 into the 8 s track 1, with 00:07 left.
    EXPECT_EQ(player.window.timeInfoLine.text(), "   1         00:01         00:07");
}

TEST(PlayerObserverPositionTick, AFailureShowsItsTextInABoxAndEndsTheTick)
{
    Player player;
    // An invalid entryEnd makes the remaining-time subtraction fail on the first tick.
    player.window.observer->entryEnd = IMMTime(); // as before any disc was known
    const Strings before = player.displayLines();
    player.device().play();

    player.bed.env.advance(1000);

    ASSERT_EQ(player.bed.boxes.size(), 1u);
    const IMessageBox::Request& box = player.bed.boxes[0];
    EXPECT_EQ(box.title, "Position timer id (observer)");
    EXPECT_EQ(box.text, "Arithmetic on an invalid time");
    EXPECT_EQ(box.owner, nullptr) << "owned by the desktop";
    EXPECT_EQ(box.buttons, IMessageBox::Buttons::ok);
    EXPECT_EQ(box.helpId, 0u);
    // The steps after the subtraction did not run; the disc plays on.
    EXPECT_EQ(player.displayLines(), before);
    EXPECT_FALSE(player.window.programTable->lastPosition.isValid());
    EXPECT_FALSE(player.window.playButton->isLatched());
    EXPECT_EQ(modeName(player.device().mode()), "playing");
    // The failure is shown in the box and is not passed to the error reporter.
    EXPECT_TRUE(player.bed.reportedErrors.empty());
}

// ---- Track started ----

TEST(PlayerObserverTrackStarted, TheDeviceMovingOnByItselfStepsThePlayerToTheNextEntry)
{
    Player player;
    // Track 2 gets a title so the refresh of the title line is visible.
    player.device().setTrackTitle("Second", 2);
    const std::int64_t begin = player.bed.env.nowMs();
    player.device().play(); // playState is still initial: the track start finds the device playing

    player.bed.env.advance(8300); // before the first tick in entry 2

    PlayerWindow& window = player.window;
    EXPECT_EQ(window.playState, PlayState::playing);
    EXPECT_EQ(window.currentEntry, 2);
    EXPECT_EQ(window.currentTrack, 2u);
    // The slider arm is at the zero-based entry, 1 for entry 2.
    EXPECT_EQ(window.trackSlider->armTickOffset(), 1u);
    EXPECT_EQ(window.trackInfoLine.text(), " Track 02");
    // Before the first tick, the time line shows the whole length of the new track, 6 s, and not a
    // position.
    EXPECT_EQ(window.timeInfoLine.text(), " Playing time in track: 00:06");
    EXPECT_EQ(window.trackTitleLine.text(), " Second");
    // A window at normal size keeps the program's own title.
    EXPECT_EQ(window.text(), "Kestrune V0.21");
    // The entry end moves on to where track 3 starts, 48000.
    EXPECT_EQ(window.observer->entryEnd, IMMTime(kStart3));
    // Moving on by itself posts no command.
    EXPECT_TRUE(player.postedCommands().empty());
    // At 8200 ms, 200 ms into track 2, track 2 is what is heard.
    EXPECT_EQ(player.bed.env.heardAt(begin + 8200)->track, 2u);
}

TEST(PlayerObserverTrackStarted, StepsTheEntryByThePlayStateAndWrapsAtBothEnds)
{
    // The play state set before, the entry the window was at, the entry the device goes to, and
    // the entry expected after.
    struct Row {
        const char* name;
        PlayState state;
        std::int32_t entryBefore;
        unsigned long deviceEntry; // where the device goes (play order 1, 2, 3)
        std::int32_t entryAfter;
    };
    // States that step move the entry one on or back, wrapping from 3 to 1 and from 1 to 3.
    // Initial, stop and jump keep the entry even when the device goes elsewhere; for example, a
    // stop stays at entry 2 while the device goes to 1.
    const Row rows[] = {
        {"initial leaves it", PlayState::initial, 2, 1, 2},
        {"a stop leaves it", PlayState::stopped, 2, 1, 2},
        {"a jump leaves it", PlayState::jump, 3, 3, 3},
        {"playing steps on", PlayState::playing, 1, 2, 2},
        {"next entry steps on", PlayState::nextEntry, 2, 3, 3},
        {"next entry wraps to the first", PlayState::nextEntry, 3, 1, 1},
        {"a forward scan steps on", PlayState::scanningForward, 1, 2, 2},
        {"previous entry steps back", PlayState::previousEntry, 2, 1, 1},
        {"previous entry wraps to the last", PlayState::previousEntry, 1, 3, 3},
        {"a backward scan steps back", PlayState::scanningBackward, 3, 2, 2},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Player player;
        PlayerWindow& window = player.window;
        window.playState = row.state;
        window.currentEntry = row.entryBefore;

        // Moving a stopped device sends the track start under test.
        player.device().goToEntry(row.deviceEntry); // the device is stopped

        EXPECT_EQ(window.currentEntry, row.entryAfter);
        // The track start does not change the play state.
        EXPECT_EQ(window.playState, row.state);
        EXPECT_EQ(window.trackSlider->armTickOffset(), static_cast<unsigned long>(row.entryAfter - 1));
        // The track line names the device's track rather than the entry, for example " Track 01"
        // while the entry stays 2.
        EXPECT_EQ(window.trackInfoLine.text(), " Track 0" + std::to_string(row.deviceEntry));
        EXPECT_EQ(window.currentTrack, row.deviceEntry);
        // entryEnd follows the window's entry through the program table.
        EXPECT_EQ(window.observer->entryEnd,
                  window.programTable->endOfEntry(static_cast<std::uint32_t>(row.entryAfter)));
        EXPECT_TRUE(player.postedCommands().empty());
    }
}

TEST(PlayerObserverTrackStarted, TheEndOfThePlayOrderStopsOnlyWhenItWasPlaying)
{
    // The play state at the moment the last entry ends, the continuous-play value, the commands
    // expected to be posted, and the entry after.
    struct Row {
        const char* name;
        PlayState state;
        std::int32_t continuousPlay;
        Commands posted;
        std::int32_t entryAfter;
    };
    // Only the playing state posts: stop alone, or stop then play when continuousPlay is nonzero,
    // even -7. A skip wraps the entry to 1 and posts nothing, and a jump or a stop leaves it at 3.
    const Row rows[] = {
        {"playing", PlayState::playing, 0, {stopCommand}, 1},
        {"playing, continuous", PlayState::playing, 1, {stopCommand, playCommand}, 1},
        {"playing, any continuous value", PlayState::playing, -7, {stopCommand, playCommand}, 1},
        {"reached by a skip", PlayState::nextEntry, 0, {}, 1},
        {"reached by a skip, continuous", PlayState::nextEntry, 1, {}, 1},
        {"reached by a jump", PlayState::jump, 0, {}, 3},
        {"reached by a jump, continuous", PlayState::jump, 1, {}, 3},
        {"stopped", PlayState::stopped, 1, {}, 3},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Player player;
        PlayerWindow& window = player.window;
        // Stopped first, so going to entry 3 does not step the entry.
        window.playState = PlayState::stopped;
        player.device().goToEntry(3);
        window.currentEntry = 3;
        window.continuousPlay = row.continuousPlay;
        // Play starts while the state still counts as stopped; only then is the row's state set
        // for the end.
        player.device().play();
        window.playState = row.state;

        // 10.5 s takes the device past the end of its 10 s last entry.
        player.bed.env.advance(10500); // entry 3 is 10 s

        // The device stays on the last entry, at its start, and does not play.
        EXPECT_EQ(modeName(player.device().mode()), "stopped");
        EXPECT_EQ(window.currentEntry, row.entryAfter);
        EXPECT_EQ(window.trackInfoLine.text(), " Track 03");
        EXPECT_EQ(window.observer->entryEnd,
                  window.programTable->endOfEntry(static_cast<std::uint32_t>(row.entryAfter)));
        // The posted commands run only here, after the checks above, so those see the state that
        // the track start alone left.
        EXPECT_EQ(player.postedCommands(), row.posted);
    }
}

TEST(PlayerObserverTrackStarted, ShowsTheTitleAndTitlesAMinimizedWindowWithIt)
{
    // Whether the window is minimized, the title stored for track 2, and the title line and window
    // title expected.
    struct Row {
        const char* name;
        bool minimized;
        const char* storedTitle; // of track 2
        const char* titleLine;
        const char* windowTitle;
    };
    // The title line puts one leading space before the stored title and keeps it as it is. A
    // minimized window takes the stored title itself as its title, even an empty one, while a
    // window at normal size shows the program's own title.
    const Row rows[] = {
        {"normal size", false, "Intro", " Intro", "Kestrune V0.21"},
        {"minimized", true, "Intro", " Intro", "Intro"},
        {"minimized, title kept as it is", true, " Intro ", "  Intro ", " Intro "},
        {"no title", false, "", " ", "Kestrune V0.21"},
        {"minimized, no title", true, "", " ", ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Player player;
        PlayerWindow& window = player.window;
        // An empty stored title means that no title is set.
        if (*row.storedTitle != '\0')
            player.device().setTrackTitle(row.storedTitle, 2);
        if (row.minimized)
            window.widget()->setWindowState(Qt::WindowMinimized);
        // Set beforehand, so a title left over from before would show.
        window.title.setTitleText("before");

        player.device().goToEntry(2);

        EXPECT_EQ(window.trackTitleLine.text(), row.titleLine);
        EXPECT_EQ(window.text(), row.windowTitle);
    }
}

TEST(PlayerObserverTrackStarted, ALengthTheTableDoesNotKnowShowsAsNothing)
{
    // A track start inside a refresh-less play order: the table still describes
    // the old order and holds no entry for track 3.
    Player player;
    // The play order is set to tracks 3 then 1 without refreshing the table; track 3 still shows
    // its 10 s.
    player.device().setProgram(IMMAudioCDContents(player.device().program().sharedToc(),
                                                  player.device().program().discId(), {3, 1}));

    EXPECT_EQ(player.window.trackInfoLine.text(), " Track 03");
    EXPECT_EQ(player.window.timeInfoLine.text(), " Playing time in track: 00:10");

    // After the refresh the table follows the order 3, 1, and a start of track 2, which is outside
    // that order, shows 00:00.
    player.window.programTable->refresh();
    player.device().setProgram(
        IMMAudioCDContents(player.device().program().sharedToc(), player.device().program().discId(), {2}));
    EXPECT_EQ(player.window.trackInfoLine.text(), " Track 02");
    EXPECT_EQ(player.window.timeInfoLine.text(), " Playing time in track: 00:00");
}

// ---- Music scan ----

TEST(PlayerObserverMusicScan, PlaysFiveToTenSecondsOfEachEntryWithAFadeIn)
{
    Player player({900, 900, 900}); // 12 s each
    PlayerWindow& window = player.window;
    std::vector<std::string> starts;
    // Records each track start with the clock, the window's entry and the device mode at that
    // moment.
    NotificationRecorder notes(player.device());
    notes.onNotification = [&](const NotificationRecorder::Event& event) {
        if (event.id == IMMAudioCD::trackStartedId)
            starts.push_back(std::to_string(event.time.track()) + " at " +
                             std::to_string(player.bed.env.nowMs()) + ", entry " +
                             std::to_string(window.currentEntry) + ", " + modeName(player.device().mode()));
        return std::string();
    };

    const std::int64_t begin = player.startMusicScan();
    // 15,100 ms covers three 5 s segments plus 100 ms.
    player.bed.env.advance(15100);

    ASSERT_EQ(starts.size(), 4u);
    EXPECT_EQ(starts[0], "1 at " + std::to_string(begin) + ", entry 1, playing");
    // Segments start 5000 ms apart: at begin, begin + 5000 and begin + 10000.
    EXPECT_EQ(starts[1], "2 at " + std::to_string(begin + 5000) + ", entry 2, playing");
    EXPECT_EQ(starts[2], "3 at " + std::to_string(begin + 10000) + ", entry 3, playing");
    // The last segment has played: the pass ends, and its segment starts once more.
    EXPECT_EQ(starts[3], "3 at " + std::to_string(begin + 15000) + ", entry 1, playing");
    for (unsigned track = 1; track <= 3; ++track) {
        SCOPED_TRACE(track);
        // The segment of track t starts at begin + (t − 1) × 5000.
        const std::int64_t segment = begin + (track - 1) * 5000;
        // At 500 ms the fade-in has not made the track audible yet.
        EXPECT_FALSE(player.bed.env.heardAt(segment + 500)) << "still fading in";
        const auto heard = player.bed.env.heardAt(segment + 1500);
        ASSERT_TRUE(heard);
        EXPECT_EQ(heard->track, track);
        // The segment starts 5.08 s into the track, so 1.5 s into it the track is at about 6.58 s.
        EXPECT_NEAR(heard->seconds(), 6.58, 0.02);
        const auto end = player.bed.env.heardAt(segment + 4990);
        ASSERT_TRUE(end);
        EXPECT_EQ(end->track, track);
        // 5.08 + 4.99 gives about 10.07 s into the track.
        EXPECT_NEAR(end->seconds(), 10.07, 0.02);
    }
    // Exactly one pass has ended.
    EXPECT_EQ(window.scanPassEnded, 1);
    EXPECT_EQ(player.device().timeFormat(), IMMTime::trackMinuteSecondFrame);
    // Without continuous play both the end of the play order and the end of
    // the pass ask for a stop.
    EXPECT_EQ(player.postedCommands(), (Commands{stopCommand, stopCommand}));
}

TEST(PlayerObserverMusicScan, TheSegmentStartsEightyMillisecondsAfterTheTrackTruncated)
{
    // Track 2 starts at 450,000 units (150 s): 148 s of track 1 after the 2 s pregap.
    struct Row {
        const char* name;
        std::uint32_t value;
        double heardSeconds; // into track 2, 1.5 s after the segment began
    };
    // 450000 units are 150000 ms, plus 80 gives 150,080. 450002 units are 150000.67 ms, truncated
    // to 150000, so also 150,080. 449998 units are 149999.33 ms, truncated to 149999, giving
    // 150,079.
    const Row rows[] = {
        {"450,000 units: 150,080 ms", 450000, 5.080 + 1.5},
        {"450,002 units: truncated to 150,080 ms", 450002, 5.080 + 1.5},
        {"449,998 units: 150,079 ms", 449998, 5.079 + 1.5},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Player player({11100, 900, 900});
        player.window.musicScanBox->select();

        // Delivered with the row's value as the position, so the segment is computed from that
        // value rather than from the disc.
        player.deliver(IMMAudioCD::trackStartedId, IMMTrackTime(IMMTime(row.value), 2, 0, 0, 0));
        const std::int64_t begin = player.bed.env.nowMs();
        player.bed.env.advance(1600);

        const auto heard = player.bed.env.heardAt(begin + 1500);
        ASSERT_TRUE(heard);
        EXPECT_EQ(heard->track, 2u);
        // A tolerance of 0.5 ms is what tells 150,080 from 150,079.
        EXPECT_NEAR(heard->seconds(), row.heardSeconds, 0.0005);
        EXPECT_EQ(player.device().timeFormat(), IMMTime::trackMinuteSecondFrame);
    }
}

TEST(PlayerObserverMusicScan, TheDefaultSegmentOfTheTrackAt150sRunsFrom155080To160080Ms)
{
    Player player({11100, 900, 900});
    PlayerWindow& window = player.window;
    std::int64_t nextStart = 0;
    NotificationRecorder notes(player.device());
    notes.onNotification = [&](const NotificationRecorder::Event& event) {
        if (event.id == IMMAudioCD::trackStartedId && event.time.track() == 3)
            nextStart = player.bed.env.nowMs();
        return std::string();
    };
    window.musicScanBox->select();
    window.playState = PlayState::stopped;

    player.device().goToEntry(2);
    const std::int64_t begin = player.bed.env.nowMs();
    // Milliseconds are used only to read the position where the segment started; the format is set
    // back right after.
    player.device().setTimeFormat(IMMTime::milliseconds);
    const std::uint32_t startedAt = player.device().position().value();
    player.device().setTimeFormat(IMMTime::trackMinuteSecondFrame);
    player.bed.env.advance(5100);

    // 150,000 ms to the start of the track, plus 80 ms, plus the 5,000 ms segment start gives
    // 155,080.
    EXPECT_EQ(startedAt, 155080u);
    // Track 3 starts as soon as the 5,000 ms segment has played out.
    EXPECT_EQ(nextStart - begin, 5000) << "the segment of 5,000 ms has played out";
    // 155,080 − 150,000 + 4,990 ms is 10.070 s into track 2.
    EXPECT_NEAR(player.bed.env.heardAt(begin + 4990)->seconds(), 10.070, 0.0005);
}

TEST(PlayerObserverMusicScan, TheLastSegmentWithContinuousPlayPostsStopAndPlayTwice)
{
    Player player({900, 900, 900});
    PlayerWindow& window = player.window;
    // With continuous play, each end asks for a stop followed by a play.
    window.continuousPlay = 1;
    std::string modeAtFirstCommand;
    // Notes the device mode when the first posted command runs.
    player.recorder.onCommand = [&](unsigned long) {
        if (modeAtFirstCommand.empty())
            modeAtFirstCommand = modeName(player.device().mode());
    };

    player.startMusicScan();
    player.bed.env.advance(15100);

    // Two pairs: one for the end of the play order and one for the end of the pass.
    EXPECT_EQ(player.postedCommands(), (Commands{stopCommand, playCommand, stopCommand, playCommand}));
    EXPECT_EQ(modeAtFirstCommand, "playing") << "the last segment has been started once more";
}

TEST(PlayerObserverMusicScan, ASingleEntryEndsThePassByTheMusicScanAlone)
{
    Player player({900, 900, 900});
    PlayerWindow& window = player.window;
    // A play order of track 2 alone; refreshDiscInfo makes the window take it in.
    player.device().setProgram(
        IMMAudioCDContents(player.device().program().sharedToc(), player.device().program().discId(), {2}));
    window.refreshDiscInfo();
    window.continuousPlay = 1;

    player.startMusicScan();
    // With one entry, starting the first segment already ends the pass.
    EXPECT_EQ(window.scanPassEnded, 1) << "the first segment is the last";
    player.bed.env.advance(5100);

    // Only one stop and play pair is posted, since this single end is reached through the music
    // scan alone.
    EXPECT_EQ(window.playState, PlayState::stopped);
    EXPECT_EQ(player.postedCommands(), (Commands{stopCommand, playCommand}));
}

TEST(PlayerObserverMusicScan, APositionPastTheEndOfTheTrackShowsNoTimeLeft)
{
    // Track 2 is 6 s: its segment (5 to 10 s) runs on into track 3.
    Player player;
    PlayerWindow& window = player.window;
    window.musicScanBox->select();
    window.playState = PlayState::stopped;
    // Entry 2 with a stopped state, so the track start keeps entry 2.
    window.currentEntry = 2;
    player.device().goToEntry(2);

    player.bed.env.advance(3500); // the last tick 8.5 s after the start of track 2

    EXPECT_EQ(window.observer->entryEnd, IMMTime(kStart3));
    // Track 2 is 6 s, so 8.5 s after its start the position is 2.5 s into track 3 (00:02); that is
    // past entryEnd at kStart3, so nothing is left.
    EXPECT_EQ(window.timeInfoLine.text(), "   3         00:02         00:00");
    EXPECT_TRUE(player.bed.boxes.empty());
}

TEST(PlayerObserverMusicScan, ASegmentThatCannotPlayLeavesTheDeviceInItsOwnFormat)
{
    Player player;
    PlayerWindow& window = player.window;
    const Strings before = player.displayLines();
    window.musicScanBox->select();
    window.startTimeInTrack = 10000; // after the end
    window.endTimeInTrack = 5000;
    // nextEntry from entry 2 steps the window to entry 3 as the device goes there.
    window.playState = PlayState::nextEntry;
    window.currentEntry = 2;

    player.device().goToEntry(3);

    // Steps up to the segment's stop are done, the rest are not; nothing is shown.
    EXPECT_EQ(window.currentEntry, 3);
    EXPECT_EQ(player.device().timeFormat(), IMMTime::trackMinuteSecondFrame);
    EXPECT_EQ(modeName(player.device().mode()), "stopped");
    EXPECT_EQ(window.scanPassEnded, 0);
    EXPECT_EQ(window.trackSlider->armTickOffset(), 0u);
    EXPECT_EQ(player.displayLines(), before);
    EXPECT_TRUE(player.bed.boxes.empty());
    EXPECT_TRUE(player.bed.reportedErrors.empty());
    EXPECT_TRUE(player.postedCommands().empty());
}

// ---- Media loaded ----

TEST(PlayerObserverMediaLoaded, RemovalAsksForADiscAndDisablesThePlayerControls)
{
    Player player;
    PlayerWindow& window = player.window;
    // Set before the removal to show that the play state, entry and entry end are kept.
    window.playState = PlayState::jump;
    window.currentEntry = 2;
    window.observer->entryEnd = IMMTime(kStart3);

    player.bed.env.drive().remove();
    // The removal reaches the window through the device's notification while the clock runs.
    player.bed.env.advance(1000);

    EXPECT_EQ(player.displayLines(), (Strings{"No Audio CD", "Insert an Audio CD", " ", " "}));
    // Every control that needs a disc is disabled, while continuous play, about, setup and close
    // stay enabled.
    const std::vector<std::pair<const char*, const IWindow*>> playerControls = {
        {"volume knob", window.volumeKnob.get()},
        {"music scan", window.musicScanBox.get()},
        {"stop", window.stopButton.get()},
        {"pause", window.pauseButton.get()},
        {"play", window.playButton.get()},
        {"scan forward", window.scanForwardButton.get()},
        {"scan backward", window.scanBackwardButton.get()},
        {"titles", window.titlesButton.get()},
        {"slider", window.trackSlider.get()},
        {"eject", window.ejectButton.get()},
    };
    for (const auto& [name, control] : playerControls)
        EXPECT_FALSE(control->isEnabled()) << name;
    EXPECT_TRUE(window.continuousPlayBox->isEnabled());
    EXPECT_TRUE(window.aboutButton->isEnabled());
    EXPECT_TRUE(window.setupButton->isEnabled());
    EXPECT_TRUE(window.closeButton->isEnabled());
    // Kept until the next disc.
    EXPECT_EQ(window.playState, PlayState::jump);
    EXPECT_EQ(window.currentEntry, 2);
    EXPECT_EQ(window.observer->entryEnd, IMMTime(kStart3));
    EXPECT_EQ(window.programTable->entryCount, 3u);
    EXPECT_TRUE(player.bed.boxes.empty());
}

TEST(PlayerObserverMediaLoaded, InsertionLocksTheDoorBeforeAPlayOnInsertion)
{
    // Whether the device plays on insertion, the door lock before insertion, the lock expected,
    // and the mode after.
    struct Row {
        const char* name;
        bool playOnInsertion;
        bool lockedBefore;
        bool locked;
        const char* modeAfter;
    };
    // Only play on insertion locks an unlocked door; a door that was locked before stays locked.
    const Row rows[] = {
        {"play on insertion", true, false, true, "playing"},
        {"no play on insertion", false, false, false, "stopped"},
        {"no play on insertion, door locked", false, true, true, "stopped"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Player player(PlayerTestBed::defaultTracks(), PlayerTestBed::Disc::absent);
        PlayerWindow& window = player.window;
        player.device().enableAutoPlay(row.playOnInsertion);
        player.bed.env.drive().setDoorLocked(row.lockedBefore);
        window.ejectButton->latch(); // as the eject left it
        std::string atMediaLoaded;
        NotificationRecorder notes(player.device());
        notes.onNotification = [&](const NotificationRecorder::Event& event) {
            if (event.id == IMMRemovableMedia::mediaLoadedId)
                atMediaLoaded = std::string(player.bed.env.drive().isDoorLocked() ? "locked" : "unlocked") +
                                ", " + modeName(player.device().mode());
            return std::string();
        };

        player.bed.env.drive().insert();
        player.bed.env.advance(1000);

        // The mode is always stopped at the notification, so play can only begin after the lock.
        EXPECT_EQ(atMediaLoaded, std::string(row.locked ? "locked" : "unlocked") + ", stopped");
        EXPECT_EQ(player.bed.env.drive().isDoorLocked(), row.locked);
        EXPECT_EQ(modeName(player.device().mode()), row.modeAfter);
        EXPECT_TRUE(window.playButton->isEnabled());
        EXPECT_TRUE(window.trackSlider->isEnabled());
        EXPECT_FALSE(window.ejectButton->isLatched());
        EXPECT_EQ(player.displayLines(),
                  (Strings{" New disc/No title stored", " Set titles by using pushbutton below",
                           " Number of tracks: 3", " Total playing time: 0h 0min 24sec"}));
        EXPECT_EQ(window.currentEntry, 1);
        // Entry 1 ends where track 2 starts.
        EXPECT_EQ(window.observer->entryEnd, IMMTime(kStart2));
        EXPECT_TRUE(player.bed.boxes.empty());
    }
}

TEST(PlayerObserverMediaLoaded, AFirstDiscAfterStartingWithoutOneShowsItsTrack)
{
    // A disc whose title is stored and whose first track has none: the track
    // start of the insertion writes the track line, which the refresh keeps.
    PlayerTestBed bed;
    // A first opening stores the disc title "Demo"; the window is then closed.
    bed.open().cdDevice->setDiscTitle("Demo");
    bed.destroy();
    bed.env.drive().remove();
    // Reopened with the drive empty, so the window starts with no entries.
    PlayerWindow& window = bed.open();
    ASSERT_EQ(window.entryCount, 0u);

    bed.env.drive().insert();
    bed.env.advance(1000);

    EXPECT_EQ(window.discTitleLine.text(), " Demo");
    // The first track has no stored title, so its line is a single space.
    EXPECT_EQ(window.trackTitleLine.text(), " ");
    EXPECT_EQ(window.currentEntry, 1);
    EXPECT_EQ(window.currentTrack, 1u);
    EXPECT_EQ(window.trackSlider->armTickOffset(), 0u);
    EXPECT_TRUE(bed.boxes.empty());
}

TEST(PlayerObserverMediaLoaded, AFailureShowsItsTextInABox)
{
    struct Row {
        const char* name;
        bool insert;
    };
    const Row rows[] = {{"removal", false}, {"insertion", true}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Player player(PlayerTestBed::defaultTracks(),
                      row.insert ? PlayerTestBed::Disc::absent : PlayerTestBed::Disc::inserted);
        PlayerWindow& window = player.window;
        window.ejectButton->latch();
        const Strings before = player.displayLines();
        delete window.titlesButton.get(); // the controls are switched in an order that reaches it

        if (row.insert)
            player.bed.env.drive().insert();
        else
            player.bed.env.drive().remove();
        player.bed.env.advance(1000);

        ASSERT_EQ(player.bed.boxes.size(), 1u);
        EXPECT_EQ(player.bed.boxes[0].title, "Media loaded (observer)");
        EXPECT_EQ(player.bed.boxes[0].text, "The window 4015 no longer exists");
        EXPECT_EQ(player.bed.boxes[0].owner, nullptr);
        // The steps after the failing one did not run.
        EXPECT_TRUE(window.ejectButton->isLatched());
        EXPECT_EQ(window.discTitleLine.text(), before[0]);
        // The failure goes to the box and not to the error reporter.
        EXPECT_TRUE(player.bed.reportedErrors.empty());
    }
}

TEST(PlayerObserverNotifications, OtherNotificationsAreIgnored)
{
    Player player;
    const Strings before = player.displayLines();
    const IMMTrackTime time(IMMTime(kEnd3), 3, 0, 10, 0);
    static const char sameText[] = "IMMAudioCD::trackStartedId";

    // A different notification id with a full track time changes nothing.
    player.device().notifyObservers(IMMDevice::commandNotifyId, IEventData(&time));
    player.device().notifyObservers(sameText,
                                    IEventData(&time)); // the text alone does not make the identifier

    EXPECT_EQ(player.displayLines(), before);
    // currentTrack stays 1 even though the time names track 3.
    EXPECT_EQ(player.window.currentTrack, 1u);
    EXPECT_TRUE(player.bed.boxes.empty());
}

// ---- Scenarios with the player's own commands ----

namespace {

// Lets the clock run as the event loop would: the commands posted meanwhile
// run in between, a tenth of a second at most after they were posted.
void run(Player& player, std::uint32_t ms)
{
    constexpr std::uint32_t kStepMs = 100;
    // Moves in steps of 100 ms with a shorter last one, running posted commands after each; for
    // example, 250 ms runs as 100, 100 and 50.
    for (std::uint32_t done = 0; done < ms; done += kStepMs) {
        player.bed.env.advance(std::min(kStepMs, ms - done));
        player.postedCommands();
    }
}

// A click on a check box: its state changes, then its handlers hear of it.
void click(ICheckBox& box)
{
    // The new state is set before the select event, so handlers read the state as it is after the
    // click.
    box.select(!box.isSelected());
    box.sendEvent(IEventType::select, box.id());
}

} // namespace

TEST(PlayerObserverScenario, AMusicScanPassByTheCheckBoxEndsStoppedOrPlaysTheDiscOn)
{
    struct Row {
        const char* name;
        bool continuous;
        const char* modeAfter;
        std::optional<unsigned> heardAfter; // track heard once the pass is over
    };
    const Row rows[] = {
        {"without continuous play", false, "stopped", std::nullopt},
        {"with continuous play", true, "playing", 1u},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Player player({900, 900, 900}); // 12 s each
        PlayerWindow& window = player.window;
        // Continuous play is switched on by a click before the scan starts.
        if (row.continuous)
            click(*window.continuousPlayBox.get());

        // Clicking the music-scan box starts the pass by itself; no command is sent here.
        click(*window.musicScanBox.get());
        const std::int64_t begin = player.bed.env.nowMs();
        // 15 s for the three segments plus 3 s after the pass.
        run(player, 15000 + 3000);

        for (unsigned track = 1; track <= 3; ++track) {
            SCOPED_TRACE(track);
            // 2.5 s into each 5 s segment.
            const auto heard = player.bed.env.heardAt(begin + (track - 1) * 5000 + 2500);
            ASSERT_TRUE(heard);
            EXPECT_EQ(heard->track, track);
            // About 5 s of segment start plus 2.5 s; the tolerance is wider because commands run
            // in 100 ms steps.
            EXPECT_NEAR(heard->seconds(), 7.5, 0.15);
        }
        // The pass is over: music scan is off, the player is back at entry 1.
        EXPECT_FALSE(window.musicScanBox->isSelected());
        EXPECT_EQ(window.currentEntry, 1);
        EXPECT_EQ(modeName(player.device().mode()), row.modeAfter);
        // Half a second before the end, something is heard only with continuous play.
        const auto heard = player.bed.env.heardAt(player.bed.env.nowMs() - 500);
        EXPECT_EQ(heard.has_value(), row.heardAfter.has_value());
        if (heard && row.heardAfter) {
            EXPECT_EQ(heard->track, *row.heardAfter);
            EXPECT_GT(heard->seconds(), 1.0) << "plays the entry from its start, not a segment";
            EXPECT_LT(heard->seconds(), 4.0);
        }
        EXPECT_EQ(player.device().timeFormat(), IMMTime::trackMinuteSecondFrame);
        EXPECT_TRUE(player.bed.boxes.empty());
    }
}

TEST(PlayerObserverScenario, ThePlayOrderPlayedThroughStopsOrStartsAgain)
{
    struct Row {
        const char* name;
        bool continuous;
        const char* modeAfter;
        bool playLatched;
    };
    const Row rows[] = {
        {"without continuous play", false, "stopped", false},
        {"with continuous play", true, "playing", true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Player player;
        PlayerWindow& window = player.window;
        if (row.continuous)
            click(*window.continuousPlayBox.get());

        // Playback is started by sending the window its play command.
        window.sendEvent(IEventType::command, playCommand);
        run(player, 24000 + 2500); // 8 + 6 + 10 s

        EXPECT_EQ(window.currentEntry, 1);
        EXPECT_EQ(window.trackSlider->armTickOffset(), 0u);
        EXPECT_EQ(modeName(player.device().mode()), row.modeAfter);
        // Play stays latched only when playback went on.
        EXPECT_EQ(window.playButton->isLatched(), row.playLatched);
        const auto heard = player.bed.env.heardAt(player.bed.env.nowMs() - 500);
        EXPECT_EQ(heard.has_value(), row.continuous);
        if (heard) {
            EXPECT_EQ(heard->track, 1u);
        }
    }
}

TEST(PlayerObserverScenario, EjectAndInsertWithPlayOnInsertionPlaysBehindALockedDoor)
{
    Player player;
    PlayerWindow& window = player.window;
    player.device().enableAutoPlay(true);
    window.sendEvent(IEventType::command, playCommand);
    // Two seconds of play before the eject.
    run(player, 2000);

    window.ejectButton->latch(); // what the click on it does
    window.sendEvent(IEventType::command, ejectCommand);
    // One second for the eject and the removal to reach the window.
    run(player, 1000);
    EXPECT_EQ(player.displayLines(), (Strings{"No Audio CD", "Insert an Audio CD", " ", " "}));
    EXPECT_FALSE(window.playButton->isEnabled());
    EXPECT_TRUE(window.ejectButton->isLatched());

    // The door is unlocked before insertion, so a lock afterwards can only come from play on
    // insertion.
    player.bed.env.drive().setDoorLocked(false);
    player.bed.env.drive().insert();
    // 2.5 s covers insertion, lock, play and the first ticks.
    run(player, 2500);

    EXPECT_TRUE(player.bed.env.drive().isDoorLocked());
    EXPECT_EQ(modeName(player.device().mode()), "playing");
    EXPECT_TRUE(window.playButton->isEnabled());
    EXPECT_FALSE(window.ejectButton->isLatched());
    EXPECT_TRUE(window.playButton->isLatched()) << "latched by the ticks";
    EXPECT_EQ(window.discTitleLine.text(), " New disc/No title stored");
    // The ticks replaced the new-disc lines with the track, time and remaining header.
    EXPECT_EQ(window.trackInfoLine.text(), " Track   Time in track   Remaining");
    EXPECT_EQ(window.timeInfoLine.text().substr(0, 4), "   1");
    EXPECT_EQ(player.bed.env.heardAt(player.bed.env.nowMs() - 500)->track, 1u);
}

/*
 * Tests AudioCdTransport against a fake drive, a manual clock and a capture output, so each test
 * moves time by hand and checks both the listener reports and the audio actually heard. The
 * fixture is the transport's own listener: every track start and position tick becomes an Event
 * stamped with the transport mode and clock time, and an optional hook may call the transport from
 * inside a report. Heard audio is checked by decoding captured frames back to the track and frame
 * the fake drive read them from. Holding the clock's posted callbacks lets a test act between an
 * end that has been heard and its delayed report. A wrapping clock whose timers fire late or early
 * checks that position ticks still step one second at a time.
 */
#include "AudioCdTransport.h"
#include "FakeDiscDrive.h"
#include "IException.h"
#include "IMMCaptureOutput.h"
#include "IMMManualClock.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using Mode = AudioCdTransport::Mode;
using Direction = AudioCdTransport::Direction;
using EndAction = AudioCdTransport::EndAction;

// Tracks of 2, 3 and 4 seconds.
const std::vector<std::uint32_t> kSectors = {150, 225, 300};

// Finds the frame where a 1-based track begins by summing the sector counts of every earlier track
// and converting that LBA; track 3 starts at LBA 150 + 225 = 375.
DiscFrame trackStart(unsigned track)
{
    std::uint32_t lba = 0;
    for (unsigned t = 1; t < track; ++t)
        lba += kSectors[t - 1];
    return framesOfLba(lba);
}

// Adds the track's length in frames to its start; with 75 sectors a second, the 150 sectors of
// track 1 are two seconds of audio.
DiscFrame trackEnd(unsigned track)
{
    return trackStart(track) + kSectors[track - 1] * kFramesPerSector;
}

// The fixture listens to the transport it owns, so reports arrive synchronously while a transport
// call or a clock advance is still running.
class AudioCdTransportTest : public testing::Test, protected AudioCdTransport::Listener {
protected:
    struct Event {
        std::string what; // "track" or "tick"
        unsigned track;
        // Converted from the report's units to frames, so it compares directly with trackStart and
        // trackEnd.
        DiscFrame position;
        // The mode read while the report is delivered, which shows whether the drive was stopped
        // at the moment of reporting.
        Mode mode;
        std::int64_t ms;
    };

    // Members are built in declaration order, so drive and clock exist before the engine and the
    // engine before the transport; capture starts only once everything it pulls from is built.
    AudioCdTransportTest()
        : drive(std::make_shared<FakeDiscDrive>(kSectors)), engine(drive, clock, AudioEngine::Reading::onDemand),
          transport(clock, engine, *this)
    {
        capture.start(engine, clock);
    }
    // Stops the capture in the destructor body, while the engine and clock it was started on still
    // exist.
    ~AudioCdTransportTest() override { capture.stop(); }

    // Builds the contents from the fake drive's own TOC and the given stored play order; every
    // load reports the start of the first entry, so tests that only care about later reports clear
    // events afterwards.
    void load(std::vector<unsigned long> order = {1, 2, 3})
    {
        transport.load(IMMAudioCDContents(std::make_shared<IMMDiscToc>(drive->readToc()), "0a000003", order));
    }

    void positionTick(const IMMTrackTime& time) override { record("tick", time); }
    void trackStarted(const IMMTrackTime& time) override { record("track", time); }
    void record(const char* what, const IMMTrackTime& time)
    {
        // Time and mode are read at the moment of the callback, not when the transport call that
        // caused it returns.
        events.push_back({what, time.track(), framesOfUnits(time.value()), transport.mode(), clock.nowMs()});
        // Runs after the event is stored, so the hook sees it as events.back() and may call the
        // transport re-entrantly.
        if (inside)
            inside(events.back());
    }

    // Reduces events to "what track" strings, so an order of reports compares as one vector.
    std::vector<std::string> summary() const
    {
        std::vector<std::string> result;
        for (const auto& e : events)
            result.push_back(e.what + " " + std::to_string(e.track));
        return result;
    }

    // The fake drive encodes each frame's origin into its samples; decoding a silent frame gives
    // track 0, frame 0.
    FakeDiscDrive::Origin heard(std::uint64_t streamIndex) const
    {
        const auto frame = capture.frameAt(streamIndex);
        return FakeDiscDrive::decode(frame.left, frame.right);
    }
    // Frames consumed so far is the stream index of the next frame to be heard, so taking it
    // before an advance marks the first frame of whatever plays next.
    std::uint64_t streamIndexNow() const { return capture.framesConsumed(); }

    std::shared_ptr<FakeDiscDrive> drive;
    IMMManualClock clock;
    AudioEngine engine;
    IMMCaptureOutput capture;
    AudioCdTransport transport;
    std::vector<Event> events;
    // Empty unless a test sets it; cleared before the test ends so later reports are only
    // recorded.
    std::function<void(const Event&)> inside;
};

TEST_F(AudioCdTransportTest, LoadingStandsOnTheFirstEntryAndReportsItsStart)
{
    // Loading reports the first entry's start but does not play; the entry counter is 1-based.
    load({3, 1});
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(summary(), std::vector<std::string>{"track 3"});
    EXPECT_EQ(events[0].position, trackStart(3));
    EXPECT_EQ(transport.mode(), Mode::stopped);
    EXPECT_EQ(transport.currentEntry(), 1u);
    EXPECT_EQ(transport.position(), trackStart(3));
}

TEST_F(AudioCdTransportTest, LoadingLeavesOutTracksTheDiscLacks)
{
    struct Row {
        std::vector<unsigned long> stored;
        std::vector<unsigned long> loaded;
    };
    // Tracks 7, 99 and 0 are not on the three-track disc and are dropped while duplicates stay;
    // when nothing valid remains, or the order is empty, the whole disc loads in disc order.
    const Row rows[] = {
        {{7, 2, 0, 2}, {2, 2}},
        {{9, 99}, {1, 2, 3}},
        {{}, {1, 2, 3}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(::testing::PrintToString(row.stored));
        load(row.stored);
        EXPECT_EQ(transport.program().tracks(), row.loaded);
        transport.play(std::nullopt, std::nullopt, true, EndAction::moveOn);
        // After 100 ms of play the newest captured frame must come from the first loaded track.
        clock.advance(100);
        EXPECT_EQ(heard(streamIndexNow() - 1).track, row.loaded.front());
    }
}

TEST_F(AudioCdTransportTest, AnEntryThatIsNotTheLastEndsPlayingTheNextOne)
{
    load();
    transport.play(std::nullopt, std::nullopt, true, EndAction::moveOn);
    const std::uint64_t started = streamIndexNow();
    events.clear();
    // Track 1 lasts 2 s: ticks at 0.5 s and 1.5 s, then the start of track 2 exactly at 2000 ms.
    clock.advance(2000);

    ASSERT_EQ(summary(), (std::vector<std::string>{"tick 1", "tick 1", "track 2"}));
    const Event& start = events.back();
    EXPECT_EQ(start.mode, Mode::playing) << "the next entry plays when its track start arrives";
    EXPECT_EQ(start.position, trackStart(2));
    EXPECT_EQ(start.ms, 2000);
    EXPECT_EQ(transport.currentEntry(), 2u);
    // Two seconds are 88200 frames after the first frame played; the frame before is the last of
    // track 1, the frame at it the first of track 2.
    const std::uint64_t boundary = started + 2 * kFramesPerSecond;
    // Gives the capture time to pull the frames around the boundary before they are read.
    clock.advance(10);
    EXPECT_EQ(heard(boundary - 1), (FakeDiscDrive::Origin{1, 2 * kFramesPerSecond - 1}));
    EXPECT_EQ(heard(boundary), (FakeDiscDrive::Origin{2, 0})) << "no gap between the entries";
}

TEST_F(AudioCdTransportTest, TheLastEntryEndsStoppedAtItsStart)
{
    load({2, 3});
    // Entry 2 is track 3, four seconds long: ticks at 0.5, 1.5, 2.5 and 3.5 s, then its end at
    // 4000 ms, reported stopped and back at its start; the remaining 2 s bring nothing.
    transport.goToEntry(2);
    transport.play(std::nullopt, std::nullopt, true, EndAction::moveOn);
    events.clear();
    clock.advance(6000);

    ASSERT_EQ(summary(), (std::vector<std::string>{"tick 3", "tick 3", "tick 3", "tick 3", "track 3"}));
    EXPECT_EQ(events.back().mode, Mode::stopped);
    EXPECT_EQ(events.back().position, trackStart(3));
    EXPECT_EQ(events.back().ms, 4000);
    EXPECT_EQ(transport.currentEntry(), 2u);
    EXPECT_EQ(transport.position(), trackStart(3));
}

TEST_F(AudioCdTransportTest, ARangeShorterThanTheEntryEndsLikeTheEntry)
{
    load();
    // A music-scan segment: half a second from 0.5 s into track 1.
    transport.play(trackStart(1) + 22050, trackStart(1) + 44100, true, EndAction::moveOn);
    // The range lasts 22050 frames and so ends at 500 ms; the first tick would fall at 1.5 s of
    // track time, past the range, so none comes. The "track 1" report is the load's.
    clock.advance(600);
    EXPECT_EQ(summary(), (std::vector<std::string>{"track 1", "track 2"}));
    EXPECT_EQ(events.back().ms, 500);
    EXPECT_EQ(transport.mode(), Mode::playing);
    EXPECT_EQ(transport.currentEntry(), 2u);
}

TEST_F(AudioCdTransportTest, PositionTicksComeEverySecondOnlyWhilePlaying)
{
    load({3});
    events.clear();
    clock.advance(2500);
    EXPECT_TRUE(events.empty()) << "stopped";
    transport.play(std::nullopt, std::nullopt, true, EndAction::moveOn);
    // Play from track 3's start at 2500 ms ticks at 3000, 4000 and 5000 ms; the pause at 5000 ms
    // sits at 2.5 s of track time, and the resume at 8000 ms reaches 3.5 s at 9000 ms.
    clock.advance(2500);
    transport.pause();
    clock.advance(3000);
    transport.play(std::nullopt, std::nullopt, true, EndAction::moveOn);
    clock.advance(1200);

    std::vector<std::int64_t> times;
    std::vector<DiscFrame> positions;
    for (const auto& e : events) {
        times.push_back(e.ms);
        positions.push_back(e.position - trackStart(3));
    }
    // Half a second past each whole second of the track; the resume at 2.5 s
    // waits a whole second for 3.5 s rather than ticking at once.
    EXPECT_EQ(times, (std::vector<std::int64_t>{3000, 4000, 5000, 9000}));
    EXPECT_EQ(positions, (std::vector<DiscFrame>{22050, 66150, 110250, 154350}));
}

TEST_F(AudioCdTransportTest, MovingToAnEntryWhilePlayingReportsWithTheDriveStoppedThenPlays)
{
    load();
    transport.play(std::nullopt, std::nullopt, true, EndAction::moveOn);
    clock.advance(700);
    events.clear();
    // While playing, moving to an entry reports its start with the drive stopped and only then
    // plays it.
    transport.goToEntry(3);

    ASSERT_EQ(summary(), std::vector<std::string>{"track 3"});
    EXPECT_EQ(events[0].mode, Mode::stopped);
    EXPECT_EQ(events[0].position, trackStart(3));
    EXPECT_EQ(transport.mode(), Mode::playing);
    const std::uint64_t jumped = streamIndexNow();
    clock.advance(100);
    // The first frame heard after the jump is frame 0 of track 3.
    EXPECT_EQ(heard(jumped), (FakeDiscDrive::Origin{3, 0}));
}

TEST_F(AudioCdTransportTest, MovingToAnEntryWhileStoppedOrPausedDoesNotPlay)
{
    // A paused transport behaves like a stopped one here: the move leaves it stopped at the new
    // entry's start, and 1.5 s later no tick has come.
    for (const bool pauseFirst : {false, true}) {
        SCOPED_TRACE(pauseFirst ? "paused" : "stopped");
        load();
        if (pauseFirst) {
            transport.play(std::nullopt, std::nullopt, true, EndAction::moveOn);
            clock.advance(300);
            transport.pause();
        }
        events.clear();
        transport.goToEntry(2);
        clock.advance(1500);
        EXPECT_EQ(summary(), std::vector<std::string>{"track 2"});
        EXPECT_EQ(transport.mode(), Mode::stopped);
        EXPECT_EQ(transport.position(), trackStart(2));
    }
}

TEST_F(AudioCdTransportTest, AnEntryOutsideThePlayOrderRaises)
{
    load({1, 2});
    events.clear();
    // Entries run from 1 to the number of entries; 0 and 3 are rejected before any report is sent
    // and without moving.
    EXPECT_THROW(transport.goToEntry(0), IInvalidParameter);
    EXPECT_THROW(transport.goToEntry(3), IInvalidParameter);
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(transport.currentEntry(), 1u);
}

TEST_F(AudioCdTransportTest, MovingOneTrackWrapsAroundThePlayOrder)
{
    struct Row {
        unsigned long from;
        Direction direction;
        unsigned long count;
        unsigned long to;
    };
    // Moves wrap modulo three entries: 2 forward 4 gives (2 - 1 + 4) mod 3 + 1 = 3, 1 backward 5
    // gives 2, and 2 forward 3 comes back to 2.
    const Row rows[] = {
        {3, Direction::forward, 1, 1}, {1, Direction::backward, 1, 3}, {2, Direction::forward, 1, 3},
        {2, Direction::backward, 1, 1}, {2, Direction::forward, 4, 3}, {1, Direction::backward, 5, 2},
        {2, Direction::forward, 3, 2},
    };
    load();
    for (const auto& row : rows) {
        SCOPED_TRACE(std::to_string(row.from) + (row.direction == Direction::forward ? " + " : " - ") +
                     std::to_string(row.count));
        transport.goToEntry(row.from);
        transport.moveOneTrack(row.direction, row.count);
        EXPECT_EQ(transport.currentEntry(), row.to);
        // With order {1, 2, 3} each entry number equals its track number, so the last report names
        // the target entry; every move reports a track start.
        EXPECT_EQ(events.back().track, row.to);
    }
}

TEST_F(AudioCdTransportTest, ForwardScanCrossesIntoTheNextEntryAndWrapsToTheFirst)
{
    load();
    transport.goToEntry(3);
    // 58800 frames are 1.33 s at 44100 frames a second.
    transport.seek(trackEnd(3) - 58800);
    events.clear();
    transport.startScan(Direction::forward);
    // A scan steps one second, 44100 frames, every 100 ms. The first step leaves 14700 frames of
    // track 3; the second crosses its end and lands at the start of track 1, not 29400 frames into
    // it; the third lands one second later.
    clock.advance(300);

    // 1.33 s before the end of track 3: one tick inside it, then the crossing
    // to entry 1 (track started, then the tick of the same moment), then on.
    ASSERT_EQ(summary(), (std::vector<std::string>{"tick 3", "track 1", "tick 1", "tick 1"}));
    EXPECT_EQ(events[0].position, trackEnd(3) - 58800 + 44100);
    EXPECT_EQ(events[1].position, trackStart(1));
    EXPECT_EQ(events[1].ms, events[2].ms);
    EXPECT_EQ(events[3].position, trackStart(1) + 44100);
    EXPECT_EQ(transport.currentEntry(), 1u);
    // Scanning leaves the transport in the stopped mode even while positions change.
    EXPECT_EQ(transport.mode(), Mode::stopped);
}

TEST_F(AudioCdTransportTest, BackwardScanCrossesToTheEndOfThePreviousEntryAndWrapsToTheLast)
{
    load();
    transport.goToEntry(2);
    transport.seek(trackStart(2) + 58800);
    events.clear();
    transport.startScan(Direction::backward);
    // The first step back leaves 14700 frames of track 2; the second crosses its start and lands
    // at the end of the previous entry's track.
    clock.advance(200);
    ASSERT_EQ(summary(), (std::vector<std::string>{"tick 2", "track 1", "tick 1"}));
    EXPECT_EQ(events[0].position, trackStart(2) + 58800 - 44100);
    EXPECT_EQ(events[1].position, trackEnd(1)) << "the end of track 1, not the start of track 2";
    EXPECT_EQ(events[1].track, 1u);

    clock.advance(200);
    ASSERT_EQ(events.size(), 5u);
    // Track 1 is 88200 frames, so two steps back from its end reach its start; the next step goes
    // past it and wraps to the end of the last entry, track 3.
    EXPECT_EQ(events[4].position, trackEnd(1) - 2 * 44100);
    clock.advance(100);
    EXPECT_EQ(events[5].what, "track");
    EXPECT_EQ(events[5].track, 3u) << "before the first entry comes the last";
    EXPECT_EQ(events[5].position, trackEnd(3));
    EXPECT_EQ(transport.currentEntry(), 3u);
}

TEST_F(AudioCdTransportTest, AScanIsSilentAndPlayGoesOnFromWhereItGot)
{
    load();
    transport.play(std::nullopt, std::nullopt, true, EndAction::moveOn);
    clock.advance(500);
    transport.startScan(Direction::forward);
    const std::uint64_t scanStart = streamIndexNow();
    clock.advance(300); // three ticks: 3 s further, in track 2
    // Play reached 0.5 s; the first step reaches 1.5 s, the second crosses into track 2 at its
    // start, the third is 1 s in.
    EXPECT_EQ(transport.position(), trackStart(2) + 44100);
    EXPECT_EQ(heard(scanStart + 100), (FakeDiscDrive::Origin{0, 0})) << "the drive is silent";

    transport.play(std::nullopt, std::nullopt, true, EndAction::moveOn);
    EXPECT_FALSE(transport.isScanning());
    const std::uint64_t playStart = streamIndexNow();
    clock.advance(100);
    // Play carries on from the scan position with the frame read there.
    EXPECT_EQ(heard(playStart), (FakeDiscDrive::Origin{2, 44100}));
}

TEST_F(AudioCdTransportTest, StopEndsAScanAtTheScanPosition)
{
    load();
    transport.startScan(Direction::forward);
    clock.advance(200);
    events.clear();
    transport.stop();
    clock.advance(500);
    EXPECT_TRUE(events.empty());
    EXPECT_FALSE(transport.isScanning());
    // Two steps from track 1's start; stopping keeps that position and ends the ticks.
    EXPECT_EQ(transport.position(), trackStart(1) + 2 * 44100);
}

TEST_F(AudioCdTransportTest, PlayResumesAPause)
{
    load();
    transport.play(std::nullopt, std::nullopt, true, EndAction::moveOn);
    clock.advance(800);
    transport.pause();
    clock.advance(5000);
    transport.play(std::nullopt, std::nullopt, true, EndAction::moveOn);
    const std::uint64_t resumed = streamIndexNow();
    clock.advance(1300);
    // 800 ms at 44.1 frames a millisecond is 35280 frames into track 1, where the pause left it.
    EXPECT_EQ(heard(resumed), (FakeDiscDrive::Origin{1, 800 * 441 / 10}));
    // The resumed play still ends at the end of the entry.
    EXPECT_EQ(summary().back(), "track 2");
    // Two seconds of play plus five paused.
    EXPECT_EQ(events.back().ms, 2000 + 5000);
}

TEST_F(AudioCdTransportTest, APositionOutsideTheEntryPlaysTheFirstOrLastEntryWhole)
{
    struct Row {
        const char* name;
        unsigned long entry;
        DiscFrame at;
        unsigned long playedEntry;
        unsigned playedTrack;
        std::uint32_t firstFrame;
    };
    // In order {3, 2, 1} entry 2 is track 2. A position in track 1 lies before it and plays entry
    // 1 (track 3) from its start; one in track 3 lies after it and plays entry 3 (track 1) from
    // its start; one inside plays on from frame 1000.
    const Row rows[] = {
        {"before the entry's start", 2, trackStart(1) + 1000, 1, 3, 0},
        {"after the entry's end", 2, trackStart(3) + 1000, 3, 1, 0},
        {"inside the entry", 2, trackStart(2) + 1000, 2, 2, 1000},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        load({3, 2, 1});
        transport.goToEntry(row.entry);
        transport.seek(row.at);
        transport.play(std::nullopt, std::nullopt, true, EndAction::moveOn);
        EXPECT_EQ(transport.currentEntry(), row.playedEntry);
        const std::uint64_t start = streamIndexNow();
        clock.advance(10);
        EXPECT_EQ(heard(start), (FakeDiscDrive::Origin{row.playedTrack, row.firstFrame}));
    }
}

TEST_F(AudioCdTransportTest, ARangeThatRunsBackwardsRaises)
{
    load();
    // A start after the end is rejected and the transport stays stopped.
    EXPECT_THROW(transport.play(trackStart(2), trackStart(1), true, EndAction::moveOn), IInvalidParameter);
    EXPECT_EQ(transport.mode(), Mode::stopped);
}

TEST_F(AudioCdTransportTest, WithoutADiscTheTransportCallsRaise)
{
    // Nothing is loaded in this test, so each call meets an empty drive.
    const std::pair<const char*, std::function<void()>> calls[] = {
        {"play", [&] { transport.play(std::nullopt, std::nullopt, true, EndAction::moveOn); }},
        {"stop", [&] { transport.stop(); }},
        {"pause", [&] { transport.pause(); }},
        {"seek", [&] { transport.seek(0); }},
        {"goToEntry", [&] { transport.goToEntry(1); }},
        {"moveOneTrack", [&] { transport.moveOneTrack(Direction::forward, 1); }},
        {"startScan", [&] { transport.startScan(Direction::backward); }},
    };
    for (const auto& [name, call] : calls) {
        SCOPED_TRACE(name);
        try {
            call();
            ADD_FAILURE() << "no exception";
        } catch (const IDeviceError& e) {
            // rfind from position 0 only matches at the start, so this checks the error text's
            // prefix.
            EXPECT_EQ(std::string(e.text()).rfind("No disc in the drive", 0), 0u) << e.text();
        }
    }
    EXPECT_EQ(transport.mode(), Mode::noDisc);
}

TEST_F(AudioCdTransportTest, AStopJustBeforeTheEndSendsNoTrackStart)
{
    load();
    transport.play(std::nullopt, std::nullopt, true, EndAction::moveOn);
    // Stops 10 ms before track 1's 2 s end, so the end is never reached and no start of track 2
    // follows.
    clock.advance(1990);
    transport.stop();
    events.clear();
    clock.advance(3000);
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(transport.currentEntry(), 1u);
}

TEST_F(AudioCdTransportTest, AnEndReportOvertakenByAStopSendsNothing)
{
    load();
    transport.play(std::nullopt, std::nullopt, true, EndAction::moveOn);
    // Posted callbacks stay queued while held, so the end of entry 1 at 2000 ms is heard but its
    // report waits.
    clock.holdPosted(true);
    clock.advance(2000);
    // The stop runs before the held report; once released, the report must do nothing.
    transport.stop();
    events.clear();
    clock.holdPosted(false);
    clock.advance(1000);
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(transport.mode(), Mode::stopped);
}

TEST_F(AudioCdTransportTest, AnEndReportOvertakenByAPauseCountsOnResuming)
{
    load();
    transport.play(std::nullopt, std::nullopt, true, EndAction::moveOn);
    clock.holdPosted(true);
    clock.advance(2000);
    // The pause overtakes the held report; released, it stays quiet while paused, and the next
    // play moves on to entry 2 at once, reporting its start.
    transport.pause();
    events.clear();
    clock.holdPosted(false);
    clock.advance(1000);
    EXPECT_TRUE(events.empty()) << "paused";
    EXPECT_EQ(transport.mode(), Mode::paused);
    transport.play(std::nullopt, std::nullopt, true, EndAction::moveOn);
    EXPECT_EQ(summary(), std::vector<std::string>{"track 2"});
    EXPECT_EQ(transport.mode(), Mode::playing);
    EXPECT_EQ(transport.currentEntry(), 2u);
}

TEST_F(AudioCdTransportTest, APlayFromJustAfterAnEntryWentOnStaysInTheEntryHeard)
{
    // The play has gone on into entry 2 and is heard there, but the end of
    // entry 1 has not been handled yet. A play from the position carries on
    // in entry 2, whatever stopped or moved the drive in between, and reports
    // its start once; a move back into entry 1 plays entry 1. Each action
    // returns the position the play is to start from.
    struct Row {
        const char* name;
        std::function<DiscFrame(DiscFrame at, DiscFrame firstEnd)> act;
        bool movesOn;
    };
    const auto play = [this] { transport.play(std::nullopt, std::nullopt, true, EndAction::moveOn); };
    const Row rows[] = {
        {"play",
         [&](DiscFrame at, DiscFrame) {
             play();
             return at;
         },
         true},
        {"stop, play",
         [&](DiscFrame at, DiscFrame) {
             transport.stop();
             play();
             return at;
         },
         true},
        {"seek ahead, play",
         [&](DiscFrame at, DiscFrame) {
             transport.seek(at + kFramesPerSecond / 2);
             play();
             return at + kFramesPerSecond / 2;
         },
         true},
        {"pause, stop, play",
         [&](DiscFrame at, DiscFrame) {
             transport.pause();
             transport.stop();
             play();
             return at;
         },
         true},
        {"seek back into entry 1, play",
         [&](DiscFrame, DiscFrame firstEnd) {
             transport.seek(firstEnd - kFramesPerSecond);
             play();
             return firstEnd - kFramesPerSecond;
         },
         false},
    };
    const std::vector<unsigned long> orders[] = {{1, 2, 3}, {3, 1, 2}, {2, 1}};
    for (const auto& row : rows) {
        for (const auto& order : orders) {
            SCOPED_TRACE(std::string(row.name) + " in order " + ::testing::PrintToString(order));
            load(order);
            play();
            // Entry length in ms at 75 sectors a second: track 1 gives 150 * 1000 / 75 = 2000,
            // track 3 gives 4000, track 2 gives 3000.
            const auto entryMs = static_cast<std::uint32_t>(kSectors[order[0] - 1] * 1000 / 75);
            clock.holdPosted(true);
            // 100 ms past the end of entry 1 with reports held, so audio is already in entry 2 but
            // the end is unhandled.
            clock.advance(entryMs + 100);
            const DiscFrame at = transport.position();
            ASSERT_EQ(transport.trackTimeAt(at).track(), order[1]) << "heard in entry 2";
            events.clear();
            const std::uint64_t start = streamIndexNow();
            // firstEnd is the end of entry 1's track, used by the row that seeks back before it.
            const DiscFrame from = row.act(at, trackEnd(static_cast<unsigned>(order[0])));
            clock.holdPosted(false);
            clock.advance(100);

            // Moving on lands in entry 2 with one start report at the play's position; seeking
            // back stays in entry 1 with no report.
            const unsigned long entry = row.movesOn ? 2 : 1;
            const unsigned track = static_cast<unsigned>(order[entry - 1]);
            EXPECT_EQ(transport.currentEntry(), entry);
            EXPECT_EQ(transport.mode(), Mode::playing);
            // The first frame heard after the action comes from the play's start position, counted
            // from its track's start.
            EXPECT_EQ(heard(start), (FakeDiscDrive::Origin{track, from - trackStart(track)}));
            std::vector<std::string> starts;
            for (const auto& e : events) {
                if (e.what == "track")
                    starts.push_back(e.what + " " + std::to_string(e.track) + " at " +
                                     std::to_string(e.position));
            }
            const std::vector<std::string> expected =
                row.movesOn ? std::vector<std::string>{"track " + std::to_string(track) + " at " +
                                                       std::to_string(from)}
                            : std::vector<std::string>{};
            EXPECT_EQ(starts, expected);
            // Leaves the transport stopped before the next row loads again.
            transport.stop();
        }
    }
}

TEST_F(AudioCdTransportTest, APlayThatFailsStopsWithoutANotification)
{
    load();
    transport.play(std::nullopt, std::nullopt, true, EndAction::moveOn);
    clock.advance(500);
    // Takes the disc out mid-play, so further reads fail.
    drive->remove();
    events.clear();
    clock.advance(3000);
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(transport.mode(), Mode::stopped);
}

TEST_F(AudioCdTransportTest, AWaitingPlayStaysAtItsEnd)
{
    load();
    // With EndAction::stay the one-second range ends stopped at its end position: one tick at 0.5
    // s, no track start and the entry unchanged.
    transport.play(trackStart(1), trackStart(1) + 44100, true, EndAction::stay);
    events.clear();
    clock.advance(2000);
    EXPECT_EQ(summary(), std::vector<std::string>{"tick 1"}) << "no track start";
    EXPECT_EQ(transport.mode(), Mode::stopped);
    EXPECT_EQ(transport.position(), trackStart(1) + 44100);
    EXPECT_EQ(transport.currentEntry(), 1u);
}

TEST_F(AudioCdTransportTest, AnObserverMayStartASegmentInsideATrackStart)
{
    // What the player's music scan does: on a track start, stop and play a
    // short segment of the entry; the end of the segment moves on.
    load();
    // On each start of track 1 or 2, stop and play 4410 frames (0.1 s) from 0.1 s into the track;
    // the segment's end moves on to the next entry.
    inside = [this](const Event& e) {
        if (e.what != "track" || e.track == 3)
            return;
        transport.stop();
        transport.play(e.position + 4410, e.position + 8820, true, EndAction::moveOn);
    };
    events.clear();
    // The move reports track 1 at 0 ms with the drive stopped; the hook's segment ends at 100 ms
    // and entry 2 starts, its segment ends at 200 ms and entry 3 starts, which the hook leaves to
    // play whole, its first tick falling at 0.5 s of the track.
    transport.goToEntry(1);
    clock.advance(1000);
    inside = nullptr;

    ASSERT_EQ(summary(), (std::vector<std::string>{"track 1", "track 2", "track 3", "tick 3"}));
    EXPECT_EQ(events[1].ms, 100);
    EXPECT_EQ(events[2].ms, 200);
    EXPECT_EQ(events[2].position, trackStart(3));
    EXPECT_EQ(transport.mode(), Mode::playing) << "the last entry plays whole";
}

} // namespace

namespace {

// Calls endHeardPlay while the end report of a play is still held in the queue, expecting the play
// to end as the report would have ended it and the late report to be dropped.
TEST_F(AudioCdTransportTest, AnEndAlreadyHeardIsHandledWhenAskedAndItsLateReportIsDropped)
{
    // The end of a play has been heard but its report still waits in the
    // queue: asked now, the transport ends the play as the report would, and
    // the report that comes later changes nothing.
    struct Row {
        const char* name;
        std::uint32_t reportedMs; // played with its reports delivered
        std::uint32_t heldMs;     // then with them held
        std::vector<std::string> starts;
        Mode mode;
        unsigned long entry;
    };
    // Entries of 2 and 3 s.
    const Row rows[] = {
        {"the last entry: stopped at its start", 2050, 3050, {"track 2"}, Mode::stopped, 2},
        {"gone on into the next entry", 0, 2100, {"track 2"}, Mode::playing, 2},
        {"not at the end yet", 0, 1900, {}, Mode::playing, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        load({1, 2});
        transport.play(std::nullopt, std::nullopt, true, EndAction::moveOn);
        clock.advance(row.reportedMs);
        clock.holdPosted(true);
        clock.advance(row.heldMs);
        events.clear();

        transport.endHeardPlay();
        clock.holdPosted(false);
        // Releases the held reports; the stale end report must add nothing and change neither mode
        // nor entry.
        clock.advance(50);

        std::vector<std::string> starts;
        for (const auto& e : events) {
            if (e.what == "track")
                starts.push_back(e.what + " " + std::to_string(e.track));
        }
        EXPECT_EQ(starts, row.starts);
        EXPECT_EQ(transport.mode(), row.mode);
        EXPECT_EQ(transport.currentEntry(), row.entry);
        transport.stop();
    }
}

// A clock whose timers come late or early by the amounts given in turn, as
// on a busy machine; everything else is the manual clock's.
class LateTimerClock : public IMMClock {
public:
    // Every call is delegated to the manual clock except createTimer, whose timers fire by the
    // jitter amounts taken in turn.
    LateTimerClock(IMMManualClock& base, std::vector<int> jitterMs) : base(base), jitter(std::move(jitterMs))
    {
    }

    std::int64_t nowMs() const override { return base.nowMs(); }
    std::unique_ptr<Timer> createTimer(Callback callback) override
    {
        return std::make_unique<LateTimer>(*this, std::move(callback));
    }
    // Posted callbacks are not delayed, so they run in the manual clock's order.
    void post(Callback callback) override { base.post(std::move(callback)); }
    void runUntil(const std::function<bool()>& done) override { base.runUntil(done); }
    std::unique_ptr<Pacing> paceAudio(FrameConsumer& consumer) override { return base.paceAudio(consumer); }
    bool isManual() const override { return true; }

private:
    // Wraps a one-shot timer of the base clock and re-arms it itself, so each firing can take its
    // own jitter.
    class LateTimer : public Timer {
    public:
        LateTimer(LateTimerClock& clock, Callback callback) : clock(clock), callback(std::move(callback))
        {
            // The inner callback captures this; the LateTimer is heap-allocated by createTimer, so
            // its address stays fixed.
            inner = clock.base.createTimer([this] { fire(); });
        }
        void start(std::uint32_t intervalMs, Repeat how) override
        {
            interval = intervalMs;
            repeat = how;
            // due is the ideal firing time, kept apart from when the timer actually fired.
            due = clock.nowMs() + intervalMs;
            arm();
        }
        void stop() override { inner->stop(); }
        bool isActive() const override { return inner->isActive(); }

    private:
        void arm()
        {
            // Clamps to now, so an early jitter larger than the time left fires at once instead of
            // asking for a negative delay; at is never before now, so the subtraction is never
            // negative.
            const std::int64_t at = std::max(due + clock.nextJitter(), clock.nowMs());
            inner->start(static_cast<std::uint32_t>(at - clock.nowMs()), Repeat::once);
        }
        void fire()
        {
            if (repeat == Repeat::periodic) {
                // Steps from the ideal time rather than the actual firing time, so jitter never
                // adds up: with a 1000 ms interval and jitter +400, -400, the firings come at 1400
                // and 1600 ms, due staying 1000 then 2000.
                due += interval;
                // Re-arms before running the callback, so a stop() made inside the callback
                // cancels the timer just armed.
                arm();
            }
            callback();
        }

        LateTimerClock& clock;
        Callback callback;
        std::unique_ptr<Timer> inner;
        std::uint32_t interval = 0;
        Repeat repeat = Repeat::once;
        std::int64_t due = 0;
    };

    // Wraps round the list, and the count is kept by the clock, so all its timers draw from one
    // sequence.
    int nextJitter() { return jitter[next++ % jitter.size()]; }

    IMMManualClock& base;
    std::vector<int> jitter;
    std::size_t next = 0;
};

class TickRecorder : public AudioCdTransport::Listener {
public:
    void positionTick(const IMMTrackTime& time) override
    {
        // Keeps whole seconds of each tick's track time, dropping the fraction.
        seconds.push_back(time.minutes() * 60 + time.seconds());
    }
    void trackStarted(const IMMTrackTime&) override {}
    std::vector<unsigned> seconds;
};

TEST(AudioCdTransportTicks, TicksThatComeLateOrEarlyStillStepOneSecondASecond)
{
    // A sound server holds 25 ms, so what is heard is always that much behind
    // what was handed out; the timers come up to 400 ms late or early.
    const std::vector<int> jitters[] = {{0}, {30, -30}, {400, -400, 250, 0, -150, 399, -399}, {-300}, {300}};
    for (const auto& jitter : jitters) {
        SCOPED_TRACE(::testing::PrintToString(jitter));
        IMMManualClock manual;
        LateTimerClock clock(manual, jitter);
        // One 40 s track, longer than the 30 s played, so no end is reached.
        auto drive = std::make_shared<FakeDiscDrive>(std::vector<std::uint32_t>{75 * 40});
        AudioEngine engine(drive, manual, AudioEngine::Reading::onDemand);
        IMMCaptureOutput capture;
        // 1100 frames at 44100 frames a second is about 25 ms held back.
        capture.setQueueFrames(1100);
        capture.start(engine, manual);
        TickRecorder ticks;
        AudioCdTransport transport(clock, engine, ticks);
        transport.load(IMMAudioCDContents(std::make_shared<IMMDiscToc>(drive->readToc()), "0a000001", {1}));

        transport.play(std::nullopt, std::nullopt, true, AudioCdTransport::EndAction::moveOn);
        // 20 s of play, 0.7 s paused, then 10.2 s more: about 30 s heard in all.
        manual.advance(20000);
        transport.pause();
        manual.advance(700);
        transport.play(std::nullopt, std::nullopt, true, AudioCdTransport::EndAction::moveOn);
        manual.advance(10200);
        capture.stop();

        // 30 s heard: about one tick a second, each showing the next second.
        EXPECT_GE(ticks.seconds.size(), 29u);
        EXPECT_LE(ticks.seconds.size(), 31u);
        // The i-th tick must show second i, so no second is skipped or repeated across the pause
        // or the jitter.
        for (std::size_t i = 0; i < ticks.seconds.size(); ++i)
            EXPECT_EQ(ticks.seconds[i], i)
                << "tick " << i << " of " << ::testing::PrintToString(ticks.seconds);
    }
}

} // namespace

/*
 * Tests IMMAudioCD against DeviceTestEnvironment's synthetic drive and three-track disc. The
 * environment's clock moves only through env.advance, and what the drive played can be read back
 * with heardAt and framesFrom. open builds the device and a NotificationRecorder whose
 * onNotification records the device's mode at each notification, and modesSeen collects those
 * modes. The tests cover opening, failed opens, an empty drive, insertion and removal, the door,
 * play orders stored through TitlesStore, titles, time formats, ranged and waiting plays,
 * unreadable sectors, position ticks, volume ramps, skips and scans.
 */
#include "DeviceTestEnvironment.h"
#include "IException.h"
#include "IMMAudioCD.h"
#include "IMMDeviceEnvironment.h"
#include "IProfile.h"
#include "NotificationRecorder.h"
#include "TitlesStore.h"

#include <QTimer>

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using Strings = std::vector<std::string>;

// Device times in units of 1/3000 s for the default disc: tracks of 8, 6 and 10 s from the 2 s lead-in.
constexpr std::uint32_t kStart1 = 6000;
// 6000 + 8 * 3000 gives kStart2 = 30000, then kStart3 = 48000 and kEnd3 = 78000 units.
constexpr std::uint32_t kStart2 = kStart1 + 8 * 3000;
constexpr std::uint32_t kStart3 = kStart2 + 6 * 3000;
constexpr std::uint32_t kEnd3 = kStart3 + 10 * 3000;

std::string modeName(unsigned long mode)
{
    // Unknown modes fall back to "mode N", so a failure shows the raw number.
    switch (mode) {
    case IMMDevice::notReady:
        return "not ready";
    case IMMDevice::paused:
        return "paused";
    case IMMDevice::playing:
        return "playing";
    case IMMDevice::stopped:
        return "stopped";
    }
    return "mode " + std::to_string(mode);
}

class AudioCDTest : public testing::Test {
protected:
    explicit AudioCDTest(DeviceTestEnvironment::Disc disc = DeviceTestEnvironment::Disc::inDrive)
        : env(DeviceTestEnvironment::defaultTracks(), disc)
    {
    }

    // Builds the device and starts recording its notifications, with the mode
    // each one found the device in.
    IMMAudioCD& open()
    {
        // The recorder is dropped first because it was constructed from the device it watches,
        // then the old device, before a new one is made.
        recorder.reset();
        device.reset();
        device = std::make_unique<IMMAudioCD>(env.titlesProfile());
        recorder = std::make_unique<NotificationRecorder>(*device);
        // The lambda reaches the device through the fixture, so it always reads the device being
        // observed; modesSeen later reads what it returned from each event's note.
        recorder->onNotification = [this](const NotificationRecorder::Event&) { return modeName(device->mode()); };
        return *device;
    }

    std::vector<std::string> modesSeen() const
    {
        std::vector<std::string> modes;
        for (const auto& e : recorder->deviceEvents())
            modes.push_back(e.note);
        return modes;
    }

    void storeProgram(const std::vector<unsigned long>& tracks)
    {
        TitlesStore(env.titlesProfile()).setProgram(env.discId(), tracks);
    }

    DeviceTestEnvironment env;
    std::unique_ptr<IMMAudioCD> device; // goes before the environment
    std::unique_ptr<NotificationRecorder> recorder;

    void TearDown() override
    {
        // Same order as in open, run while env is still alive.
        recorder.reset();
        device.reset();
    }
};

class AudioCDWithoutDiscTest : public AudioCDTest {
protected:
    AudioCDWithoutDiscTest() : AudioCDTest(DeviceTestEnvironment::Disc::outOfDrive) {}
};

TEST_F(AudioCDTest, OpensWithTheStoredPlayOrderInItsOwnTimeFormat)
{
    // The device starts on the first stored entry, track 3, so its position in
    // track-minute-second-frame format is 3, with the track in the low byte.
    storeProgram({3, 1});
    IMMAudioCD& cd = open();

    EXPECT_TRUE(cd.isAcquired());
    EXPECT_TRUE(cd.isMediaPresent());
    EXPECT_EQ(cd.mode(), IMMDevice::stopped);
    EXPECT_EQ(cd.timeFormat(), IMMTime::trackMinuteSecondFrame);
    EXPECT_EQ(cd.program().tracks(), (std::vector<unsigned long>{3, 1}));
    EXPECT_EQ(cd.program().discId(), env.discId());
    EXPECT_EQ(cd.uniqueDiscIdentifier(), env.discId());
    EXPECT_EQ(cd.uniqueDiscIdentifier().size(), 8u);
    EXPECT_EQ(cd.numberOfTracks(), 3u);
    EXPECT_EQ(cd.position().value(), 3u) << "track 3, 00:00:00";
    EXPECT_TRUE(recorder->events().empty()) << "the load's track start reached no observer";
}

TEST_F(AudioCDTest, AStoredPlayOrderNamingTracksTheDiscLacksIsReadSoundly)
{
    // Tracks 7 and 0 are not on the three-track disc and are dropped, leaving {2}, and play then
    // starts with track 2.
    storeProgram({7, 2, 0});
    IMMAudioCD& cd = open();
    EXPECT_EQ(cd.program().tracks(), std::vector<unsigned long>{2});
    cd.play();
    env.advance(500);
    EXPECT_EQ(env.trackHeardAt(env.nowMs() - 1), 2u);
}

TEST_F(AudioCDTest, AFailedOpenRaises)
{
    struct Row {
        const char* name;
        IMMDeviceEnvironment::DriveFactory factory;
        unsigned long deviceIndex;
    };
    const Row rows[] = {
        {"the drive refuses", [] () -> std::shared_ptr<DiscDrive> { throw IDeviceError("Cannot open /dev/sr9"); }, 0},
        {"no drive at all", [] { return std::shared_ptr<DiscDrive>(); }, 0},
        {"a device other than CDAUDIO", {}, 1},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        if (row.factory)
            IMMDeviceEnvironment::setDriveFactory(row.factory);
        EXPECT_THROW(IMMAudioCD(env.titlesProfile(), true, row.deviceIndex), IDeviceError);
    }
}

TEST_F(AudioCDTest, OpensTheDriveAsideWhileEventsAreDispatched)
{
    // The drive opens only once an event posted to this thread has run.
    std::mutex mutex;
    std::condition_variable changed;
    bool dispatched = false;
    // The no-op deleter keeps the device from deleting the drive object that env owns.
    std::shared_ptr<DiscDrive> drive = std::shared_ptr<SyntheticDiscDrive>(&env.drive(), [](auto*) {});
    // The factory waits up to 10 s for the posted timer, failing with an IDeviceError instead of
    // hanging if the constructor never dispatches events.
    IMMDeviceEnvironment::setDriveFactory([&, drive] {
        std::unique_lock lock(mutex);
        if (!changed.wait_for(lock, std::chrono::seconds(10), [&] { return dispatched; }))
            throw IDeviceError("The constructor dispatched no event while the drive opened");
        return drive;
    });
    // A zero-delay timer is posted to this thread and runs only when something dispatches events.
    QTimer::singleShot(0, [&] {
        const std::lock_guard lock(mutex);
        dispatched = true;
        changed.notify_all();
    });
    IMMAudioCD& cd = open();
    EXPECT_TRUE(cd.isMediaPresent());
}

TEST_F(AudioCDWithoutDiscTest, TheCallsThatNeedADiscRaise)
{
    IMMAudioCD& cd = open();
    EXPECT_EQ(cd.mode(), IMMDevice::notReady);
    EXPECT_FALSE(cd.isMediaPresent());
    EXPECT_EQ(cd.program().numberOfEntries(), 0u);
    EXPECT_EQ(cd.uniqueDiscIdentifier(), "");

    // Every call that needs a disc; each must throw an IDeviceError whose text begins with the
    // same prefix.
    const std::pair<const char*, std::function<void()>> calls[] = {
        {"play", [&] { cd.play(); }},
        {"stop", [&] { cd.stop(); }},
        {"pause", [&] { cd.pause(); }},
        {"goToEntry", [&] { cd.goToEntry(1); }},
        {"skipForward", [&] { cd.skipForward(); }},
        {"skipBackward", [&] { cd.skipBackward(); }},
        {"startScanningForward", [&] { cd.startScanningForward(); }},
        {"startScanningBackward", [&] { cd.startScanningBackward(); }},
        {"setProgram", [&] { cd.setProgram(cd.program()); }},
        {"discTitle", [&] { (void)cd.discTitle(); }},
        {"trackTitle", [&] { (void)cd.trackTitle(1); }},
        {"setDiscTitle", [&] { cd.setDiscTitle("x"); }},
        {"setTrackTitle", [&] { cd.setTrackTitle("x", 1); }},
        {"numberOfTracks", [&] { (void)cd.numberOfTracks(); }},
        {"position", [&] { (void)cd.position(); }},
        {"seek", [&] { cd.seek(IMMTime(6000)); }},
    };
    for (const auto& [name, call] : calls) {
        SCOPED_TRACE(name);
        try {
            call();
            ADD_FAILURE() << "no exception";
        } catch (const IDeviceError& e) {
            // rfind starting at position 0 returns 0 only when the text begins with the prefix.
            EXPECT_EQ(std::string(e.text()).rfind("No disc in the drive synthetic drive: cannot ", 0), 0u)
                << e.text();
        }
    }
    // None of the failed calls produced a notification.
    EXPECT_TRUE(recorder->deviceEvents().empty());
}

TEST_F(AudioCDWithoutDiscTest, InsertionLoadsThenReportsTheMediaThenPlaysWhenAsked)
{
    struct Row {
        bool autoPlay;
        Strings modes;
        unsigned long modeAfter;
    };
    const Row rows[] = {
        {true, {"stopped", "stopped"}, IMMDevice::playing},
        {false, {"stopped", "stopped"}, IMMDevice::stopped},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.autoPlay ? "play on insertion" : "no play on insertion");
        // Each row removes the disc again, because the previous row inserted it.
        env.drive().remove();
        IMMAudioCD& cd = open();
        cd.enableAutoPlay(row.autoPlay);
        cd.setTimeFormat(IMMTime::milliseconds);
        env.advance(1000);
        // Cleared so that only the insertion's notifications are checked: a track start for track
        // 1, then media loaded with word 1.
        recorder->clear();
        env.drive().insert();
        env.advance(1000);

        ASSERT_EQ(recorder->summary(), (Strings{"track 1", "media 1"}));
        EXPECT_EQ(recorder->deviceEvents()[1].word, 1u);
        // Both notifications find the device stopped even with autoPlay, so play starts only after
        // observers have handled them.
        EXPECT_EQ(modesSeen(), row.modes) << "the play comes after the observers handled media loaded";
        EXPECT_EQ(cd.mode(), row.modeAfter);
        EXPECT_EQ(cd.timeFormat(), IMMTime::trackMinuteSecondFrame);
        env.advance(500);
        if (row.autoPlay)
            EXPECT_EQ(env.trackHeardAt(env.nowMs() - 1), 1u);
        else
            EXPECT_FALSE(env.heardAt(env.nowMs() - 1));
    }
}

TEST_F(AudioCDTest, RemovalWhilePlayingReportsOnlyMediaLoaded0)
{
    IMMAudioCD& cd = open();
    cd.play();
    env.advance(1500);
    recorder->clear();
    // Removal during play gives only a media-loaded 0, with no track or mode notification, then
    // the device is notReady with an empty program.
    env.drive().remove();
    env.advance(1000);

    ASSERT_EQ(recorder->summary(), Strings{"media 0"});
    EXPECT_EQ(recorder->deviceEvents()[0].word, 0u);
    EXPECT_FALSE(cd.isMediaPresent());
    EXPECT_EQ(cd.mode(), IMMDevice::notReady);
    EXPECT_EQ(cd.program().numberOfEntries(), 0u);

    // Reinserting repeats the insertion sequence after the earlier "media 0".
    env.drive().insert();
    env.advance(1000);
    EXPECT_EQ(recorder->summary(), (Strings{"media 0", "track 1", "media 1"}));
}

TEST_F(AudioCDTest, OpeningTheDoorStopsAndTheNextPollSeesTheDiscGone)
{
    IMMAudioCD& cd = open();
    cd.lockDoor();
    EXPECT_TRUE(env.drive().isDoorLocked());
    cd.unlockDoor();
    EXPECT_FALSE(env.drive().isDoorLocked());
    cd.play();
    env.advance(300);
    // The stop comes before openDoor; the eject reaches the drive once, and the removal shows up
    // within a second of polling as "media 0" alone.
    cd.stop();
    cd.openDoor();
    EXPECT_EQ(env.drive().ejectCount(), 1u);
    env.advance(1000);
    EXPECT_EQ(recorder->summary(), Strings{"media 0"});
}

TEST_F(AudioCDTest, StoringAPlayOrderWhilePlayingStopsThenReportsItsFirstEntry)
{
    IMMAudioCD& cd = open();
    cd.goToEntry(2);
    cd.play();
    env.advance(1200);
    recorder->clear();

    IMMAudioCDContents order = cd.program();
    IMMAudioCDContents::Cursor cursor(order);
    // The copy is emptied, then each addEntryAsFirst puts its track in front, so 1 and then 3 give
    // {3, 1}.
    while (order.numberOfEntries() > 0) {
        cursor.setToFirst();
        order.removeEntryAt(cursor);
    }
    order.addEntryAsFirst(1).addEntryAsFirst(3);
    // Storing while playing stops the device, then reports track 3 at kStart3 = 48000 with the
    // mode stopped, and the order is also saved for this disc.
    cd.setProgram(order);

    ASSERT_EQ(recorder->summary(), Strings{"track 3"});
    EXPECT_EQ(modesSeen(), Strings{"stopped"});
    EXPECT_EQ(recorder->deviceEvents()[0].time.value(), kStart3);
    EXPECT_EQ(cd.mode(), IMMDevice::stopped);
    EXPECT_EQ(cd.program().tracks(), (std::vector<unsigned long>{3, 1}));
    EXPECT_EQ(TitlesStore(env.titlesProfile()).program(env.discId(), env.disc().toc()),
              (std::vector<unsigned long>{3, 1}));
}

TEST_F(AudioCDTest, APlayOrderOfAnotherDiscFailsTheAssertionAfterTheStop)
{
    IMMAudioCD& cd = open();
    cd.play();
    env.advance(300);
    // A play order carrying a different disc id; the stop happens before the assertion fails, and
    // the old order {1, 2, 3} stays.
    const IMMAudioCDContents foreign(cd.program().sharedToc(), "0badd15c", {2});
    try {
        cd.setProgram(foreign);
        FAIL() << "no exception";
    } catch (const IAssertionFailure& e) {
        EXPECT_EQ(e.text(), "uniqueDiscIdentifier() == prog.discId()");
    }
    EXPECT_EQ(cd.mode(), IMMDevice::stopped);
    EXPECT_EQ(cd.program().tracks(), (std::vector<unsigned long>{1, 2, 3}));
}

TEST_F(AudioCDTest, TitlesGoToTheProfileOfTheDiscInTheDrive)
{
    IMMAudioCD& cd = open();
    EXPECT_EQ(cd.discTitle(), "");
    cd.setDiscTitle("abc");
    cd.setTrackTitle("Ten", 10);
    cd.setTrackTitle("", 2);
    EXPECT_EQ(cd.discTitle(), "abc");
    EXPECT_EQ(cd.trackTitle(10), "Ten");
    EXPECT_EQ(cd.trackTitle(2), "");
    // Titles are kept under "IMMAudioCD" plus the disc id, with the disc title under
    // IMMAudioCDDiscTitle and each track under its number.
    const std::string application = "IMMAudioCD" + env.discId();
    EXPECT_EQ(env.titlesProfile().elementWithKey("IMMAudioCDDiscTitle", application.c_str()), "abc");
    // An empty title still writes the key "2".
    EXPECT_TRUE(env.titlesProfile().containsKeyName("2", application.c_str()));
}

TEST_F(AudioCDTest, PositionsAreGivenAndTakenInTheCurrentTimeFormat)
{
    struct Row {
        IMMTime::Format format;
        std::uint32_t seekTo;
        std::uint32_t units; // the same position in 1/3000 s
    };
    // Milliseconds give 3 units each, so 10000 ms is 30000; mmTime is the units themselves. Track
    // format packs track, minutes, seconds and frames from low byte to high, and a frame is 3000 /
    // 75 = 40 units. So track 2 plus 1 s and 10 frames is 30000 + 3000 + 400 = 33400, and track 3
    // plus 9 s and 74 frames is 48000 + 27000 + 2960 = 77960.
    const Row rows[] = {
        {IMMTime::milliseconds, 10000, 30000},
        {IMMTime::mmTime, kStart2 + 4500, kStart2 + 4500},
        // Track 2, 1 s and 10 frames in.
        {IMMTime::trackMinuteSecondFrame, 2u | 0u << 8 | 1u << 16 | 10u << 24, kStart2 + 3000 + 400},
        {IMMTime::trackMinuteSecondFrame, 3u | 0u << 8 | 9u << 16 | 74u << 24, kStart3 + 9 * 3000 + 74 * 40},
    };
    IMMAudioCD& cd = open();
    for (const auto& row : rows) {
        SCOPED_TRACE(row.seekTo);
        cd.setTimeFormat(row.format);
        cd.seek(IMMTime(row.seekTo));
        EXPECT_EQ(cd.position().value(), row.seekTo);
        // Reading back in mmTime shows the same instant in units.
        cd.setTimeFormat(IMMTime::mmTime);
        EXPECT_EQ(cd.position().value(), row.units);
    }
    // Format value 3 is refused.
    EXPECT_THROW(cd.setTimeFormat(static_cast<IMMTime::Format>(3)), IInvalidParameter);
    cd.setTimeFormat(IMMTime::trackMinuteSecondFrame);
    EXPECT_THROW(cd.seek(IMMTime(7)), IInvalidParameter) << "no track 7";
}

TEST_F(AudioCDTest, APlayBetweenTwoTimesInMillisecondsPlaysThatRangeThenMovesOn)
{
    // The player's music-scan segment: 5 s to 7 s into entry 1.
    IMMAudioCD& cd = open();
    cd.setTimeFormat(IMMTime::milliseconds);
    // kStart1 / 3 = 2000 ms is where track 1 begins, so the range is 7000 to 9000 ms.
    const std::uint32_t startMs = kStart1 / 3;
    const std::int64_t asked = env.nowMs();
    cd.play(IMMTime(startMs + 5000), IMMTime(startMs + 7000));
    // Changing the format after the call leaves the range already given unchanged.
    cd.setTimeFormat(IMMTime::trackMinuteSecondFrame);
    env.advance(2500);

    const auto first = env.heardAt(asked + 100);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->track, 1u);
    EXPECT_NEAR(first->seconds(), 5.1, 0.02);
    // The 2 s range gives two ticks, then play moves on to track 2 without stopping.
    EXPECT_EQ(recorder->summary(), (Strings{"tick", "tick", "track 2", "tick"}));
    EXPECT_EQ(modesSeen().back(), "playing");
    EXPECT_EQ(env.trackHeardAt(asked + 2100), 2u);
}

TEST_F(AudioCDTest, UnreadableSectorsPlayAsSilenceAndThePlayGoesOn)
{
    // 75 sectors make one second, so 150 sectors is 2 s in.
    env.drive().addUnreadableRange(150, 75); // the third second of track 1
    IMMAudioCD& cd = open();
    const std::int64_t start = env.nowMs();
    cd.play();
    env.advance(9000);
    EXPECT_EQ(env.trackHeardAt(start + 1500), 1u);
    EXPECT_FALSE(env.heardAt(start + 2500)) << "silence where the disc cannot be read";
    // After the silence, play is 3.5 s into the track, so the unreadable second did not delay the
    // timing.
    EXPECT_NEAR(env.heardAt(start + 3500)->seconds(), 3.5, 0.02);
    const Strings events = recorder->summary();
    // Track 2 is reported once despite the gap.
    EXPECT_EQ(std::count(events.begin(), events.end(), "track 2"), 1);
    EXPECT_EQ(env.trackHeardAt(start + 8500), 2u);
}

TEST_F(AudioCDTest, EveryTickTellsWhatIsHeardAtThatMoment)
{
    IMMAudioCD& cd = open();
    std::vector<std::pair<std::int64_t, IMMTrackTime>> ticks;
    recorder->onNotification = [&](const NotificationRecorder::Event& e) {
        // Keeps only the position timer's notifications, each with the clock at delivery.
        if (e.id == IMMAudioCD::positionTimerId)
            ticks.emplace_back(env.nowMs(), e.time);
        return std::string();
    };
    cd.play();
    env.advance(9500);
    // 0.5 to 7.5 s in track 1, then 0.5 and 1.5 s in track 2, which began at 8 s.
    ASSERT_EQ(ticks.size(), 10u);
    // Ten ticks spanning 9000 ms give one tick per second.
    EXPECT_EQ(ticks.back().first - ticks.front().first, 9000);
    for (const auto& [ms, time] : ticks) {
        SCOPED_TRACE(ms);
        // The sample just before the tick is what was heard when the tick was sent.
        const auto heard = env.heardAt(ms - 1);
        ASSERT_TRUE(heard);
        EXPECT_EQ(heard->track, time.track());
        const double tickSeconds = time.minutes() * 60 + time.seconds() + time.frames() / 75.0;
        // The tolerance is one frame, 1/75 s, plus 1 ms.
        EXPECT_NEAR(heard->seconds(), tickSeconds, 1.0 / 75 + 0.001);
    }
}

TEST_F(AudioCDTest, TheEndOfTheLastEntryLeavesTheDeviceStoppedAtItsStart)
{
    IMMAudioCD& cd = open();
    cd.goToEntry(3);
    cd.play();
    recorder->clear();
    // Entry 3 lasts 10 s, so 11 s covers its end with a second to spare.
    env.advance(11000);
    const auto events = recorder->deviceEvents();
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(recorder->summary().back(), "track 3");
    EXPECT_EQ(events.back().time.value(), kStart3);
    EXPECT_EQ(events.back().note, "stopped");
    // Position 3 is track 3 at 00:00:00, the start of the last entry.
    EXPECT_EQ(cd.position().value(), 3u);
    EXPECT_FALSE(env.heardAt(env.nowMs() - 1));
}

TEST_F(AudioCDTest, AFadeInRisesSmoothlyFromSilenceToTheLevelOverOneSecond)
{
    IMMAudioCD& cd = open();
    cd.setVolume(0);
    const std::int64_t before = env.nowMs();
    // A notify ramp from 0 to 70 over 1000 ms must return without the clock moving.
    cd.setVolume(70, IMMDevice::allChannels, IMMMillisecondTime(1000), IMMDevice::notify);
    EXPECT_EQ(env.nowMs(), before) << "a notify ramp returns at once";
    cd.play();
    env.advance(1500);

    // The gain heard over 10 ms windows: the captured level against the disc's own.
    const auto gainAt = [&](std::int64_t ms) {
        // offset counts frames since play began, indexing the same samples of track 1 on the disc.
        const std::uint64_t offset = env.frameAtMs(before + ms) - env.frameAtMs(before);
        const auto frames = env.framesFrom(before + ms, 441);
        double heard = 0;
        double original = 0;
        for (std::uint64_t i = 0; i < frames.size(); ++i) {
            heard += std::abs(frames[i].left);
            original += std::abs(env.disc().sampleAt(1, static_cast<std::uint32_t>(offset + i)).left);
        }
        return heard / original;
    };
    EXPECT_LT(gainAt(0), 0.008);
    double previous = -1;
    for (std::int64_t ms = 20; ms < 1000; ms += 20) {
        SCOPED_TRACE(ms);
        const double gain = gainAt(ms);
        // The window's midpoint is 5 ms after ms, so at 500 ms the gain is near 0.7 * 505 / 1000 =
        // 0.3535, and it must keep rising.
        EXPECT_NEAR(gain, 0.7 * (ms + 5) / 1000.0, 0.01);
        EXPECT_GT(gain, previous);
        previous = gain;
    }
    EXPECT_NEAR(gainAt(1000), 0.7, 0.005);
    // Past 1000 ms the level holds at 0.7.
    EXPECT_NEAR(gainAt(1400), 0.7, 0.005);
}

TEST_F(AudioCDTest, AWaitingRampReturnsWhenTheLevelIsReached)
{
    IMMAudioCD& cd = open();
    cd.setVolume(0);
    const std::int64_t before = env.nowMs();
    recorder->clear();
    cd.setVolume(100, IMMDevice::allChannels, IMMMillisecondTime(500), IMMDevice::wait);
    // A waiting ramp returns between 500 and 510 ms later, with exactly one command-notify.
    EXPECT_GE(env.nowMs() - before, 500);
    EXPECT_LE(env.nowMs() - before, 510);
    ASSERT_EQ(recorder->events().size(), 1u);
    EXPECT_EQ(recorder->events()[0].id, IMMDevice::commandNotifyId);
}

TEST_F(AudioCDTest, TheVolumeOfOneChannelLeavesTheOtherAlone)
{
    IMMAudioCD& cd = open();
    cd.setVolume(50, IMMDevice::leftChannel);
    const std::int64_t start = env.nowMs();
    cd.play();
    env.advance(200);
    const auto frames = env.framesFrom(start + 100, 100);
    const std::uint64_t offset = env.frameAtMs(start + 100) - env.frameAtMs(start);
    for (std::uint64_t i = 0; i < frames.size(); ++i) {
        const auto original = env.disc().sampleAt(1, static_cast<std::uint32_t>(offset + i));
        // Halving the left channel stays within 0.5 of the rounded result, while the right samples
        // are exactly equal.
        EXPECT_NEAR(frames[i].left, original.left * 0.5, 0.5);
        EXPECT_EQ(frames[i].right, original.right);
    }
}

TEST_F(AudioCDTest, CommandsDoneWithWaitAreEachReportedOnce)
{
    struct Row {
        const char* name;
        std::function<void(IMMAudioCD&)> call;
        std::size_t reports;
    };
    // Calls given no wait or notify argument here report once, play reports nothing, and notify
    // calls and the mode query report nothing.
    const Row rows[] = {
        {"stop wait", [](IMMAudioCD& cd) { cd.stop(); }, 1},
        {"pause wait", [](IMMAudioCD& cd) { cd.pause(); }, 1},
        {"seek wait", [](IMMAudioCD& cd) { cd.seek(IMMTime(2)); }, 1},
        {"volume wait", [](IMMAudioCD& cd) { cd.setVolume(40); }, 1},
        {"time format wait", [](IMMAudioCD& cd) { cd.setTimeFormat(IMMTime::trackMinuteSecondFrame); }, 1},
        {"lock wait", [](IMMAudioCD& cd) { cd.lockDoor(); }, 1},
        {"play notify", [](IMMAudioCD& cd) { cd.play(); }, 0},
        {"stop notify", [](IMMAudioCD& cd) { cd.stop(IMMDevice::notify); }, 0},
        {"volume notify", [](IMMAudioCD& cd) { cd.setVolume(40, IMMDevice::allChannels, {}, IMMDevice::notify); }, 0},
        {"mode", [](IMMAudioCD& cd) { (void)cd.mode(); }, 0},
    };
    IMMAudioCD& cd = open();
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        recorder->clear();
        row.call(cd);
        std::size_t reports = 0;
        for (const auto& e : recorder->events())
            reports += e.id == IMMDevice::commandNotifyId;
        EXPECT_EQ(reports, row.reports);
    }
}

TEST_F(AudioCDTest, AWaitingPlayReturnsAtItsEndAndMovesNowhere)
{
    IMMAudioCD& cd = open();
    cd.setTimeFormat(IMMTime::mmTime);
    const std::int64_t before = env.nowMs();
    // From kStart1 to kStart1 + 3000 is 1 s of track 1; waiting returns after about a second with
    // one tick and leaves the position at the range's end.
    cd.play(IMMTime(kStart1), IMMTime(kStart1 + 3000), true, IMMDevice::wait);
    EXPECT_NEAR(static_cast<double>(env.nowMs() - before), 1000, 10);
    EXPECT_EQ(recorder->summary(), Strings{"tick"}) << "no track start";
    EXPECT_EQ(cd.mode(), IMMDevice::stopped);
    EXPECT_EQ(cd.position().value(), kStart1 + 3000);
}

TEST_F(AudioCDTest, MovingToAnEntryReportsInsideTheCall)
{
    IMMAudioCD& cd = open();
    cd.play();
    env.advance(400);
    recorder->clear();
    // From 0.4 s into entry 1, skipBackward lands on track 3, reports it before returning with the
    // mode noted as stopped, then plays on.
    cd.skipBackward();
    EXPECT_EQ(recorder->summary(), Strings{"track 3"}) << "delivered before skipBackward returned";
    EXPECT_EQ(modesSeen(), Strings{"stopped"});
    EXPECT_EQ(cd.mode(), IMMDevice::playing);
    // Entries are numbered 1 to 3, so 4 and 0 are refused.
    EXPECT_THROW(cd.goToEntry(4), IInvalidParameter);
    EXPECT_THROW(cd.goToEntry(0), IInvalidParameter);
}

TEST_F(AudioCDTest, ScansMoveOneSecondEveryTenthOfASecondSilently)
{
    IMMAudioCD& cd = open();
    cd.goToEntry(3);
    recorder->clear();
    cd.startScanningForward();
    EXPECT_TRUE(cd.isScanning());
    env.advance(1050);
    std::vector<std::uint32_t> steps;
    // Steps are measured from kStart3, where the scan began.
    std::uint32_t last = kStart3;
    for (const auto& e : recorder->deviceEvents()) {
        steps.push_back(e.time.value() - last);
        last = e.time.value();
    }
    // Ten ticks of 3000 units; the tenth reaches the end of track 3 and wraps to entry 1.
    ASSERT_EQ(recorder->summary(), (Strings{"tick", "tick", "tick", "tick", "tick", "tick", "tick", "tick", "tick",
                                            "track 1", "tick"}));
    EXPECT_EQ(std::vector<std::uint32_t>(steps.begin(), steps.begin() + 9), std::vector<std::uint32_t>(9, 3000));
    EXPECT_EQ(recorder->deviceEvents()[9].time.value(), kStart1);
    // The drive stays silent during the scan, and the mode is stopped.
    EXPECT_FALSE(env.heardAt(env.nowMs() - 1)) << "the drive stays silent";
    EXPECT_EQ(cd.mode(), IMMDevice::stopped);

    cd.play();
    // play ends the scan and plays from entry 1.
    EXPECT_FALSE(cd.isScanning());
    env.advance(100);
    EXPECT_EQ(env.trackHeardAt(env.nowMs() - 1), 1u);
}

} // namespace

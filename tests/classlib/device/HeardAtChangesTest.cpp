// What is heard right after each change of the device's state, through an
// output that holds a quarter of a second the way a sound server does: what
// it holds beyond the frames about to be heard must be dropped, never heard
// after the change.
#include "DeviceTestEnvironment.h"
#include "IMMAudioCD.h"
#include "INotification.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <memory>

namespace {

constexpr std::uint32_t kHeldFrames = 11025;     // 250 ms
constexpr std::uint32_t kCheckedFrames = 22050;  // half a second, longer than what is held
// A change leaves the frames about to be heard as they are (10 ms), for the
// new ones to get to the server first.
constexpr std::int64_t kHeardAfterMs = 10;
// The default disc: a lead-in of 2 s, then tracks of 8, 6 and 10 s.
constexpr std::uint32_t kTrack1Ms = 2000;
constexpr std::uint32_t kTrack2Ms = 10000;

std::uint32_t framesOf(double seconds)
{
    return static_cast<std::uint32_t>(std::lround(seconds * 44100));
}

class HeardAtChangesTest : public testing::Test {
protected:
    HeardAtChangesTest()
    {
        env.capture().setQueueFrames(kHeldFrames);
        device = std::make_unique<IMMAudioCD>(env.titlesProfile());
    }

    // The frames heard from clock time `ms` on are the disc's own from the
    // given place, each scaled by `gain`, for half a second.
    ::testing::AssertionResult heardFrom(std::int64_t ms, unsigned track, std::uint32_t frame, double gain = 1.0)
    {
        const auto frames = env.framesFrom(ms, kCheckedFrames);
        for (std::uint32_t i = 0; i < kCheckedFrames; ++i) {
            auto want = env.disc().sampleAt(track, frame + i);
            want.left = static_cast<std::int16_t>(std::lround(want.left * gain));
            want.right = static_cast<std::int16_t>(std::lround(want.right * gain));
            if (frames[i].left != want.left || frames[i].right != want.right) {
                const auto place = env.heardAt(ms);
                return ::testing::AssertionFailure()
                       << "frame " << i << " after the change is not track " << track << " frame " << frame + i
                       << "; heard there: "
                       << (place ? "track " + std::to_string(place->track) + " at " + std::to_string(place->seconds()) +
                                       " s"
                                 : std::string("no mark"));
            }
        }
        return ::testing::AssertionSuccess();
    }

    ::testing::AssertionResult silentFrom(std::int64_t ms)
    {
        const auto frames = env.framesFrom(ms, kCheckedFrames);
        for (std::uint32_t i = 0; i < kCheckedFrames; ++i) {
            if (frames[i].left != 0 || frames[i].right != 0)
                return ::testing::AssertionFailure() << "sound " << i << " frames after the change";
        }
        return ::testing::AssertionSuccess();
    }

    IMMAudioCD& cd() { return *device; }

    void seekMs(std::uint32_t ms)
    {
        cd().setTimeFormat(IMMTime::milliseconds);
        cd().seek(IMMTime(ms));
        cd().setTimeFormat(IMMTime::trackMinuteSecondFrame);
    }

    DeviceTestEnvironment env;
    std::unique_ptr<IMMAudioCD> device;
};

TEST_F(HeardAtChangesTest, NothingFromBeforeAChangeIsHeardAfterIt)
{
    struct Row {
        const char* name;
        std::function<void()> before;
        std::function<void()> change;
        unsigned track; // 0: silence
        std::uint32_t frame;
        double gain;
    };
    // Three seconds after a play from rest is asked for, the place heard is
    // 2.99 s into the track: a play, too, is heard 10 ms after it is asked for.
    // A stop or a scan starts from that place; a pause or a volume change
    // goes on from where it is heard, 10 ms later.
    const Row rows[] = {
        {"stop", [&] { cd().play(); env.advance(3000); }, [&] { cd().stop(); }, 0, 0, 1.0},
        {"play after a stop",
         [&] {
             cd().play();
             env.advance(3000);
             cd().stop();
             env.advance(500);
         },
         [&] { cd().play(); }, 1, framesOf(2.99), 1.0},
        {"pause", [&] { cd().play(); env.advance(3000); }, [&] { cd().pause(); }, 0, 0, 1.0},
        {"resume",
         [&] {
             cd().play();
             env.advance(3000);
             cd().pause();
             env.advance(500);
         },
         [&] { cd().play(); }, 1, framesOf(3.0), 1.0},
        {"play after a scan",
         [&] {
             cd().play();
             env.advance(3000);
             cd().startScanningForward();
             env.advance(300);
         },
         [&] { cd().play(); }, 1, framesOf(5.99), 1.0},
        {"seek while playing", [&] { cd().play(); env.advance(3000); }, [&] { seekMs(kTrack1Ms + 5000); }, 0, 0, 1.0},
        {"play after a seek",
         [&] {
             cd().play();
             env.advance(3000);
             seekMs(kTrack1Ms + 5000);
             env.advance(200);
         },
         [&] { cd().play(); }, 1, framesOf(5.0), 1.0},
        {"another entry while playing", [&] { cd().play(); env.advance(3000); }, [&] { cd().goToEntry(3); }, 3, 0,
         1.0},
        {"volume at once while playing", [&] { cd().play(); env.advance(3000); }, [&] { cd().setVolume(50); }, 1,
         framesOf(3.0), 0.5},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        cd().stop();
        cd().setVolume(100);
        cd().goToEntry(1);
        env.advance(1000);
        row.before();
        const std::int64_t changed = env.nowMs();
        row.change();
        env.advance(1000);
        if (row.track == 0)
            EXPECT_TRUE(silentFrom(changed + kHeardAfterMs));
        else
            EXPECT_TRUE(heardFrom(changed + kHeardAfterMs, row.track, row.frame, row.gain));
    }
}

TEST_F(HeardAtChangesTest, PlayingOnIntoTheNextEntryHearsEveryFrameOnce)
{
    const std::int64_t asked = env.nowMs() + kHeardAfterMs;
    cd().play();
    env.advance(9000);
    EXPECT_TRUE(heardFrom(asked + 7000, 1, framesOf(7.0)));
    const auto frames = env.framesFrom(asked + 7900, framesOf(0.2));
    for (std::uint32_t i = 0; i < frames.size(); ++i) {
        const auto want = i < framesOf(0.1) ? env.disc().sampleAt(1, framesOf(7.9) + i)
                                            : env.disc().sampleAt(2, i - framesOf(0.1));
        ASSERT_EQ(frames[i], (IMMCaptureOutput::Frame{want.left, want.right})) << i;
    }
}

// Plays a music-scan segment at every track start, faded in, as the player does.
class SegmentPlayer : public IObserver {
public:
    explicit SegmentPlayer(IMMAudioCD& device) : device(device) { handleNotificationsFor(device); }
    ~SegmentPlayer() override { stopHandlingNotificationsFor(device); }

    void playSegment(std::uint32_t trackStartMs)
    {
        device.setVolume(0);
        device.setVolume(100, IMMDevice::allChannels, IMMMillisecondTime(1000), IMMDevice::notify);
        device.setTimeFormat(IMMTime::milliseconds);
        device.stop();
        device.play(IMMTime(trackStartMs + 1000), IMMTime(trackStartMs + 3000));
        device.setTimeFormat(IMMTime::trackMinuteSecondFrame);
    }

    IObserver& dispatchNotificationEvent(const INotificationEvent& event) override
    {
        if (event.notificationId() == IMMAudioCD::trackStartedId && armed) {
            armed = false;
            playSegment(kTrack2Ms);
        }
        return *this;
    }
    bool armed = false;

private:
    IMMAudioCD& device;
};

TEST_F(HeardAtChangesTest, AMusicScanSegmentStartsFromSilenceAndFadesIn)
{
    SegmentPlayer segments(cd());
    // Stopped after playing at full level: the output holds silence taken at that level.
    cd().play();
    env.advance(1000);
    cd().stop();
    env.advance(500);
    const std::int64_t first = env.nowMs() + kHeardAfterMs;
    segments.playSegment(kTrack1Ms);
    segments.armed = true;
    env.advance(5000);

    // The first segment (track 1 from 1 s to 3 s) is heard for two seconds;
    // the next one starts at once, from level 0, rising over a second.
    const std::int64_t second = first + 2000;
    const auto levelAt = [&](std::int64_t fromMs, std::uint32_t sourceFrame) {
        const auto frames = env.framesFrom(fromMs, 441);
        double heard = 0;
        double original = 0;
        for (std::uint32_t i = 0; i < frames.size(); ++i) {
            const auto want = env.disc().sampleAt(2, sourceFrame + i);
            heard += static_cast<double>(frames[i].left) * frames[i].left;
            original += static_cast<double>(want.left) * want.left;
        }
        return std::sqrt(heard / original);
    };
    for (const std::int64_t start : {first, second}) {
        int loudest = 0;
        for (const auto& f : env.framesFrom(start, 441))
            loudest = std::max({loudest, std::abs(int{f.left}), std::abs(int{f.right})});
        EXPECT_LT(loudest, 100) << "a segment's first 10 ms are nearly silent, " << start - first << " ms";
    }
    EXPECT_LT(levelAt(second, framesOf(1.0)), 0.01);
    EXPECT_NEAR(levelAt(second + 500, framesOf(1.5)), 0.5, 0.02);
    const auto place = env.heardAt(second + 1500);
    ASSERT_TRUE(place) << "at full level again after the fade-in";
    EXPECT_EQ(place->track, 2u);
    EXPECT_NEAR(place->seconds(), 2.5, 0.02);
}

} // namespace

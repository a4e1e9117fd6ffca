// Where the sound before a change meets the sound after it, through an output
// that holds frames the way a sound server does: a queue, the first part of
// it already in the sink (a quick one, one that lags, one that cannot give
// back what it took in), a server that runs dry, silent and keeping its
// place, while the output is frozen, and one that stops for a while and
// answers nothing. Every frame of the disc must be heard once, in order, at
// the level in force where it is heard, with silence only where it was asked
// for, and a new level must be heard one sink latency after it was asked for.
#include "DeviceTestEnvironment.h"
#include "IMMAudioCD.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

// A run of silence this long is a gap; a tone may cross zero on both channels for a frame.
constexpr std::uint32_t kGapFrames = 8;
// Longer than any server below holds: it runs dry.
constexpr std::uint32_t kFreezeMs = 1200;
// The default disc: a lead-in of 2 s, then tracks of 8, 6 and 10 s.
constexpr std::uint32_t kTrack1Ms = 2000;

std::uint32_t framesOf(double seconds)
{
    return static_cast<std::uint32_t>(std::lround(seconds * 44100));
}

// What the server holds (its sink's part included), and its sink.
struct Server {
    const char* name;
    std::uint32_t heldMs;
    std::uint32_t sinkMs;
    IMMCaptureOutput::Rewinds rewinds;
};

const Server kServers[] = {
    {"QuickSink", 250, 20, IMMCaptureOutput::Rewinds::yes},
    // Stream buffers asked for through PULSE_LATENCY_MSEC=500, 1000 and 2000:
    // the server puts about half of it in the sink.
    {"BufferOf500ms", 500, 230, IMMCaptureOutput::Rewinds::yes},
    {"BufferOf1000ms", 1000, 480, IMMCaptureOutput::Rewinds::yes},
    {"BufferOf2000ms", 2000, 960, IMMCaptureOutput::Rewinds::yes},
    // A null sink with norewinds=1, a pipe sink, a network or Bluetooth sink.
    {"SinkLagging50msWithoutRewinds", 250, 50, IMMCaptureOutput::Rewinds::no},
    {"SinkLagging165msWithoutRewinds", 250, 165, IMMCaptureOutput::Rewinds::no},
    {"SinkLagging165msWithRewinds", 250, 165, IMMCaptureOutput::Rewinds::yes},
};

std::uint32_t framesOfMs(std::uint32_t ms)
{
    return ms * 441 / 10;
}

class JoinsAtChangesTest : public testing::TestWithParam<Server> {
protected:
    JoinsAtChangesTest()
    {
        env.capture().setQueueFrames(framesOfMs(GetParam().heldMs));
        env.capture().setSinkFrames(framesOfMs(GetParam().sinkMs));
        env.capture().setSinkRewinds(GetParam().rewinds);
        device = std::make_unique<IMMAudioCD>(env.titlesProfile());
    }

    IMMAudioCD& cd() { return *device; }

    // A change is heard this long after the sink latency: the frames the sink
    // is about to take in are left as they are, for the new ones to get there
    // first (10 ms, or a quarter of a sink latency that is longer).
    std::int64_t aheadMs() const { return std::max<std::int64_t>(10, GetParam().sinkMs / 4); }

    void seekMs(std::uint32_t ms)
    {
        cd().setTimeFormat(IMMTime::milliseconds);
        cd().seek(IMMTime(ms));
        cd().setTimeFormat(IMMTime::trackMinuteSecondFrame);
    }

    // The output (and the whole player with it) stops writing for a while.
    void freezeMs(std::uint32_t ms)
    {
        env.capture().freeze(framesOf(ms / 1000.0));
        env.advance(ms);
    }

    // The server stops for a while: nothing is heard, and it says nothing.
    void stallMs(std::uint32_t ms)
    {
        env.capture().stall(framesOf(ms / 1000.0));
        stallEndsMs = env.nowMs() + ms;
    }

    // A level asked for while the server is stopped can only be heard once it goes on.
    void setLevel(unsigned long level)
    {
        levelAsked.push_back({std::max(env.nowMs(), stallEndsMs), level / 100.0});
        cd().setVolume(level);
    }

    // Walks what was heard from clock time `fromMs` on, from track 1 frame
    // `frame`: each frame is the next one of the disc at the level in force
    // (or at the next level asked for, from where that is first heard), or
    // silence; the play may move to the places in `jumps`, in order.
    ::testing::AssertionResult everyFrameOnce(std::int64_t fromMs, std::uint32_t frame,
                                              std::optional<std::size_t> gaps,
                                              std::vector<std::uint32_t> jumps = {})
    {
        const std::uint64_t first = env.frameAtMs(fromMs);
        const std::uint64_t count = env.capture().framesConsumed() - first;
        const auto heard = env.capture().frames(first, count);
        std::uint32_t place = frame;
        std::size_t level = 0; // index into levelAsked, 0 before any
        std::size_t jump = 0;
        std::size_t gapsHeard = 0;
        std::uint32_t silent = 0;
        bool sounded = false;
        const auto matches = [&](const IMMCaptureOutput::Frame& f, std::uint32_t at, double gain) {
            const auto want = env.disc().sampleAt(1, at);
            return f.left == static_cast<std::int16_t>(std::lround(want.left * gain)) &&
                   f.right == static_cast<std::int16_t>(std::lround(want.right * gain));
        };
        const auto gainOf = [&](std::size_t i) { return i == 0 ? 1.0 : levelAsked[i - 1].gain; };
        for (std::uint64_t i = 0; i < count; ++i) {
            const auto& f = heard[i];
            const double ms = static_cast<double>(fromMs) + static_cast<double>(i) / 44.1;
            if (matches(f, place, gainOf(level))) {
                // Frames at both levels alike tell nothing about the level.
            } else if (level < levelAsked.size() && matches(f, place, gainOf(level + 1))) {
                ++level;
                // One sink latency after it was asked for and the little more
                // left ahead of it, at the latest (a stopped server's sink
                // may give back what it took in, and hear it sooner).
                const std::int64_t asked = levelAsked[level - 1].ms;
                const std::int64_t sinkMs = GetParam().sinkMs;
                if (ms < static_cast<double>(asked) ||
                    ms > static_cast<double>(asked + sinkMs + aheadMs() + 1))
                    return ::testing::AssertionFailure()
                           << "the level asked for at " << asked << " ms is first heard at " << ms
                           << " ms, with a sink of " << sinkMs << " ms";
            } else if (jump < jumps.size() && matches(f, jumps[jump], gainOf(level))) {
                place = jumps[jump++];
            } else if (f.left == 0 && f.right == 0) {
                // Silence before the first sound is the sink's, not a gap.
                if (++silent == kGapFrames && sounded)
                    ++gapsHeard;
                continue;
            } else {
                const auto where = env.heardAt(static_cast<std::int64_t>(ms));
                return ::testing::AssertionFailure()
                       << "at " << ms << " ms the frame heard is not track 1 frame " << place << " (heard: "
                       << (where ? "track " + std::to_string(where->track) + " frame " +
                                       std::to_string(where->frameInTrack)
                                 : std::string("no mark"))
                       << ")";
            }
            silent = 0;
            sounded = sounded || f.left != 0 || f.right != 0;
            ++place;
        }
        if (gaps && gapsHeard != *gaps)
            return ::testing::AssertionFailure() << gapsHeard << " gaps heard, " << *gaps << " asked for";
        if (jump != jumps.size())
            return ::testing::AssertionFailure() << "only " << jump << " of the moves were heard";
        if (level != levelAsked.size())
            return ::testing::AssertionFailure() << "only " << level << " of the levels asked for were heard";
        return ::testing::AssertionSuccess();
    }

    struct Asked {
        std::int64_t ms = 0;
        double gain = 1.0;
    };
    std::vector<Asked> levelAsked;
    std::int64_t stallEndsMs = 0;
    DeviceTestEnvironment env;
    std::unique_ptr<IMMAudioCD> device;
};

TEST_P(JoinsAtChangesTest, EveryFrameIsHeardOnceAcrossChanges)
{
    struct Row {
        const char* name;
        std::function<void()> changes; // from one second into track 1
        std::size_t gaps;
        std::vector<std::uint32_t> jumps;
        // The output freezes or the server stops for a while: a server that
        // holds more than that plays on through some of it, and the gaps heard
        // depend on how much it held.
        bool outage = false;
    };
    const Row rows[] = {
        {"pause right after an underrun",
         [&] {
             freezeMs(kFreezeMs);
             env.advance(30);
             cd().pause();
             env.advance(300);
             cd().play();
         },
         2,
         {},
         true},
        {"volume step right after an underrun",
         [&] {
             freezeMs(kFreezeMs);
             env.advance(30);
             setLevel(50);
         },
         1,
         {},
         true},
        {"pause and resume within 100 ms of each other",
         [&] {
             cd().pause();
             env.advance(60);
             cd().play();
             env.advance(60);
             cd().pause();
             env.advance(40);
             cd().play();
             env.advance(20);
             cd().pause();
             env.advance(500);
             cd().play();
         },
         3,
         {}},
        {"volume steps 30 ms apart",
         [&] {
             for (int step = 0; step < 12; ++step) {
                 setLevel(step % 2 == 0 ? 50 : 100);
                 env.advance(30);
             }
         },
         0,
         {}},
        {"volume steps while paused and on resume",
         [&] {
             setLevel(50);
             env.advance(30);
             cd().pause();
             env.advance(100);
             setLevel(100);
             env.advance(30);
             cd().play();
             // Asked for while paused, it is heard from the resume on.
             levelAsked.back().ms = env.nowMs();
             env.advance(20);
             setLevel(50);
         },
         1,
         {}},
        {"pause and resume while the server is stopped",
         [&] {
             stallMs(2000);
             env.advance(500);
             cd().pause();
             env.advance(1000);
             cd().play();
             env.advance(500);
         },
         1,
         {},
         true},
        {"pause while the server is stopped, resume after",
         [&] {
             stallMs(2000);
             env.advance(500);
             cd().pause();
             env.advance(2500);
             cd().play();
         },
         2,
         {},
         true},
        {"volume down and up while the server is stopped",
         [&] {
             // Nothing is heard at the level between: all is heard at the level in force.
             stallMs(2000);
             env.advance(700);
             cd().setVolume(50);
             env.advance(600);
             cd().setVolume(100);
             env.advance(700);
         },
         1,
         {},
         true},
        {"volume down while the server is stopped, up after",
         [&] {
             stallMs(2000);
             env.advance(700);
             setLevel(50);
             env.advance(1800);
             setLevel(100);
         },
         1,
         {},
         true},
        {"volume down while the server is stopped, pause and resume after",
         [&] {
             stallMs(1000);
             env.advance(300);
             setLevel(50);
             env.advance(700);
             cd().pause();
             env.advance(300);
             cd().play();
         },
         2,
         {},
         true},
        {"seek within 100 ms of a resume",
         [&] {
             cd().pause();
             env.advance(200);
             cd().play();
             env.advance(50);
             seekMs(kTrack1Ms + 5000);
             cd().play();
         },
         1,
         {framesOf(5.0)}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        cd().stop();
        cd().setVolume(100);
        cd().goToEntry(1);
        levelAsked.clear();
        env.advance(500);
        const std::int64_t played = env.nowMs();
        stallEndsMs = 0;
        cd().play();
        env.advance(1000);
        row.changes();
        env.advance(1500);
        cd().stop();
        env.advance(1500);
        // The sound starts from the sink's silence with the track's first frame.
        const bool gapsKnown = !row.outage || GetParam().heldMs <= kFreezeMs;
        EXPECT_TRUE(
            everyFrameOnce(played, 0, gapsKnown ? std::optional(row.gaps + 1) : std::nullopt, row.jumps));
    }
}

INSTANTIATE_TEST_SUITE_P(Servers, JoinsAtChangesTest, testing::ValuesIn(kServers),
                         [](const testing::TestParamInfo<Server>& info) {
                             return std::string(info.param.name);
                         });

} // namespace

#include "AudioEngine.h"
#include "FakeDiscDrive.h"
#include "IMMManualClock.h"
#include "SilentAudioOutput.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace {

constexpr std::uint32_t kTrackSectors = 150; // 2 s

FrameRange track1()
{
    return {framesOfLba(0), framesOfLba(kTrackSectors)};
}

// The player's output without a sound card, pulling from an engine on a
// manual clock: whether it takes frames shows in the engine's count of frames
// handed out.
struct SilentRig {
    SilentRig()
        : drive(std::make_shared<FakeDiscDrive>(std::vector<std::uint32_t>(2, kTrackSectors))),
          engine(drive, clock, AudioEngine::Reading::onDemand)
    {
        engine.setDisc(std::make_shared<IMMDiscToc>(drive->readToc()));
        output.start(engine, clock);
    }
    ~SilentRig() { output.stop(); }

    // Frames taken over the next `ms` of the clock.
    std::uint64_t takenOver(std::uint32_t ms)
    {
        const std::uint64_t before = engine.framesHandedOut();
        clock.advance(ms);
        return engine.framesHandedOut() - before;
    }

    IMMManualClock clock;
    std::shared_ptr<FakeDiscDrive> drive;
    AudioEngine engine;
    SilentAudioOutput output; // declared after the engine: stops pulling before it goes
};

TEST(SilentAudioOutputRest, TakesFramesOnlyWhileTheEnginePlays)
{
    struct Row {
        const char* name;
        std::function<void(SilentRig&)> act;
        std::uint64_t taken; // over the next 100 ms
    };
    const Row rows[] = {
        {"stopped from the start", [](SilentRig&) {}, 0},
        {"playing", [](SilentRig& r) { r.engine.play(track1()); }, 4410},
        {"paused",
         [](SilentRig& r) {
             r.engine.play(track1());
             r.clock.advance(100);
             r.engine.pause();
         },
         0},
        {"resumed",
         [](SilentRig& r) {
             r.engine.play(track1());
             r.clock.advance(100);
             r.engine.pause();
             r.clock.advance(100);
             r.engine.resume();
         },
         4410},
        {"stopped after a play",
         [](SilentRig& r) {
             r.engine.play(track1());
             r.clock.advance(100);
             r.engine.stop();
         },
         0},
        {"played again",
         [](SilentRig& r) {
             r.engine.play(track1());
             r.clock.advance(100);
             r.engine.stop();
             r.clock.advance(100);
             r.engine.play(track1());
         },
         4410},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        SilentRig rig;
        row.act(rig);
        EXPECT_EQ(rig.takenOver(100), row.taken);
    }
}

TEST(SilentAudioOutputRest, AVolumeRampWhileStoppedRunsToItsEndAndThenTheOutputRests)
{
    SilentRig rig;
    rig.engine.setVolume(VolumeRamp::Channel::left, 0.5, kFramesPerSecond / 2);
    EXPECT_EQ(rig.takenOver(250), 11025u) << "half-way through the ramp";
    EXPECT_TRUE(rig.engine.isRamping());
    EXPECT_EQ(rig.takenOver(500), 22050u) << "the ramp ends in here";
    EXPECT_FALSE(rig.engine.isRamping());
    EXPECT_EQ(rig.takenOver(1000), 0u);
}

TEST(SilentAudioOutputRest, APlayEndsOnTimeAndThePositionStandsStillWhileResting)
{
    SilentRig rig;
    std::vector<std::int64_t> ends;
    rig.engine.setEndHandler([&](AudioEngine::PlayEnd, const std::string&) {
        ends.push_back(rig.clock.nowMs());
        rig.engine.stop();
    });
    rig.clock.advance(700);
    rig.engine.play(track1());
    rig.clock.advance(2500);
    EXPECT_EQ(ends, std::vector<std::int64_t>{2700});
    const DiscFrame at = rig.engine.position();
    EXPECT_EQ(rig.takenOver(5000), 0u);
    EXPECT_EQ(rig.engine.position(), at);
}

TEST(SilentAudioOutputTakeOver, WhatTheOutputBeforeHeldCountsAsGoneSoThePlayEndsOnTime)
{
    // A sound server that went away while it held a quarter of a second: the
    // silent output that takes over holds nothing, so the place is what was
    // handed out and the play ends when its last frame is taken, not later.
    SilentRig rig;
    rig.output.stop();
    std::vector<std::int64_t> ends;
    rig.engine.setEndHandler([&](AudioEngine::PlayEnd, const std::string&) {
        ends.push_back(rig.clock.nowMs());
        rig.engine.stop();
    });
    rig.engine.play(track1());
    constexpr std::uint32_t kHandedOut = kFramesPerSecond / 2;
    std::vector<std::int16_t> frames(2 * std::size_t{kHandedOut});
    rig.engine.pull(frames.data(), kHandedOut);
    rig.engine.setOutputLatency(kFramesPerSecond / 4);

    rig.output.start(rig.engine, rig.clock);
    EXPECT_EQ(rig.engine.position(), track1().start + kHandedOut);
    rig.clock.advance(3000);
    EXPECT_EQ(ends, std::vector<std::int64_t>{1500});
}

} // namespace

/*
 * Drives AudioEngine against a fake drive of three 2-second tracks and a capture output that pulls
 * frames on a manual clock. The tests check which disc frame each captured stream frame came from
 * and when each end report arrives. The fixture records every end with its clock time and hands
 * the engine the drive's table of contents. It starts capture last, so each test begins with an
 * engine that is already being pulled. Time moves only through clock.advance, so frame counts and
 * end times are exact. The last suites build their own engine, for a slow output, a long track or
 * a real-time reader thread.
 */
#include "AudioEngine.h"
#include "FakeDiscDrive.h"
#include "IMMCaptureOutput.h"
#include "IMMManualClock.h"
#include "RealClock.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

// 150 sectors of 588 frames make 88200 frames, which is two seconds at 44100 frames a second.
constexpr std::uint32_t kTrackSectors = 150; // 2 s
constexpr std::uint32_t kTrackFrames = kTrackSectors * kFramesPerSector;

// Track n covers sectors (n-1)*150 up to n*150, and framesOfLba places them after the lead-in, so
// track 1 is frames 88200 to 176400.
FrameRange trackRange(unsigned track)
{
    return {framesOfLba((track - 1) * kTrackSectors), framesOfLba(track * kTrackSectors)};
}

class AudioEngineTest : public testing::Test {
protected:
    // dataTracks lists the track numbers the fake drive marks as data; the data-track subclass
    // passes {2}. Only the thread test at the end uses onThread reading, and it runs on a real
    // clock.
    explicit AudioEngineTest(std::vector<unsigned> dataTracks = {})
        : drive(std::make_shared<FakeDiscDrive>(std::vector<std::uint32_t>(3, kTrackSectors), dataTracks)),
          engine(drive, clock, AudioEngine::Reading::onDemand)
    {
        // Records each delivered end with the clock time at delivery, then runs onEnd, which a
        // test may set to start another play from inside the report.
        engine.setEndHandler([this](AudioEngine::PlayEnd end, const std::string&) {
            ends.push_back(end);
            endTimes.push_back(clock.nowMs());
            if (onEnd)
                onEnd();
        });
        engine.setDisc(std::make_shared<IMMDiscToc>(drive->readToc()));
        // Capture starts once the handler and disc are in place; from then on each clock advance
        // makes it pull frames from the engine.
        capture.start(engine, clock);
    }
    ~AudioEngineTest() override { capture.stop(); }

    // Maps the stream frame at streamIndex back to the track and frame the fake drive wrote there;
    // silence reads as {0, 0}.
    FakeDiscDrive::Origin heard(std::uint64_t streamIndex) const
    {
        const auto frame = capture.frameAt(streamIndex);
        return FakeDiscDrive::decode(frame.left, frame.right);
    }

    std::shared_ptr<FakeDiscDrive> drive;
    IMMManualClock clock;
    AudioEngine engine;
    IMMCaptureOutput capture; // declared after the engine: stops pulling before it goes
    // ends and endTimes grow together, one entry for each delivered report.
    std::vector<AudioEngine::PlayEnd> ends;
    std::vector<std::int64_t> endTimes;
    std::function<void()> onEnd;
};

// Track 1 lasts 88200 frames, so its end arrives at 2000 ms even though the clock runs to 3000 ms.
// The capture keeps pulling silence after the end, for 3 s of frames in all.
TEST_F(AudioEngineTest, PlaysARangeFrameByFrameAndReportsItsEndOnce)
{
    engine.play(trackRange(1));
    clock.advance(3000);

    ASSERT_EQ(ends, std::vector{AudioEngine::PlayEnd::reached});
    EXPECT_EQ(endTimes, std::vector<std::int64_t>{2000});
    for (std::uint32_t i = 0; i < kTrackFrames; ++i) {
        if (heard(i) != FakeDiscDrive::Origin{1, i})
            FAIL() << "stream frame " << i << " came from track " << heard(i).track << " frame "
                   << heard(i).frameInTrack;
    }
    EXPECT_EQ(heard(kTrackFrames), (FakeDiscDrive::Origin{0, 0})) << "silence after the end";
    EXPECT_EQ(capture.framesConsumed(), 3u * kFramesPerSecond);
}

// Starting 1000 frames into track 2 and playing 4000 frames puts both ends inside 588-frame
// sectors, so the engine must cut the sectors it reads down to the exact frame.
TEST_F(AudioEngineTest, StartsAndEndsBetweenSectorBoundaries)
{
    const DiscFrame start = trackRange(2).start + 1000;
    engine.play({start, start + 4000});
    clock.advance(200);

    EXPECT_EQ(heard(0), (FakeDiscDrive::Origin{2, 1000}));
    EXPECT_EQ(heard(3999), (FakeDiscDrive::Origin{2, 4999}));
    EXPECT_EQ(heard(4000), (FakeDiscDrive::Origin{0, 0}));
    // 4000 frames are 90.7 ms: the end is met at its frame, not at a millisecond.
    EXPECT_EQ(endTimes, std::vector<std::int64_t>{90});
}

// 1000 frames before track 1 lies in the lead-in, below framesOfLba(0), where the engine plays
// silence; track 1 then starts at stream frame 1000. 2000 frames take 45.35 ms, so the end arrives
// at 45.
TEST_F(AudioEngineTest, TheLeadInBeforeTheFirstTrackPlaysAsSilence)
{
    const DiscFrame firstTrack = trackRange(1).start;
    engine.play({firstTrack - 1000, firstTrack + 1000});
    clock.advance(100);

    EXPECT_EQ(heard(0), (FakeDiscDrive::Origin{0, 0}));
    EXPECT_EQ(heard(999), (FakeDiscDrive::Origin{0, 0}));
    EXPECT_EQ(heard(1000), (FakeDiscDrive::Origin{1, 0})) << "track 1 from its first frame";
    EXPECT_EQ(heard(1999), (FakeDiscDrive::Origin{1, 999}));
    EXPECT_EQ(endTimes, std::vector<std::int64_t>{45}) << "2000 frames are 45.4 ms";
}

// onEnd starts track 2 from inside the first report and names track 3 as next. Track 2 was already
// announced, so the position at that moment is its first frame. The second end arrives 2 s later,
// at 4000 ms.
TEST_F(AudioEngineTest, TakesOverTheAnnouncedNextRangeWithoutAGap)
{
    DiscFrame positionAtEnd = 0;
    onEnd = [&] {
        if (ends.size() == 1) {
            engine.play(trackRange(2), trackRange(3));
            positionAtEnd = engine.position();
        }
    };
    engine.play(trackRange(1), trackRange(2));
    clock.advance(3000);

    EXPECT_EQ(positionAtEnd, trackRange(2).start);
    EXPECT_EQ(heard(kTrackFrames - 1), (FakeDiscDrive::Origin{1, kTrackFrames - 1}));
    EXPECT_EQ(heard(kTrackFrames), (FakeDiscDrive::Origin{2, 0}));
    EXPECT_EQ(engine.position(), trackRange(2).start + kFramesPerSecond);
    clock.advance(1000);
    EXPECT_EQ(endTimes, (std::vector<std::int64_t>{2000, 4000}));
}

// The clock keeps running across rows, so end times are made relative to each row's start. A stop
// at 1990 ms, 10 ms before the end, yields no report. A replacing play of track 3 yields only its
// own end, 1990 + 2000 ms in.
TEST_F(AudioEngineTest, AStoppedOrReplacedPlayReportsNothing)
{
    struct Row {
        const char* name;
        std::function<void(AudioEngine&)> interrupt;
        std::vector<std::int64_t> endTimes;
    };
    const Row rows[] = {
        {"stopped 10 ms before the end", [](AudioEngine& e) { e.stop(); }, {}},
        {"replaced by another play", [](AudioEngine& e) { e.play(trackRange(3)); }, {1990 + 2000}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        ends.clear();
        endTimes.clear();
        const std::int64_t start = clock.nowMs();
        engine.play(trackRange(1));
        clock.advance(1990);
        row.interrupt(engine);
        clock.advance(5000);
        std::vector<std::int64_t> relative;
        for (auto t : endTimes)
            relative.push_back(t - start);
        EXPECT_EQ(relative, row.endTimes);
    }
}

// holdPosted queues reports instead of delivering them. At 2500 ms, track 1's end (due at 2000 ms)
// sits in that queue, and the stop must cancel it so that running the queue delivers nothing.
TEST_F(AudioEngineTest, AnEndReportInFlightIsDroppedByALaterStop)
{
    engine.play(trackRange(1));
    clock.holdPosted(true);
    clock.advance(2500);
    ASSERT_EQ(clock.postedCount(), 1u) << "the end has been reported but not delivered";
    engine.stop();
    clock.holdPosted(false);
    clock.runPosted();
    EXPECT_TRUE(ends.empty());
}

// At 500 ms, 22050 frames have been played. The stream keeps flowing while paused, so stream
// frames 22050 to 66149 are silence. Resume continues at stream frame 66150 with track 1 frame
// 22050, and the end moves back by the 1000 ms pause, to 3000 ms.
TEST_F(AudioEngineTest, PauseHoldsThePositionAndPostponesTheEnd)
{
    engine.play(trackRange(1));
    clock.advance(500);
    engine.pause();
    const DiscFrame pausedAt = engine.position();
    clock.advance(1000);

    EXPECT_EQ(pausedAt, trackRange(1).start + 22050);
    EXPECT_EQ(engine.position(), pausedAt);
    EXPECT_EQ(heard(22050 + 44099), (FakeDiscDrive::Origin{0, 0})) << "silence while paused";
    engine.resume();
    clock.advance(2000);
    EXPECT_EQ(heard(22050 + 44100), (FakeDiscDrive::Origin{1, 22050})) << "goes on where it paused";
    EXPECT_EQ(endTimes, std::vector<std::int64_t>{3000});
}

// An empty range still reports reached; runPosted delivers anything left queued on the clock
// before the check.
TEST_F(AudioEngineTest, APlayOfNothingEndsAtOnce)
{
    engine.play({trackRange(2).start, trackRange(2).start});
    clock.runPosted();
    EXPECT_EQ(ends, std::vector{AudioEngine::PlayEnd::reached});
}

// Removing the disc at 500 ms makes later reads fail. The play ends as failed, the engine goes
// inactive, and the stream frame just before 1 s is silence rather than disc audio.
TEST_F(AudioEngineTest, ADiscTakenOutFailsThePlayQuietly)
{
    engine.play(trackRange(1));
    clock.advance(500);
    drive->remove();
    clock.advance(500);

    EXPECT_EQ(ends, std::vector{AudioEngine::PlayEnd::failed});
    EXPECT_FALSE(engine.isActive());
    EXPECT_EQ(heard(44099), (FakeDiscDrive::Origin{0, 0}));
}

// With 4410 frames (100 ms) held by the output, the position trails the frames handed out by that
// much: after 1 s it is 44100 - 4410 frames into track 1.
TEST_F(AudioEngineTest, ThePositionIsWhatTheOutputHasPlayed)
{
    engine.setOutputLatency(4410);
    engine.play(trackRange(1));
    clock.advance(1000);
    EXPECT_EQ(engine.position(), trackRange(1).start + 44100 - 4410);
    clock.advance(1150);
    // The end counts once its last frame has been played, 100 ms after it left.
    EXPECT_EQ(endTimes, std::vector<std::int64_t>{2100});
}

// A draining latency counts down by the frames the clock covers. 40 ms is 1764 frames, so 45864
// frames are handed out and 4410 - 1764 are still held. By 140 ms all of it has played, and the
// position equals the 50274 frames handed out.
TEST_F(AudioEngineTest, WhatADrainingOutputHoldsCountsDownWithTheClock)
{
    const DiscFrame start = trackRange(1).start;
    engine.play(trackRange(1));
    clock.advance(1000);
    engine.setDrainingOutputLatency(4410); // 100 ms, playing out while nothing is written
    EXPECT_EQ(engine.position(), start + 44100 - 4410);
    clock.advance(40);
    EXPECT_EQ(engine.position(), start + 45864 - (4410 - 1764));
    clock.advance(100);
    EXPECT_EQ(engine.position(), start + 50274) << "all it held has been played";

    engine.setOutputLatency(4410);
    clock.advance(40);
    EXPECT_EQ(engine.position(), start + 52038 - 4410) << "a plain latency does not count down";
}

// The engine is quiet only when it is stopped or paused and the 100 ms the output holds are all
// silence. A pause therefore becomes quiet after exactly 100 ms. A 441-frame (10 ms) volume ramp
// counts as not quiet, and quiet returns only 100 ms after the ramp is done.
TEST_F(AudioEngineTest, IsQuietOnlyOnceTheOutputHoldsNothingButSilence)
{
    engine.setOutputLatency(4410); // 100 ms
    clock.advance(100);
    EXPECT_TRUE(engine.isQuiet()) << "stopped from the start";
    engine.play(trackRange(1));
    EXPECT_FALSE(engine.isQuiet());
    clock.advance(500);
    engine.pause();
    clock.advance(99);
    EXPECT_FALSE(engine.isQuiet()) << "the output still holds audio taken before the pause";
    clock.advance(1);
    EXPECT_TRUE(engine.isQuiet());

    engine.setVolume(VolumeRamp::Channel::right, 0.5, 441);
    EXPECT_FALSE(engine.isQuiet()) << "a volume ramp moves on only while the output takes frames";
    clock.advance(10);
    EXPECT_FALSE(engine.isRamping());
    clock.advance(100);
    EXPECT_TRUE(engine.isQuiet());
}

TEST_F(AudioEngineTest, AnOutputMayKeepWhatItHoldsUpToAPointAndTakeTheRestAgain)
{
    // An output that holds `held` frames, drops `drop` of them at a change,
    // keeps the rest before them, and says what it holds after each write;
    // no time passes, so each frame it takes pushes one out to be heard.
    engine.play(trackRange(1));
    clock.advance(500);
    std::uint32_t held = 4410;
    engine.setOutputLatency(held);
    // from marks the first of the last 3000 frames handed out, which is the point the first change
    // drops back to.
    const auto from = static_cast<std::uint32_t>(engine.framesHandedOut() - 3000);
    std::vector<std::int16_t> out(2 * 1000);
    std::vector<FakeDiscDrive::Origin> pulled;
    std::vector<bool> quiet;
    // Pulls frames and grows what the output holds unless more is false, then reports that amount.
    // Records the first and last frame pulled and whether the engine is quiet.
    const auto take = [&](std::uint32_t frames, bool more) {
        engine.pull(out.data(), frames);
        held += more ? frames : 0;
        engine.setOutputLatency(held);
        pulled.push_back(FakeDiscDrive::decode(out[0], out[1]));
        pulled.push_back(FakeDiscDrive::decode(out[2 * (frames - 1)], out[2 * (frames - 1) + 1]));
        quiet.push_back(engine.isQuiet());
    };
    std::uint32_t drop = 3000;
    // Each change runs in this order: discard the dropped frames, apply the change, then pull 1000
    // frames, which must begin again at from.
    engine.setChangeHandler([&](const std::function<void()>& change, PcmSource::Change) {
        engine.discard(drop);
        held -= drop;
        change();
        take(1000, true);
    });
    engine.setVolume(VolumeRamp::Channel::left, 1.0, 0);
    EXPECT_EQ(pulled, (std::vector<FakeDiscDrive::Origin>{{1, from}, {1, from + 999}}))
        << "the frames from the point, handed out again";

    pulled.clear();
    quiet.clear();
    drop = 1000;
    // Held is 2410 after the first change. The pause drops 1000, keeping 1410 frames of audio, and
    // its take adds 1000 silent frames. Takes of 1000 and 410 push the kept audio out, so only the
    // third take finds the engine quiet.
    engine.pause();
    take(1000, false);
    take(410, false);
    EXPECT_EQ(pulled, (std::vector<FakeDiscDrive::Origin>(6, FakeDiscDrive::Origin{0, 0})));
    EXPECT_EQ(quiet, (std::vector<bool>{false, false, true}))
        << "it rests only once what it kept before the point has played";

    pulled.clear();
    // Dropping everything held at the resume must bring playback back to from, the point the pause
    // took its frames back from.
    drop = held;
    engine.resume();
    EXPECT_EQ(pulled.front(), (FakeDiscDrive::Origin{1, from}))
        << "the pause took the frames back from its point";
    engine.setChangeHandler({});
}

// Each request that changes what is heard must pass through the change handler exactly once, and a
// repeated pause or resume must not pass through it at all. The rows run in order on one engine,
// so the volume rows act on a stopped engine. A step applied at once leaves the engine quiet,
// while a ramp does not.
TEST_F(AudioEngineTest, EveryChangeOfWhatIsHeardGoesThroughTheOutput)
{
    struct Row {
        const char* name;
        std::function<void()> request;
        int changes;
        bool quietAfter;
    };
    const Row rows[] = {
        {"play", [&] { engine.play(trackRange(1)); }, 1, false},
        {"pause", [&] { engine.pause(); }, 1, true},
        {"pause while paused", [&] { engine.pause(); }, 0, true},
        {"resume", [&] { engine.resume(); }, 1, false},
        {"resume while playing", [&] { engine.resume(); }, 0, false},
        {"stop", [&] { engine.stop(); }, 1, true},
        {"volume at once", [&] { engine.setVolume(VolumeRamp::Channel::left, 0.2, 0); }, 1, true},
        {"volume ramp", [&] { engine.setVolume(VolumeRamp::Channel::left, 0.8, 4410); }, 1, false},
    };
    int changes = 0;
    std::vector<bool> quietAfter;
    // The engine's lock is free while the handler runs, and the change is in
    // force once it has run: an output asks at once whether to go on pulling.
    engine.setChangeHandler([&](const std::function<void()>& change, PcmSource::Change) {
        ++changes;
        engine.discard(0);
        change();
        quietAfter.push_back(engine.isQuiet());
    });
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        changes = 0;
        quietAfter.clear();
        row.request();
        EXPECT_EQ(changes, row.changes);
        if (row.changes > 0) {
            EXPECT_EQ(quietAfter, std::vector<bool>{row.quietAfter});
        }
        clock.advance(10);
    }
    engine.setChangeHandler({});
}

// While held, a play neither sounds nor moves the position. released is the stream index at the
// moment of release, and the frame heard there must be track 2's first, so nothing was consumed
// while held.
TEST_F(AudioEngineTest, APlayAskedWhileHeldStartsFromItsFirstFrameOnRelease)
{
    engine.hold(true);
    engine.play(trackRange(2));
    clock.advance(100);
    EXPECT_EQ(heard(100), (FakeDiscDrive::Origin{0, 0}));
    EXPECT_EQ(engine.position(), trackRange(2).start);
    engine.hold(false);
    const std::uint64_t released = capture.framesConsumed();
    clock.advance(100);
    EXPECT_EQ(heard(released), (FakeDiscDrive::Origin{2, 0}));
    EXPECT_EQ(heard(released + 1000), (FakeDiscDrive::Origin{2, 1000}));
}

// 150 sectors make 18 full chunks of 8 and a last chunk of 6, for 19 reads.
TEST_F(AudioEngineTest, ReadsAheadInChunksOfSectors)
{
    engine.play(trackRange(1));
    clock.advance(2000);
    // 150 sectors in chunks of 8.
    EXPECT_EQ(drive->readRequests(), 19u);
}

// Runs the same fixture with track 2 marked as data.
class AudioEngineDataTrackTest : public AudioEngineTest {
protected:
    AudioEngineDataTrackTest() : AudioEngineTest({2}) {}
};

// A data track still runs its 2 s as silence without any drive reads, and its end arrives at 2000
// ms just as an audio track's would.
TEST_F(AudioEngineDataTrackTest, ADataTrackPlaysAsSilenceAndIsNotRead)
{
    engine.play(trackRange(2));
    clock.advance(2500);
    EXPECT_EQ(heard(100), (FakeDiscDrive::Origin{0, 0}));
    EXPECT_EQ(drive->readRequests(), 0u);
    EXPECT_EQ(endTimes, std::vector<std::int64_t>{2000});
}

TEST(AudioEngineServerPositionTest, APlayNotYetHeardIsAtItsStart)
{
    // Against an output that holds 25 ms, as a sound server does: the frames
    // handed out for a new play are ahead of what is heard, and until the
    // first of them is heard the position is where the play starts.
    IMMManualClock clock;
    auto drive = std::make_shared<FakeDiscDrive>(std::vector<std::uint32_t>(3, kTrackSectors));
    AudioEngine engine(drive, clock, AudioEngine::Reading::onDemand);
    engine.setDisc(std::make_shared<IMMDiscToc>(drive->readToc()));
    IMMCaptureOutput capture;
    // 1100 frames is the 25 ms the output holds.
    capture.setQueueFrames(1100);
    capture.start(engine, clock);
    // Track 2 plays first and track 1 second, so the second play replaces a running one and moves
    // backwards on the disc.
    for (const unsigned track : {2u, 1u}) {
        SCOPED_TRACE(track);
        engine.play(trackRange(track));
        EXPECT_EQ(engine.position(), trackRange(track).start);
        clock.advance(500);
        // After 500 ms, 22050 frames have been handed out; the position lies between that count
        // minus the 1100 held and the count itself.
        EXPECT_GE(engine.position(), trackRange(track).start + kFramesPerSecond / 2 - 1100);
        EXPECT_LE(engine.position(), trackRange(track).start + kFramesPerSecond / 2);
    }
    capture.stop();
}

// Each row repeats one kind of change 1000 times on a fresh engine over a 10-minute track.
// bufferFrames is read after 50 changes and again after all of them; both readings must stay
// within four seconds of frames, and the engine must still be playing.
TEST(AudioEngineManyChangesTest, HoldsBuffersForAFewSecondsOfSoundHoweverManyChangesCome)
{
    // Against an output that holds a quarter of a second, as a sound server
    // does, and gives it back at every change: the engine hands those frames
    // out again from buffers of their own, which must not pile up.
    constexpr std::uint32_t kLongTrackSectors = 10 * 60 * 75;
    // 10 minutes at 75 sectors a second is 45000 sectors, counted from frame 0 with no lead-in
    // offset.
    constexpr FrameRange kTrack{0, kLongTrackSectors * kFramesPerSector};
    // What the engine needs at once: half a second read ahead, the last second
    // handed out, and a few buffers to read into; four seconds is ample.
    constexpr std::size_t kMostFrames = 4 * kFramesPerSecond;
    constexpr int kStepMs = 20;
    struct Row {
        const char* name;
        std::function<void(AudioEngine&, IMMManualClock&, int)> change;
    };
    const Row rows[] = {
        {"volume down and up",
         [](AudioEngine& engine, IMMManualClock& clock, int) {
             for (const double gain : {0.9, 1.0}) {
                 engine.setVolume(VolumeRamp::Channel::left, gain, 0);
                 engine.setVolume(VolumeRamp::Channel::right, gain, 0);
                 clock.advance(kStepMs);
             }
         }},
        {"pause and resume",
         [](AudioEngine& engine, IMMManualClock& clock, int) {
             engine.pause();
             clock.advance(kStepMs);
             engine.resume();
             clock.advance(kStepMs);
         }},
        {"seek",
         [&](AudioEngine& engine, IMMManualClock& clock, int k) {
             // k * 37 % 500 spreads the seeks over seconds 0 to 499, all inside the 600 s track.
             const DiscFrame to = static_cast<DiscFrame>(k * 37 % 500) * kFramesPerSecond;
             engine.play({to, kTrack.end});
             clock.advance(2 * kStepMs);
         }},
        {"stop and play",
         [&](AudioEngine& engine, IMMManualClock& clock, int) {
             const DiscFrame at = engine.position();
             engine.stop();
             clock.advance(kStepMs);
             engine.play({at, kTrack.end});
             clock.advance(kStepMs);
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        auto drive = std::make_shared<FakeDiscDrive>(std::vector<std::uint32_t>{kLongTrackSectors});
        IMMManualClock clock;
        AudioEngine engine(drive, clock, AudioEngine::Reading::onDemand);
        engine.setDisc(std::make_shared<IMMDiscToc>(drive->readToc()));
        IMMCaptureOutput capture;
        // A quarter second is queued, with 882 frames (20 ms) of it in the sink.
        capture.setQueueFrames(kFramesPerSecond / 4);
        capture.setSinkFrames(kFramesPerSecond / 50);
        capture.setRecording(false);
        capture.start(engine, clock);
        engine.play(kTrack);
        clock.advance(1000);
        std::size_t afterFew = 0;
        for (int k = 0; k < 1000; ++k) {
            row.change(engine, clock, k);
            if (k == 49)
                afterFew = engine.bufferFrames();
        }
        EXPECT_LE(afterFew, kMostFrames);
        EXPECT_LE(engine.bufferFrames(), kMostFrames) << "after 50 changes: " << afterFew;
        EXPECT_TRUE(engine.isActive());
        capture.stop();
    }
}

// The first range is the last 13230 frames (0.3 s) of track 2, with track 3 announced as next. The
// first reached end restarts track 3 with nothing after it, and the second end closes the run.
// Once silent frames are dropped, exactly those 13230 frames and then all of track 3 must remain,
// which holds only if no disc frame is zero on both channels.
TEST(AudioEngineOnThreadTest, ReadsAheadOnItsOwnThreadWithoutLosingOrReorderingFrames)
{
    // Real time: the reader thread may fall behind on a busy machine, which
    // adds silence but must never drop, repeat or reorder a frame.
    auto drive = std::make_shared<FakeDiscDrive>(std::vector<std::uint32_t>(3, kTrackSectors));
    RealClock clock;
    AudioEngine engine(drive, clock, AudioEngine::Reading::onThread);
    IMMCaptureOutput capture;
    int ends = 0;
    engine.setEndHandler([&](AudioEngine::PlayEnd end, const std::string&) {
        if (end == AudioEngine::PlayEnd::reached && ++ends == 1)
            engine.play(trackRange(3), std::nullopt);
    });
    capture.start(engine, clock);
    const FrameRange first{trackRange(2).end - 13230, trackRange(2).end}; // the last 0.3 s of track 2
    engine.play(first, trackRange(3));
    QElapsedTimer patience;
    patience.start();
    // Runs in real time until both ends arrive or 30 s pass; in the second case the ASSERT below
    // fails instead of the test hanging.
    clock.runUntil([&] { return ends == 2 || patience.elapsed() > 30000; });
    capture.stop();

    ASSERT_EQ(ends, 2);
    std::vector<FakeDiscDrive::Origin> heard;
    for (const auto& f : capture.frames(0, capture.recordedFrames())) {
        if (f.left != 0 || f.right != 0)
            heard.push_back(FakeDiscDrive::decode(f.left, f.right));
    }
    ASSERT_EQ(heard.size(), 13230u + kTrackFrames);
    for (std::uint32_t i = 0; i < 13230; ++i)
        ASSERT_EQ(heard[i], (FakeDiscDrive::Origin{2, kTrackFrames - 13230 + i})) << i;
    for (std::uint32_t i = 0; i < kTrackFrames; ++i)
        ASSERT_EQ(heard[13230 + i], (FakeDiscDrive::Origin{3, i})) << i;
}

} // namespace

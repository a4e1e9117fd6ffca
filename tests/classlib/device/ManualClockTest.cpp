/*
 * Checks that IMMManualClock moves time only when told and delivers everything due on the way:
 * timers fire at their exact due times in time order, audio is paced at 44.1 frames per
 * millisecond, and posted callbacks run in order unless held. The clock pulls frames from a
 * FrameConsumer, and CountingConsumer records the running total after each delivery. Between
 * deliveries the clock consults the consumer's event distance and idle flag.
 */
#include "IMMManualClock.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Consumes what the clock gives and may announce an event some frames ahead.
class CountingConsumer : public IMMClock::FrameConsumer {
public:
    void consumeFrames(std::uint32_t frames) override
    {
        total += frames;
        calls.push_back(total);
    }
    // Reports how many frames remain before eventAt, or 0 once the total has reached it; an
    // eventAt of 0 therefore means no event ahead.
    std::uint64_t framesUntilEvent() const override { return eventAt > total ? eventAt - total : 0; }
    bool isIdle() const override { return idle; }

    bool idle = false;
    std::uint64_t total = 0;
    std::uint64_t eventAt = 0;
    std::vector<std::uint64_t> calls;
};

TEST(ManualClockTest, TimersFireInTimeOrderAtTheirDueTimes)
{
    IMMManualClock clock;
    std::vector<std::string> fired;
    auto second = clock.createTimer([&] { fired.push_back("1000@" + std::to_string(clock.nowMs())); });
    auto tenth = clock.createTimer([&] { fired.push_back("100@" + std::to_string(clock.nowMs())); });
    auto once = clock.createTimer([&] { fired.push_back("once@" + std::to_string(clock.nowMs())); });
    second->start(1000);
    tenth->start(100);
    once->start(250, IMMClock::Repeat::once);
    clock.advance(300);
    clock.advance(800);

    // At 1000 both repeating timers are due, and the one started first fires first. The 100 ms
    // timer fires 11 times by 1100, and the once timer fires only at 250.
    EXPECT_EQ(fired, (std::vector<std::string>{"100@100", "100@200", "once@250", "100@300", "100@400", "100@500",
                                               "100@600", "100@700", "100@800", "100@900", "1000@1000", "100@1000",
                                               "100@1100"}));
    EXPECT_FALSE(once->isActive());
    EXPECT_EQ(clock.nowMs(), 1100);
}

TEST(ManualClockTest, ATimerStoppedOrDestroyedByAnotherDoesNotFire)
{
    IMMManualClock clock;
    int late = 0;
    auto victim = clock.createTimer([&] { ++late; });
    auto killer = clock.createTimer([&] { victim.reset(); });
    killer->start(100, IMMClock::Repeat::once);
    victim->start(100);
    clock.advance(1000);
    EXPECT_EQ(late, 0) << "due at the same moment, started later, destroyed first";
}

TEST(ManualClockTest, RestartingATimerMovesItsPhase)
{
    IMMManualClock clock;
    std::vector<std::int64_t> fired;
    auto timer = clock.createTimer([&] { fired.push_back(clock.nowMs()); });
    timer->start(1000);
    clock.advance(700);
    timer->start(1000);
    clock.advance(2000);
    // The restart at 700 drops the pending 1000 due time, so the timer fires at 1700 and 2700
    // rather than at 1000 and 2000.
    EXPECT_EQ(fired, (std::vector<std::int64_t>{1700, 2700}));
}

TEST(ManualClockTest, AudioIsConsumedAtExactly44Point1FramesAMillisecond)
{
    IMMManualClock clock;
    CountingConsumer consumer;
    const auto pacing = clock.paceAudio(consumer);
    for (int i = 0; i < 7; ++i)
        clock.advance(3); // 132.3 frames: the tenths are carried over
    // 21 ms times 44.1 is 926.1 frames, so 926 are delivered and the 0.1 is kept for later.
    EXPECT_EQ(consumer.total, 926u);
    // This brings the clock to exactly 3,600,000 ms, and 3,600,000 times 44.1 is 158,760,000
    // frames, with no rounding lost.
    clock.advance(3600 * 1000 - 21);
    EXPECT_EQ(consumer.total, 158760000u) << "an hour";
}

TEST(ManualClockTest, TheFramesDueWhileAConsumerIsIdleAreDropped)
{
    IMMManualClock clock;
    CountingConsumer consumer;
    const auto pacing = clock.paceAudio(consumer);
    consumer.idle = true;
    clock.advance(100);
    EXPECT_EQ(consumer.total, 0u);
    consumer.idle = false;
    pacing->wake();
    clock.advance(100);
    // 100 ms times 44.1 is 4410 frames; the 100 ms spent idle adds nothing.
    EXPECT_EQ(consumer.total, 4410u) << "only the frames of the time since it stopped being idle";
}

TEST(ManualClockTest, StopsAtAConsumersEventBetweenTwoMilliseconds)
{
    IMMManualClock clock;
    CountingConsumer consumer;
    consumer.eventAt = 1000; // 22.68 ms
    std::vector<std::uint64_t> seenByPosted;
    const auto pacing = clock.paceAudio(consumer);
    clock.post([&] { seenByPosted.push_back(consumer.total); });
    clock.advance(50);
    EXPECT_EQ(consumer.calls.front(), 1000u);
    // The first delivery stops at the event's 1000 frames, and the 50 ms as a whole still come to
    // 2205 frames.
    EXPECT_EQ(consumer.total, 2205u);
}

TEST(ManualClockTest, PostedCallbacksRunInOrderAndMayBeHeld)
{
    IMMManualClock clock;
    std::string order;
    clock.post([&] {
        order += "a";
        clock.post([&] { order += "c"; });
    });
    clock.post([&] { order += "b"; });
    clock.holdPosted(true);
    clock.advance(10);
    EXPECT_EQ(order, "");
    // Only "a" and "b" are queued; "c" is posted only once "a" runs.
    EXPECT_EQ(clock.postedCount(), 2u);
    clock.holdPosted(false);
    clock.runPosted();
    // "c" appears after a single runPosted, so callbacks posted while the queue runs are run in
    // the same call.
    EXPECT_EQ(order, "abc");
}

TEST(ManualClockTest, RunUntilAdvancesUntilTheConditionHolds)
{
    IMMManualClock clock;
    bool done = false;
    auto timer = clock.createTimer([&] { done = true; });
    timer->start(1234, IMMClock::Repeat::once);
    clock.runUntil([&] { return done; });
    EXPECT_GE(clock.nowMs(), 1234);
    // runUntil may pass the due time, but by less than 10 ms.
    EXPECT_LT(clock.nowMs(), 1234 + 10);
}

} // namespace

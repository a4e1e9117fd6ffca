#include "RealClock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <vector>

namespace {

// A consumer that the test declares idle or not, and that tells the test
// whenever the pacing thread asks it something or gives it frames.
class GatedConsumer : public IMMClock::FrameConsumer {
public:
    void consumeFrames(std::uint32_t frames) override
    {
        const std::lock_guard lock(mutex);
        consumed += frames;
        calls.push_back(consumed);
        changed.notify_all();
    }
    std::uint64_t framesUntilEvent() const override
    {
        const std::lock_guard lock(mutex);
        return eventAt > consumed ? eventAt - consumed : 0;
    }
    std::uint32_t longestWaitMs() const override { return longestWait; }
    bool isIdle() const override
    {
        const std::lock_guard lock(mutex);
        ++idleAnswers;
        changed.notify_all();
        return idle;
    }

    void setIdle(bool value)
    {
        const std::lock_guard lock(mutex);
        idle = value;
    }
    std::uint64_t consumedFrames() const
    {
        const std::lock_guard lock(mutex);
        return consumed;
    }
    unsigned idleAnswerCount() const
    {
        const std::lock_guard lock(mutex);
        return idleAnswers;
    }
    // Waits for the pacing thread, at most long enough for any busy machine.
    template <class Predicate> bool waitFor(Predicate done)
    {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, std::chrono::seconds(30), done);
    }

    mutable std::mutex mutex;
    mutable std::condition_variable changed;
    std::uint32_t longestWait = 20;
    std::uint64_t eventAt = 0;
    // Frames consumed in all after each call.
    std::vector<std::uint64_t> calls;
    bool idle = true;
    mutable unsigned idleAnswers = 0;
    std::uint64_t consumed = 0;
};

TEST(RealClockPacing, AnIdleConsumerIsLeftAloneUntilAWakeAndTheRestingThreadEndsWithThePacing)
{
    RealClock clock;
    GatedConsumer consumer;
    auto pacing = clock.paceAudio(consumer);
    ASSERT_TRUE(consumer.waitFor([&] { return consumer.idleAnswers > 0; })) << "the pacing thread never asked";
    EXPECT_EQ(consumer.consumedFrames(), 0u) << "an idle consumer is not given frames";

    consumer.setIdle(false);
    pacing->wake();
    EXPECT_TRUE(consumer.waitFor([&] { return consumer.consumed > 0; })) << "the wake did not end the rest";

    // Back to rest; ending the pacing must not wait for a wake that never comes.
    consumer.setIdle(true);
    const unsigned answers = consumer.idleAnswerCount();
    ASSERT_TRUE(consumer.waitFor([&] { return consumer.idleAnswers > answers; }));
    pacing.reset();
}

TEST(RealClockPacing, CallsTheConsumerWhenItsEventIsDueOrOnAWakeAndNotInBetween)
{
    RealClock clock;
    GatedConsumer consumer;
    consumer.longestWait = 60000;
    consumer.eventAt = 4410; // 100 ms
    consumer.idle = false;
    auto pacing = clock.paceAudio(consumer);
    ASSERT_TRUE(consumer.waitFor([&] { return consumer.consumed >= consumer.eventAt; }));
    std::size_t callsBefore = 0;
    {
        const std::lock_guard lock(consumer.mutex);
        ASSERT_FALSE(consumer.calls.empty());
        EXPECT_GE(consumer.calls.front(), consumer.eventAt) << "called before its event was due";
        consumer.eventAt = 0;
        callsBefore = consumer.calls.size();
    }
    pacing->wake();
    ASSERT_TRUE(consumer.waitFor([&] { return consumer.calls.size() > callsBefore; }))
        << "the wake did not bring a call";
    const std::lock_guard lock(consumer.mutex);
    // A minute to the next call unless an event or a wake comes: none between.
    EXPECT_LE(consumer.calls.size(), 3u);
}

} // namespace

#include "RealClock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace {

// A consumer that the test declares idle or not, and that tells the test
// whenever the pacing thread asks it something or gives it frames.
class GatedConsumer : public IMMClock::FrameConsumer {
public:
    void consumeFrames(std::uint32_t frames) override
    {
        const std::lock_guard lock(mutex);
        consumed += frames;
        changed.notify_all();
    }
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

} // namespace

#include "RealClock.h"

#include "IException.h"
#include "StrayFailure.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace {

constexpr int kRunUntilPollMs = 5;
// After a rest the first frames are taken soon rather than a whole wait
// later, so that a play is not held back by the wake-up; a few milliseconds
// leave the engine's reader the time to read the first sectors.
constexpr auto kFirstTakeAfterRest = std::chrono::milliseconds(5);

class QtTimer : public IMMClock::Timer {
public:
    explicit QtTimer(IMMClock::Callback callback)
    {
        QObject::connect(&timer, &QTimer::timeout, &timer, [callback = std::move(callback)] { runGuarded(callback); });
        timer.setTimerType(Qt::PreciseTimer);
    }
    void start(std::uint32_t intervalMs, IMMClock::Repeat repeat) override
    {
        timer.setSingleShot(repeat == IMMClock::Repeat::once);
        timer.start(static_cast<int>(intervalMs));
    }
    void stop() override { timer.stop(); }
    bool isActive() const override { return timer.isActive(); }

private:
    QTimer timer;
};

// Calls the consumer from a thread of its own with the frames of the time
// that has passed since the pacing began or last woke up (the fraction of a
// frame carried over): as often as the consumer asks, and at the moment its
// next event is due, waiting in between rather than polling. While the
// consumer is idle the thread sleeps until wake(); an idle player then costs
// no wake-ups at all. A wake() while it waits calls the consumer at once, so
// that a change is taken up, and its next event timed, without delay.
//
// A wake-up is never lost: `woken` is cleared before the consumer is asked
// whether it is idle, both under `mutex`, so a wake() that comes after the
// consumer's answer finds the thread about to wait (or waiting) and ends it.
// The consumer's own lock is taken inside ours, never the other way round.
class ThreadPacing : public IMMClock::Pacing {
public:
    explicit ThreadPacing(IMMClock::FrameConsumer& consumer) : thread([this, &consumer] { run(consumer); }) {}
    ~ThreadPacing() override
    {
        {
            const std::lock_guard lock(mutex);
            quit = true;
        }
        wakeUp.notify_all();
        thread.join();
    }

    void wake() override
    {
        {
            const std::lock_guard lock(mutex);
            woken = true;
        }
        wakeUp.notify_all();
    }

private:
    using Clock = std::chrono::steady_clock;

    // When to call the consumer next, counting from `now`.
    static Clock::time_point nextCall(IMMClock::FrameConsumer& consumer, Clock::time_point now)
    {
        auto wait = std::chrono::duration_cast<Clock::duration>(std::chrono::milliseconds(consumer.longestWaitMs()));
        if (const std::uint64_t frames = consumer.framesUntilEvent(); frames > 0) {
            // Rounded up: a call a little early would find the event not yet due.
            const auto untilEvent = std::chrono::nanoseconds((frames * 1000000000u + 44099u) / 44100u);
            wait = std::min(wait, std::chrono::duration_cast<Clock::duration>(untilEvent));
        }
        return now + wait;
    }

    void run(IMMClock::FrameConsumer& consumer)
    {
        std::unique_lock lock(mutex);
        auto start = Clock::now();
        auto lastCall = start;
        std::uint64_t consumed = 0;
        while (!quit) {
            woken = false;
            Clock::time_point next;
            if (consumer.isIdle()) {
                wakeUp.wait(lock, [this] { return quit || woken; });
                if (quit)
                    break;
                start = Clock::now();
                next = start + kFirstTakeAfterRest;
                consumed = 0;
                woken = false;
            } else {
                next = nextCall(consumer, lastCall);
            }
            wakeUp.wait_until(lock, next, [this] { return quit || woken; });
            if (quit)
                break;
            lastCall = Clock::now();
            const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(lastCall - start).count();
            const std::uint64_t total = static_cast<std::uint64_t>(ns) * 44100u / 1000000000u;
            if (total > consumed) {
                const auto frames = static_cast<std::uint32_t>(total - consumed);
                consumed = total;
                lock.unlock();
                consumer.consumeFrames(frames);
                lock.lock();
            }
        }
    }

    std::mutex mutex;
    std::condition_variable wakeUp;
    bool quit = false;
    bool woken = false;
    std::thread thread;
};

} // namespace

RealClock::RealClock() : context(std::make_unique<QObject>())
{
    elapsed.start();
}

RealClock::~RealClock() = default;

std::int64_t RealClock::nowMs() const
{
    return elapsed.elapsed();
}

std::unique_ptr<IMMClock::Timer> RealClock::createTimer(Callback callback)
{
    return std::make_unique<QtTimer>(std::move(callback));
}

void RealClock::post(Callback callback)
{
    QMetaObject::invokeMethod(context.get(), [callback = std::move(callback)] { runGuarded(callback); },
                              Qt::QueuedConnection);
}

void RealClock::runUntil(const std::function<bool()>& done)
{
    if (!QCoreApplication::instance())
        throw IDeviceError("The CD-audio device cannot wait for a request without an event loop");
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done())
            loop.quit();
    });
    poll.start(kRunUntilPollMs);
    if (!done())
        loop.exec();
}

std::unique_ptr<IMMClock::Pacing> RealClock::paceAudio(FrameConsumer& consumer)
{
    return std::make_unique<ThreadPacing>(consumer);
}

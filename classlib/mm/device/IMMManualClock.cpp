/*
 * Implements the test clock with time held as a tick count. Timers and paced consumers register
 * themselves in vectors the clock owns, and advance walks forward from one event to the next. Each
 * step finds the earliest of the target, an active timer's due time and a consumer's event. It
 * hands consumers the frames up to that point, moves now there, runs posted callbacks, and then
 * fires the timers that are due. Posted callbacks wait in a mutex-guarded deque, so any thread can
 * post, but they run only inside runPosted.
 */
#include "IMMManualClock.h"

#include "IException.h"

#include <algorithm>
#include <limits>

namespace {

// 441 ticks a millisecond and 10 ticks a frame give 44.1 frames a millisecond: 100 ms is 44100
// ticks, which is 4410 frames.
constexpr std::uint64_t kTicksPerMs = 441;
constexpr std::uint64_t kTicksPerFrame = 10;
constexpr std::uint64_t kRunUntilLimitMs = 24ull * 3600 * 1000;
constexpr std::uint32_t kRunUntilStepMs = 10;

} // namespace

class IMMManualClock::ManualTimer : public IMMClock::Timer {
public:
    ManualTimer(IMMManualClock& clock, Callback callback) : clock(clock), callback(std::move(callback)) {}
    ~ManualTimer() override
    {
        // Unregisters the timer, so the scans in advance never reach a destroyed timer, even one
        // destroyed inside its own callback.
        std::erase_if(clock.timers, [this](const TimerEntry& e) { return e.timer == this; });
    }

    void start(std::uint32_t intervalMs, Repeat repeat) override
    {
        // A periodic timer of 0 ms would fire forever at one instant.
        interval = std::max<std::uint64_t>(intervalMs * kTicksPerMs, repeat == Repeat::periodic ? 1 : 0);
        this->repeat = repeat;
        // The due time is absolute, in ticks: a timer started at tick 1000 with 5 ms fires at 1000
        // + 2205 = 3205.
        due = clock.now + interval;
        active = true;
        // Timers due at the same instant fire in the order they were started.
        for (auto& entry : clock.timers) {
            if (entry.timer == this)
                entry.id = clock.nextTimerId++;
        }
    }
    void stop() override { active = false; }
    bool isActive() const override { return active; }

    IMMManualClock& clock;
    Callback callback;
    std::uint64_t interval = 0;
    std::uint64_t due = 0;
    Repeat repeat = Repeat::periodic;
    bool active = false;
};

class IMMManualClock::ManualPacing : public IMMClock::Pacing {
public:
    ManualPacing(IMMManualClock& clock, FrameConsumer& consumer) : clock(clock), consumer(&consumer)
    {
        // Frames are counted from the tick the pacing starts: a consumer added at tick 4410 gets
        // its first frame at tick 4420.
        clock.consumers.push_back({&consumer, clock.now, 0});
    }
    ~ManualPacing() override
    {
        std::erase_if(clock.consumers, [this](const ConsumerEntry& e) { return e.consumer == consumer; });
    }
    // An idle consumer is passed over as time moves on, so there is nothing to wake.
    void wake() override {}

private:
    IMMManualClock& clock;
    FrameConsumer* consumer;
};

IMMManualClock::IMMManualClock() = default;

IMMManualClock::~IMMManualClock() = default;

std::int64_t IMMManualClock::nowMs() const
{
    return static_cast<std::int64_t>(now / kTicksPerMs);
}

std::unique_ptr<IMMClock::Timer> IMMManualClock::createTimer(Callback callback)
{
    auto timer = std::make_unique<ManualTimer>(*this, std::move(callback));
    timers.push_back({timer.get(), nextTimerId++});
    return timer;
}

void IMMManualClock::post(Callback callback)
{
    const std::lock_guard lock(postedMutex);
    posted.push_back(std::move(callback));
}

std::size_t IMMManualClock::postedCount() const
{
    const std::lock_guard lock(postedMutex);
    return posted.size();
}

void IMMManualClock::holdPosted(bool hold)
{
    held = hold;
}

void IMMManualClock::runPosted()
{
    // While held, this returns at once and leaves the queue as it is. The lock is released before
    // each callback runs, so a callback may post more, and that work runs in this same call.
    while (!held) {
        Callback next;
        {
            const std::lock_guard lock(postedMutex);
            if (posted.empty())
                return;
            next = std::move(posted.front());
            posted.pop_front();
        }
        next();
    }
}

std::unique_ptr<IMMClock::Pacing> IMMManualClock::paceAudio(FrameConsumer& consumer)
{
    return std::make_unique<ManualPacing>(*this, consumer);
}

// Among timers due at the same instant, the lowest id wins, which is the one started first.
// Returns null when no timer is due.
IMMManualClock::ManualTimer* IMMManualClock::nextDueTimer(std::uint64_t until) const
{
    ManualTimer* best = nullptr;
    std::uint64_t bestId = 0;
    for (const auto& entry : timers) {
        ManualTimer* t = entry.timer;
        if (!t->active || t->due > until)
            continue;
        if (!best || t->due < best->due || (t->due == best->due && entry.id < bestId)) {
            best = t;
            bestId = entry.id;
        }
    }
    return best;
}

// A consumer that started at tick 0, has consumed 100 frames and reports 5 frames until its event
// gives 0 + 105 * 10 = 1050.
std::uint64_t IMMManualClock::nextEventTicks(std::uint64_t target) const
{
    std::uint64_t next = target;
    for (const auto& entry : timers) {
        if (entry.timer->active)
            next = std::min(next, entry.timer->due);
    }
    for (const auto& c : consumers) {
        const std::uint64_t frames = c.consumer->framesUntilEvent();
        if (frames > 0)
            next = std::min(next, c.startTicks + (c.consumed + frames) * kTicksPerFrame);
    }
    return std::max(next, now);
}

void IMMManualClock::consumeUntil(std::uint64_t ticks)
{
    // Index loop: a consumer may come or go while another one consumes.
    for (std::size_t i = 0; i < consumers.size(); ++i) {
        ConsumerEntry& c = consumers[i];
        // The total is recomputed from startTicks each time, so leftover ticks carry over: 25
        // ticks give 2 frames, and 5 more ticks give a third.
        const std::uint64_t total = (ticks - c.startTicks) / kTicksPerFrame;
        if (total <= c.consumed)
            continue;
        FrameConsumer* consumer = c.consumer;
        std::uint64_t due = total - c.consumed;
        // Recorded before consumeFrames, whose calls may add or remove entries; after that, only
        // the copied pointer is used.
        c.consumed = total;
        // The frames of a rest are dropped, as a resting thread of the real clock never takes them.
        if (consumer->isIdle())
            continue;
        while (due > 0) {
            const auto part = static_cast<std::uint32_t>(
                std::min<std::uint64_t>(due, std::numeric_limits<std::uint32_t>::max()));
            consumer->consumeFrames(part);
            due -= part;
        }
    }
}

void IMMManualClock::advance(std::uint32_t ms)
{
    const std::uint64_t target = now + ms * kTicksPerMs;
    runPosted();
    for (;;) {
        const std::uint64_t next = nextEventTicks(target);
        consumeUntil(next);
        // The loop stops on the pass that reaches the target, after it has fired the timers due
        // there.
        now = std::max(now, next);
        runPosted();
        while (ManualTimer* timer = nextDueTimer(now)) {
            // The callback may stop, restart or destroy its own timer.
            Callback callback = timer->callback;
            // Rescheduled before the callback, so a restart inside the callback takes precedence.
            // A periodic timer that is behind fires once for each missed interval.
            if (timer->repeat == Repeat::periodic)
                timer->due += timer->interval;
            else
                timer->active = false;
            callback();
            runPosted();
        }
        if (now >= target)
            break;
    }
}

void IMMManualClock::runUntil(const std::function<bool()>& done)
{
    const std::uint64_t limit = now + kRunUntilLimitMs * kTicksPerMs;
    while (!done()) {
        if (now >= limit)
            throw IDeviceError("The CD-audio device did not complete a waiting request within 24 hours");
        // done() is checked once every 10 ms of clock time, so the clock may stop up to 10 ms
        // after done() became true.
        advance(kRunUntilStepMs);
    }
}

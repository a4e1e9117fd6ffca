#pragma once

#include "IMMClock.h"

#include <cstdint>
#include <deque>
#include <mutex>
#include <vector>

// A clock for tests: time stands still until advance() moves it. Timers fire
// in time order, each at its exact due time; paced outputs consume exactly
// 44.1 frames for every millisecond (the fraction is carried over, so an hour
// is exactly 158,760,000 frames), and drop the frames due while they are idle;
// posted callbacks run as soon as the clock reaches a point between two
// events. Nothing here starts a thread.
//
// Inside, time counts 1/441000 s, so that milliseconds (441) and audio frames
// (10) are both whole numbers; a consumer's event (the end of a play) can then
// fall between two milliseconds and still be met exactly.
class IMMManualClock : public IMMClock {
public:
    IMMManualClock();
    ~IMMManualClock() override;

    // Moves the time on by ms, firing every timer and consuming the audio due
    // on the way. Calls made from inside timers may advance no further.
    void advance(std::uint32_t ms);
    // Runs the callbacks posted so far (advance does this on its way too).
    void runPosted();
    // Test hook: while held, posted callbacks wait in their queue, so a test can
    // act between a report of the engine and its delivery.
    void holdPosted(bool hold);
    std::size_t postedCount() const;

    std::int64_t nowMs() const override;
    std::unique_ptr<Timer> createTimer(Callback callback) override;
    void post(Callback callback) override;
    // Advances in steps of 10 ms until done() holds; raises IDeviceError after
    // 24 hours of clock time.
    void runUntil(const std::function<bool()>& done) override;
    std::unique_ptr<Pacing> paceAudio(FrameConsumer& consumer) override;
    bool isManual() const override { return true; }

private:
    class ManualTimer;
    class ManualPacing;
    struct TimerEntry {
        ManualTimer* timer;
        std::uint64_t id;
    };
    struct ConsumerEntry {
        FrameConsumer* consumer;
        std::uint64_t startTicks;
        std::uint64_t consumed;
    };

    void consumeUntil(std::uint64_t ticks);
    ManualTimer* nextDueTimer(std::uint64_t until) const;
    std::uint64_t nextEventTicks(std::uint64_t target) const;

    std::uint64_t now = 0; // in ticks of 1/441000 s
    bool advancing = false;
    std::uint64_t nextTimerId = 1;
    std::vector<TimerEntry> timers;
    std::vector<ConsumerEntry> consumers;

    mutable std::mutex postedMutex;
    std::deque<Callback> posted;
    bool held = false;
};

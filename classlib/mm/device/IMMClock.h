#pragma once

#include <cstdint>
#include <functional>
#include <memory>

// Where the CD-audio device takes its time from: timers, the present time,
// a way to hand work to the user-interface thread, and the pace at which an
// output without a sound card consumes audio. The program runs on the real
// clock; tests run on IMMManualClock, which moves only when told to.
//
// Threads: timers fire and posted callbacks run on the user-interface thread.
// post() may be called from any thread; everything else belongs to the
// user-interface thread.
class IMMClock {
public:
    using Callback = std::function<void()>;

    enum class Repeat { periodic, once };

    // A timer of this clock; destroying it stops it.
    class Timer {
    public:
        Timer() = default;
        Timer(const Timer&) = delete;
        Timer& operator=(const Timer&) = delete;
        virtual ~Timer() = default;

        // (Re)starts the timer: it fires intervalMs from now, and then every
        // intervalMs when periodic.
        virtual void start(std::uint32_t intervalMs, Repeat repeat = Repeat::periodic) = 0;
        virtual void stop() = 0;
        virtual bool isActive() const = 0;
    };

    // Something that consumes audio frames as time passes: an output without a
    // sound card. consumeFrames and isIdle run on the pacing thread of the
    // clock (the user-interface thread for the manual clock).
    class FrameConsumer {
    public:
        virtual ~FrameConsumer() = default;
        virtual void consumeFrames(std::uint32_t frames) = 0;
        // Frames after which the consumer will have something to report (the
        // end of a play); 0 when nothing is due. The manual clock stops there.
        virtual std::uint64_t framesUntilEvent() const { return 0; }
        // True when there is nothing to consume for now: the pacing then rests
        // until Pacing::wake(), and the frames of the rest are never consumed.
        virtual bool isIdle() const { return false; }
        // How long a pacing thread may leave the consumer without a call
        // while it consumes (it is called sooner when an event is due); the
        // manual clock calls it whenever time moves.
        virtual std::uint32_t longestWaitMs() const { return 20; }
    };

    // Ends the pacing when destroyed.
    class Pacing {
    public:
        virtual ~Pacing() = default;
        // The consumer has something to consume again, or its next event has
        // moved; any thread may call it.
        virtual void wake() = 0;
    };

    IMMClock() = default;
    IMMClock(const IMMClock&) = delete;
    IMMClock& operator=(const IMMClock&) = delete;
    virtual ~IMMClock() = default;

    virtual std::int64_t nowMs() const = 0;
    virtual std::unique_ptr<Timer> createTimer(Callback callback) = 0;
    // Runs the callback on the user-interface thread, after what was posted before.
    virtual void post(Callback callback) = 0;
    // Lets time pass, and posted work and timers run, until done() holds; for
    // device calls made with the wait call type.
    virtual void runUntil(const std::function<bool()>& done) = 0;
    // Calls consumer.consumeFrames with 44.1 frames a millisecond of this clock.
    virtual std::unique_ptr<Pacing> paceAudio(FrameConsumer& consumer) = 0;
    // True when the clock only moves when told to: the engine then reads the
    // drive on demand instead of on a thread of its own, so runs repeat exactly.
    virtual bool isManual() const = 0;
};

#pragma once

#include "IMMClock.h"

#include <functional>
#include <memory>

// Asks the drive every second whether a disc is in it and reports when the
// answer differs from the state last known. The report may refuse a change
// (a disc whose table of contents cannot be read yet): the state then stays
// and the next poll tries again. Runs on the user-interface thread.
class DiscPresencePoller {
public:
    // Raises when the drive cannot answer; such a poll changes nothing.
    using Probe = std::function<bool()>;
    // Returns whether the change was taken.
    using ChangeHandler = std::function<bool(bool present)>;

    DiscPresencePoller(IMMClock& clock, Probe probe, ChangeHandler changed);

    void start(bool present);
    void stop();

private:
    void poll();

    Probe probe;
    ChangeHandler changed;
    bool present = false;
    std::unique_ptr<IMMClock::Timer> timer;
};

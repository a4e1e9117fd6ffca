/*
 * Asks a probe once a second through a clock timer and passes each change of presence to the
 * handler; start() sets the state that later answers are compared against.
 */
#include "DiscPresencePoller.h"

#include <exception>

namespace {

constexpr std::uint32_t kPollMs = 1000;

} // namespace

DiscPresencePoller::DiscPresencePoller(IMMClock& clock, Probe probe, ChangeHandler changed)
    : probe(std::move(probe)), changed(std::move(changed)), timer(clock.createTimer([this] { poll(); }))
{
}

void DiscPresencePoller::start(bool nowPresent)
{
    present = nowPresent;
    timer->start(kPollMs);
}

void DiscPresencePoller::stop()
{
    timer->stop();
}

void DiscPresencePoller::poll()
{
    bool answer;
    try {
        answer = probe();
    } catch (const std::exception&) {
        // A drive that cannot answer now may answer at the next poll.
        return;
    }
    // A change the handler refuses stays unrecorded and is offered again at the next poll.
    if (answer != present && changed(answer))
        present = answer;
}

#include "ServerAudioOutput.h"

#include "PcmSource.h"
#include "PulseAudioOutput.h"
#include "SilentAudioOutput.h"
#include "StrayFailure.h"

#include <algorithm>

namespace {

// How often to try again while the source plays in silence.
constexpr std::uint32_t kRetryMs = 3000;
// An attempt that has not got its stream by then is given up: the server
// took the connection and answers nothing.
constexpr std::int64_t kConnectTimeoutMs = 3000;

} // namespace

ServerAudioOutput::ServerAudioOutput()
    : silence(std::make_unique<SilentAudioOutput>([this] {
          // A play or a resume tries again at once.
          if (!server && source && !source->isQuiet())
              connect();
      }))
{
}

ServerAudioOutput::~ServerAudioOutput()
{
    stop();
}

void ServerAudioOutput::start(PcmSource& newSource, IMMClock& newClock)
{
    stop();
    source = &newSource;
    clock = &newClock;
    silence->start(newSource, newClock);
    retryTimer = newClock.createTimer([this] { retry(); });
    retryTimer->start(kRetryMs);
    connect();
}

void ServerAudioOutput::stop()
{
    retryTimer.reset();
    if (server) {
        server->stop();
        server.reset();
    }
    streaming = false;
    silence->stop();
    ++attempt;
    source = nullptr;
}

void ServerAudioOutput::connect()
{
    const std::uint64_t current = ++attempt;
    attemptStartedMs = clock->nowMs();
    silenceTakenAtAttempt = silence->framesTaken();
    IMMClock* reportClock = clock;
    std::weak_ptr<ServerAudioOutput*> token = alive;
    server = std::make_unique<PulseAudioOutput>();
    server->connect(
        [reportClock, token, current] {
            reportClock->post([token, current] {
                if (const auto self = token.lock())
                    (*self)->connected(current);
            });
        },
        [reportClock, token, current](const std::string& reason) {
            reportClock->post([token, current, reason] {
                if (const auto self = token.lock())
                    (*self)->lost(current, reason);
            });
        });
}

void ServerAudioOutput::connected(std::uint64_t which)
{
    if (which != attempt || !server || streaming)
        return;
    // What the silence took while the stream was being made ready (after a
    // resume that began this attempt, say) was heard by no one: the stream
    // plays it. Further back the source keeps nothing.
    silence->stop();
    const std::uint64_t unheard = silence->framesTaken() - silenceTakenAtAttempt;
    source->discard(static_cast<std::uint32_t>(std::min<std::uint64_t>(unheard, UINT32_MAX)));
    server->start(*source);
    streaming = true;
    outageTold = false;
    retryTimer->stop();
}

void ServerAudioOutput::lost(std::uint64_t which, const std::string& reason)
{
    if (which != attempt || !server)
        return;
    server->stop();
    server.reset();
    if (streaming) {
        streaming = false;
        silence->start(*source, *clock);
        retryTimer->start(kRetryMs);
    }
    tell(reason);
}

void ServerAudioOutput::retry()
{
    if (streaming)
        return;
    if (server) {
        if (clock->nowMs() - attemptStartedMs < kConnectTimeoutMs)
            return;
        // Dropping the attempt does not wait for the server.
        server->stop();
        server.reset();
        tell("The sound server did not answer within " + std::to_string(kConnectTimeoutMs / 1000) + " s");
    }
    if (!source->isQuiet())
        connect();
}

void ServerAudioOutput::tell(const std::string& reason)
{
    if (outageTold)
        return;
    outageTold = true;
    reportStrayFailure(reason + "; playing on without sound");
}

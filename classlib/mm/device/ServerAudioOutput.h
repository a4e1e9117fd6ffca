#pragma once

#include "AudioOutput.h"
#include "IMMClock.h"

#include <cstdint>
#include <memory>
#include <string>

class PulseAudioOutput;
class SilentAudioOutput;

// The output to the sound server, which may be missing, stalled, restarted,
// or lose its sink while the player runs. It never waits for the server:
// it plays on in silence at the pace of the clock (as SilentAudioOutput does)
// while it connects in the background, and hands the source over to the
// server's stream once that is ready. When the stream fails it goes back to
// silence and connects again: at once on a change that leaves the source
// playing (a play, a resume), and every few seconds while the source plays.
// Each outage is told once on standard error, however many tries it takes.
//
// Threads: everything here runs on the user-interface thread; the stream's
// reports come back through the clock.
class ServerAudioOutput : public AudioOutput {
public:
    ServerAudioOutput();
    ~ServerAudioOutput() override;

    // Never fails: without a server the source plays on in silence.
    void start(PcmSource& source, IMMClock& clock) override;
    void stop() override;

private:
    void connect();
    void connected(std::uint64_t attempt);
    void lost(std::uint64_t attempt, const std::string& reason);
    void retry();
    void tell(const std::string& reason);

    PcmSource* source = nullptr;
    IMMClock* clock = nullptr;
    std::unique_ptr<SilentAudioOutput> silence;
    // Connecting, or playing once `streaming`.
    std::unique_ptr<PulseAudioOutput> server;
    bool streaming = false;
    // Reports of an attempt other than the latest are stale.
    std::uint64_t attempt = 0;
    std::int64_t attemptStartedMs = 0;
    // What the silence had taken when the latest attempt began.
    std::uint64_t silenceTakenAtAttempt = 0;
    bool outageTold = false;
    std::unique_ptr<IMMClock::Timer> retryTimer;
    // The stream's reports hold a weak copy; once the output is gone they do nothing.
    std::shared_ptr<ServerAudioOutput*> alive = std::make_shared<ServerAudioOutput*>(this);
};

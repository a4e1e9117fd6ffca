#pragma once

#include "AudioOutput.h"
#include "IMMClock.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

// The output when there is no sound card: takes the audio at the pace of the
// clock and drops it, so that positions move and plays end as they would. It
// rests while the source is quiet, and the source wakes it. Nobody hears it,
// so it takes the frames of the time gone by only a few times a second, and
// at the end of a play: the position it gives may be that much behind.
class SilentAudioOutput : public AudioOutput, private IMMClock::FrameConsumer {
public:
    // Called on the user-interface thread after each change the source makes.
    using ChangeHandler = std::function<void()>;

    explicit SilentAudioOutput(ChangeHandler changed = {});
    ~SilentAudioOutput() override;

    void start(PcmSource& source, IMMClock& clock) override;
    void stop() override;

    // Frames taken from sources since it was built; from any thread.
    std::uint64_t framesTaken() const { return taken; }

private:
    void consumeFrames(std::uint32_t frames) override;
    std::uint64_t framesUntilEvent() const override;
    bool isIdle() const override;
    std::uint32_t longestWaitMs() const override;

    ChangeHandler changed;
    PcmSource* source = nullptr;
    std::vector<std::int16_t> scratch;
    std::atomic<std::uint64_t> taken = 0;
    std::unique_ptr<IMMClock::Pacing> pacing;
};

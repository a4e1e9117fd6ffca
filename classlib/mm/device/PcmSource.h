#pragma once

#include <cstdint>
#include <functional>

// What an audio output pulls from: 44.1 kHz, 16-bit, stereo, interleaved.
// pull() never blocks on the drive for long and always fills every frame
// asked for (silence where there is nothing to play). pull(),
// framesUntilEvent(), setOutputLatency() and isQuiet() may be called from the
// output's thread; setWakeHandler() belongs to the user-interface thread.
//
// Resting. While the source is quiet an output may stop pulling; the frames
// it does not pull are never heard, and positions do not move meanwhile. The
// source calls the wake handler when it has something to hand out again.
class PcmSource {
public:
    // Runs on the user-interface thread, after the request that needs the output.
    using WakeHandler = std::function<void()>;

    virtual ~PcmSource() = default;
    virtual void pull(std::int16_t* out, std::uint32_t frames) = 0;
    // Frames until the source has a report to make (see IMMClock::FrameConsumer).
    virtual std::uint64_t framesUntilEvent() const = 0;
    // Frames that the output has taken but not yet played.
    virtual void setOutputLatency(std::uint32_t frames) = 0;
    // Nothing but silence to hand out, and all that was handed out before has
    // been played: the output may rest until woken.
    virtual bool isQuiet() const = 0;
    // Set by an output that rests, from its start to its stop; empty for none.
    virtual void setWakeHandler(WakeHandler handler) = 0;
};

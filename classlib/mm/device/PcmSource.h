#pragma once

#include <cstdint>

// What an audio output pulls from: 44.1 kHz, 16-bit, stereo, interleaved.
// pull() never blocks on the drive for long and always fills every frame
// asked for (silence where there is nothing to play). All three may be called
// from the output's thread.
class PcmSource {
public:
    virtual ~PcmSource() = default;
    virtual void pull(std::int16_t* out, std::uint32_t frames) = 0;
    // Frames until the source has a report to make (see IMMClock::FrameConsumer).
    virtual std::uint64_t framesUntilEvent() const = 0;
    // Frames that the output has taken but not yet played.
    virtual void setOutputLatency(std::uint32_t frames) = 0;
};

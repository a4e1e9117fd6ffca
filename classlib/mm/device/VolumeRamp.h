#pragma once

#include <array>
#include <cstdint>

// The gain of the two channels of a stereo stream. A change is either at once
// or a straight ramp over a number of frames from the gain in force at that
// moment, frame by frame, so that it never clicks. A gain of 1 leaves the
// samples exactly as they are.
class VolumeRamp {
public:
    enum class Channel { left = 0, right = 1 };

    void set(Channel channel, double gain);
    void rampTo(Channel channel, double gain, std::uint32_t frames);
    bool isRamping() const;
    double gain(Channel channel) const;

    // Scales interleaved frames in place and moves the ramps on by that many frames.
    void apply(std::int16_t* samples, std::uint32_t frames);
    // Moves the ramps on without samples (time passing in silence).
    void skip(std::uint32_t frames);

private:
    struct State {
        double from = 1.0;
        double to = 1.0;
        std::uint32_t length = 0; // 0: no ramp running
        std::uint32_t done = 0;

        double current() const;
    };
    void applyChannel(State& state, std::int16_t* samples, std::uint32_t frames);

    std::array<State, 2> channels;
};

/*
 * Keeps a gain for each channel of an interleaved 16-bit stereo stream and scales samples by it.
 * Each State moves straight from `from` to `to` over `length` frames; apply and skip both advance
 * `done` and, when it reaches `length`, settle on `to` and zero the ramp, so both end a ramp at
 * the same frame.
 */
#include "VolumeRamp.h"

#include <algorithm>
#include <cmath>

namespace {

std::int16_t scaled(std::int16_t sample, double gain)
{
    const double value = std::lround(sample * gain);
    return static_cast<std::int16_t>(std::clamp(value, -32768.0, 32767.0));
}

} // namespace

double VolumeRamp::State::current() const
{
    if (length == 0)
        return to;
    // From 1.0 to 0.0 over 100 frames, with `done` at 25, this gives 0.75.
    return from + (to - from) * (static_cast<double>(done) / length);
}

void VolumeRamp::set(Channel channel, double gain)
{
    State& s = channels[static_cast<int>(channel)];
    s.to = std::clamp(gain, 0.0, 1.0);
    s.from = s.to;
    s.length = 0;
    s.done = 0;
}

void VolumeRamp::rampTo(Channel channel, double gain, std::uint32_t frames)
{
    if (frames == 0) {
        set(channel, gain);
        return;
    }
    State& s = channels[static_cast<int>(channel)];
    // Starting at the gain in force now, even in the middle of a ramp, keeps the new ramp from
    // jumping.
    s.from = s.current();
    s.to = std::clamp(gain, 0.0, 1.0);
    s.length = frames;
    s.done = 0;
}

bool VolumeRamp::isRamping() const
{
    return channels[0].length != 0 || channels[1].length != 0;
}

double VolumeRamp::gain(Channel channel) const
{
    return channels[static_cast<int>(channel)].current();
}

void VolumeRamp::applyChannel(State& s, std::int16_t* samples, std::uint32_t frames)
{
    std::uint32_t i = 0;
    for (; i < frames && s.length != 0; ++i) {
        // Stepping before scaling gives the ramp's last frame exactly `to`.
        ++s.done;
        samples[2 * i] = scaled(samples[2 * i], s.current());
        if (s.done >= s.length) {
            s.from = s.to;
            s.length = 0;
            s.done = 0;
        }
    }
    // At gain 1 the remaining frames are left exactly as they are.
    if (s.to == 1.0)
        return;
    for (; i < frames; ++i)
        samples[2 * i] = s.to == 0.0 ? std::int16_t{0} : scaled(samples[2 * i], s.to);
}

void VolumeRamp::apply(std::int16_t* samples, std::uint32_t frames)
{
    applyChannel(channels[0], samples, frames);
    applyChannel(channels[1], samples + 1, frames);
}

void VolumeRamp::skip(std::uint32_t frames)
{
    for (State& s : channels) {
        if (s.length == 0)
            continue;
        // Summed in 64 bits so that a large skip cannot wrap before it is capped at `length`.
        s.done = static_cast<std::uint32_t>(std::min<std::uint64_t>(std::uint64_t{s.done} + frames, s.length));
        if (s.done >= s.length) {
            s.from = s.to;
            s.length = 0;
            s.done = 0;
        }
    }
}

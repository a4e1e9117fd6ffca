/*
 * Checks VolumeRamp's per-channel gain on interleaved stereo int16 frames. set changes the gain at
 * once, and rampTo moves it in equal per-frame steps. apply scales samples and advances any ramp,
 * while skip advances the ramp without samples.
 */
#include "VolumeRamp.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using Channel = VolumeRamp::Channel;

// Builds interleaved stereo with left at even indices and right at odd ones, the same pair in
// every frame.
std::vector<std::int16_t> steady(std::uint32_t frames, std::int16_t left, std::int16_t right)
{
    std::vector<std::int16_t> samples;
    for (std::uint32_t i = 0; i < frames; ++i) {
        samples.push_back(left);
        samples.push_back(right);
    }
    return samples;
}

TEST(VolumeRampTest, FullGainLeavesEverySampleUntouched)
{
    VolumeRamp volume;
    std::vector<std::int16_t> samples = {-32768, 32767, 1, -1, 12345, -54};
    const auto original = samples;
    volume.apply(samples.data(), 3);
    EXPECT_EQ(samples, original);
}

TEST(VolumeRampTest, AChangeAtOnceScalesFromTheNextFrame)
{
    struct Row {
        double gain;
        std::int16_t expected;
    };
    // Gains outside 0 to 1 are held to that range: 1.5 gives the unscaled 10000 and -1 gives
    // silence.
    for (const Row row : {Row{0.0, 0}, Row{0.5, 5000}, Row{0.37, 3700}, Row{1.5, 10000}, Row{-1, 0}}) {
        SCOPED_TRACE(row.gain);
        VolumeRamp volume;
        volume.set(Channel::left, row.gain);
        volume.set(Channel::right, row.gain);
        auto samples = steady(2, 10000, -10000);
        volume.apply(samples.data(), 2);
        EXPECT_EQ(samples, (std::vector<std::int16_t>{row.expected, static_cast<std::int16_t>(-row.expected),
                                                      row.expected, static_cast<std::int16_t>(-row.expected)}));
    }
}

TEST(VolumeRampTest, ARampRisesInEqualStepsAndEndsExactlyOnTheLevel)
{
    VolumeRamp volume;
    volume.set(Channel::left, 0);
    volume.set(Channel::right, 0);
    volume.rampTo(Channel::left, 1.0, 100);
    volume.rampTo(Channel::right, 1.0, 100);
    auto samples = steady(150, 10000, 10000);
    volume.apply(samples.data(), 150);

    for (std::uint32_t i = 0; i < 100; ++i)
        EXPECT_EQ(samples[2 * i], 100 * (i + 1)) << "frame " << i;
    EXPECT_EQ(samples[2 * 149], 10000);
    EXPECT_FALSE(volume.isRamping());
}

TEST(VolumeRampTest, ARampStartsFromTheGainInForceAndGoesOnAcrossCalls)
{
    VolumeRamp volume;
    volume.set(Channel::left, 0.2);
    volume.rampTo(Channel::left, 1.0, 10);
    auto samples = steady(4, 10000, 10000);
    volume.apply(samples.data(), 4);
    // Index 6 is the left sample of the fourth frame, which has taken four of the ten steps.
    EXPECT_EQ(samples[6], 5200); // 0.2 + 0.8 * 4/10
    // Turned back half way: from 0.52 down to 0 over 4 frames, in silence.
    volume.rampTo(Channel::left, 0.0, 4);
    // skip moves the ramp without touching samples: 0.52 to 0 over 4 frames is 0.13 per frame, so
    // two frames leave 0.26.
    volume.skip(2);
    EXPECT_NEAR(volume.gain(Channel::left), 0.26, 1e-9);
    // Skipping past the ramp's end stops at the target and does not overshoot below 0, and the
    // untouched right channel stays at 1.0.
    volume.skip(5);
    EXPECT_EQ(volume.gain(Channel::left), 0.0);
    EXPECT_EQ(volume.gain(Channel::right), 1.0);
}

} // namespace

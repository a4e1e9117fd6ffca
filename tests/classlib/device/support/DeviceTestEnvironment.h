#pragma once

#include "DiscWatermark.h"
#include "IMMCaptureOutput.h"
#include "IMMManualClock.h"
#include "SyntheticDiscDrive.h"
#include "TestDisc.h"

#include <QTemporaryDir>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

class IProfile;

// Everything a CD-audio device object built while this lives stands on: a
// synthetic drive holding a generated disc (each track a tone of its own with
// a watermark in every sector), a manual clock and a capture output, and a
// titles profile in a temporary directory. The destructor puts the defaults
// back. Build the device object after this and destroy it before:
//
//     DeviceTestEnvironment env;            // three tracks of 8, 6 and 10 s
//     IMMAudioCD device(env.titlesProfile());
//     device.play();
//     env.advance(2500);
//     EXPECT_EQ(env.trackHeardAt(env.nowMs() - 1), 1u);
class DeviceTestEnvironment {
public:
    enum class Disc { inDrive, outOfDrive };
    static std::vector<std::uint32_t> defaultTracks() { return {600, 450, 750}; }

    // Track lengths in sectors (75 a second). A disc out of the drive goes in
    // with drive().insert().
    explicit DeviceTestEnvironment(std::vector<std::uint32_t> trackSectors = defaultTracks(),
                                   Disc disc = Disc::inDrive);
    ~DeviceTestEnvironment();
    DeviceTestEnvironment(const DeviceTestEnvironment&) = delete;
    DeviceTestEnvironment& operator=(const DeviceTestEnvironment&) = delete;

    IMMManualClock& clock() { return *manualClock; }
    SyntheticDiscDrive& drive() { return *syntheticDrive; }
    IMMCaptureOutput& capture() { return *captureOutput; }
    const TestDisc& disc() const { return testDisc; }
    IProfile& titlesProfile() { return *profile; }
    // The identifier of the generated disc, as the device reports it.
    std::string discId() const;

    void advance(std::uint32_t ms) { manualClock->advance(ms); }
    std::int64_t nowMs() const { return manualClock->nowMs(); }

    // The stream index of the audio heard at clock time ms.
    std::uint64_t frameAtMs(std::int64_t ms) const;
    // Where the audio heard at clock time ms came from, told by its watermark
    // (volume 100 only); nothing for silence or a sector whose start was not heard.
    std::optional<TrackPosition> heardAt(std::int64_t ms) const;
    // The track of heardAt(ms); 0 where nothing of the disc was heard.
    unsigned trackHeardAt(std::int64_t ms) const;
    // The captured frames from clock time `fromMs`, `count` of them.
    std::vector<IMMCaptureOutput::Frame> framesFrom(std::int64_t fromMs, std::uint64_t count) const;

private:
    TestDisc testDisc;
    std::shared_ptr<SyntheticDiscDrive> syntheticDrive;
    std::shared_ptr<IMMManualClock> manualClock;
    std::shared_ptr<IMMCaptureOutput> captureOutput;
    QTemporaryDir directory;
    std::unique_ptr<IProfile> profile;
};

/*
 * Installs a synthetic drive holding a generated disc, a manual clock and a capture output into
 * IMMDeviceEnvironment, and resets it on destruction. Clock times map to capture frame indexes,
 * and the watermark read around a frame tells which track position was heard.
 */
#include "DeviceTestEnvironment.h"

#include "IMMDeviceEnvironment.h"
#include "IProfile.h"

#include <algorithm>

// profile reads a file in `directory`, which works only because members are built in declaration
// order and directory is declared before profile.
DeviceTestEnvironment::DeviceTestEnvironment(std::vector<std::uint32_t> trackSectors, Disc disc)
    : testDisc(std::move(trackSectors)), syntheticDrive(std::make_shared<SyntheticDiscDrive>()),
      manualClock(std::make_shared<IMMManualClock>()), captureOutput(std::make_shared<IMMCaptureOutput>()),
      profile(std::make_unique<IProfile>(directory.filePath("VORML._QZ").toStdString().c_str()))
{
    syntheticDrive->insert(testDisc);
    if (disc == Disc::outOfDrive)
        syntheticDrive->remove();
    std::shared_ptr<DiscDrive> drive = syntheticDrive;
    // The factory returns the same shared drive on every call, so the device object and the test
    // act on one drive.
    IMMDeviceEnvironment::setDriveFactory([drive] { return drive; });
    IMMDeviceEnvironment::setClock(manualClock);
    IMMDeviceEnvironment::setCaptureOutput(captureOutput);
}

DeviceTestEnvironment::~DeviceTestEnvironment()
{
    IMMDeviceEnvironment::reset();
}

std::string DeviceTestEnvironment::discId() const
{
    return freedbDiscId(testDisc.toc());
}

std::uint64_t DeviceTestEnvironment::frameAtMs(std::int64_t ms) const
{
    const std::int64_t since = std::max<std::int64_t>(0, ms - captureOutput->startMs());
    // 44.1 frames a millisecond, kept exact as 441/10. For example, 2500 ms after the capture
    // start gives 2500 * 441 / 10 = 110250. Times before the start count as frame 0.
    return static_cast<std::uint64_t>(since) * 441u / 10u;
}

std::optional<TrackPosition> DeviceTestEnvironment::heardAt(std::int64_t ms) const
{
    // A window wide enough to hold the start of the sector that the frame lies in.
    constexpr std::uint64_t kBefore = 2 * DiscWatermark::kFramesPerSector;
    constexpr std::uint64_t kAfter = DiscWatermark::kFramesPerSector;
    const std::uint64_t frame = frameAtMs(ms);
    // Near the stream start the window is cut at frame 0 instead of letting the unsigned
    // subtraction wrap. The frame then sits `frame` frames into the window.
    const std::uint64_t first = frame > kBefore ? frame - kBefore : 0;
    const auto window = captureOutput->frames(first, frame - first + kAfter);
    static_assert(sizeof(IMMCaptureOutput::Frame) == 2 * sizeof(std::int16_t));
    return DiscWatermark::positionAt(reinterpret_cast<const std::int16_t*>(window.data()), window.size(),
                                     frame - first);
}

unsigned DeviceTestEnvironment::trackHeardAt(std::int64_t ms) const
{
    const std::optional<TrackPosition> heard = heardAt(ms);
    return heard ? heard->track : 0;
}

std::vector<IMMCaptureOutput::Frame> DeviceTestEnvironment::framesFrom(std::int64_t fromMs, std::uint64_t count) const
{
    return captureOutput->frames(frameAtMs(fromMs), count);
}

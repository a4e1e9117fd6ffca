/*
 * Converts positions between disc frames and the three time formats the device accepts, in both
 * directions; any other format ends in IInvalidParameter from checkTimeFormat.
 */
#include "DeviceTimeFormat.h"

#include "IException.h"
#include "IMMDiscToc.h"

#include <string>

void checkTimeFormat(IMMTime::Format format)
{
    switch (format) {
    case IMMTime::milliseconds:
    case IMMTime::mmTime:
    case IMMTime::trackMinuteSecondFrame:
        return;
    }
    throw IInvalidParameter("The CD-audio device has no time format " + std::to_string(format));
}

DiscFrame framesOfDeviceTime(const IMMTime& time, IMMTime::Format format, const IMMDiscToc& toc)
{
    const std::uint64_t value = time.value();
    switch (format) {
    case IMMTime::milliseconds:
        // Widened to 64 bits before the multiply and truncated: 1000 ms gives 44100 frames.
        return static_cast<DiscFrame>(value * kFramesPerSecond / 1000u);
    case IMMTime::mmTime:
        return framesOfUnits(static_cast<std::uint32_t>(value));
    case IMMTime::trackMinuteSecondFrame: {
        const IMMTrackTime packed(IMMTime(), time.value() & 0xffu, (time.value() >> 8) & 0xffu,
                                  (time.value() >> 16) & 0xffu, (time.value() >> 24) & 0xffu);
        const IMMDiscTrack* track = toc.track(packed.track());
        if (!track)
            throw IInvalidParameter("Track " + std::to_string(packed.track()) + " is not on the disc");
        // Counts sectors from the track's start at 75 per second: 1 minute 2 seconds 3 frames
        // gives 62*75+3 = 4653 sectors, which is 2,735,964 frames past the track's first frame.
        const std::uint32_t sectors = (packed.minutes() * 60u + packed.seconds()) * 75u + packed.frames();
        return framesOfLba(track->startLba) + sectors * kFramesPerSector;
    }
    }
    // Reached only for a format outside the switch, for which checkTimeFormat throws, so the
    // return below is never used.
    checkTimeFormat(format);
    return 0;
}

IMMTime deviceTimeOfFrames(DiscFrame frame, IMMTime::Format format, const IMMTrackTime& trackTime)
{
    switch (format) {
    case IMMTime::milliseconds:
        return IMMTime(static_cast<std::uint32_t>(std::uint64_t{frame} * 1000u / kFramesPerSecond));
    case IMMTime::mmTime:
        return IMMTime(unitsOfFrames(frame));
    case IMMTime::trackMinuteSecondFrame:
        // In this format the result comes from trackTime alone; frame is not consulted.
        return IMMTime(trackTime.asPacked());
    }
    checkTimeFormat(format);
    return IMMTime();
}

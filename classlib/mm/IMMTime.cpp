/*
 * Implements checked arithmetic and ordering of device times, each raising IInvalidRequest when
 * either operand is invalid, and splits an absolute position into minutes, seconds and frames
 * inside its track.
 */
#include "IMMTime.h"

#include "IException.h"

namespace {

void requireValid(const IMMTime& a, const IMMTime& b)
{
    if (!a.isValid() || !b.isValid())
        throw IInvalidRequest("Arithmetic on an invalid time");
}

} // namespace

IMMTime IMMTime::operator-(const IMMTime& other) const
{
    requireValid(*this, other);
    return IMMTime(units - other.units);
}

IMMTime IMMTime::operator+(const IMMTime& other) const
{
    requireValid(*this, other);
    return IMMTime(units + other.units);
}

IMMTime& IMMTime::operator+=(const IMMTime& other)
{
    requireValid(*this, other);
    units += other.units;
    return *this;
}

bool IMMTime::operator<(const IMMTime& other) const
{
    requireValid(*this, other);
    return units < other.units;
}

IMMTrackTime IMMTrackTime::inTrack(unsigned track, IMMTime trackStart, IMMTime position)
{
    // A position before the track start counts as offset 0. Example: start 6000 units, position
    // 9120 gives 3120 / 40 = 78 frames, so 0 minutes, 1 second, 3 frames.
    const std::uint32_t offsetFrames =
        position.value() >= trackStart.value() ? (position.value() - trackStart.value()) / IMMTime::kUnitsPerFrame : 0;
    const std::uint32_t totalSeconds = offsetFrames / IMMTime::kFramesPerSecond;
    return IMMTrackTime(position, track, totalSeconds / 60, totalSeconds % 60,
                        offsetFrames % IMMTime::kFramesPerSecond);
}

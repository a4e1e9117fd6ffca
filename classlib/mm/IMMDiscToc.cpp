/*
 * Looks tracks up by number or by sector with linear scans over the track list, converts between
 * device times and sectors across the 150-sector lead-in, and builds the freedb disc identifier.
 */
#include "IMMDiscToc.h"

#include <cstdio>

const IMMDiscTrack* IMMDiscToc::track(unsigned number) const
{
    for (const auto& t : tracks) {
        if (t.number == number)
            return &t;
    }
    return nullptr;
}

const IMMDiscTrack* IMMDiscToc::trackAt(std::uint32_t lba) const
{
    for (const auto& t : tracks) {
        // endLba is exclusive, so a track's last sector is endLba - 1 and the lead-out sector
        // matches no track.
        if (lba >= t.startLba && lba < t.endLba)
            return &t;
    }
    return nullptr;
}

std::uint32_t IMMDiscToc::lbaOfTime(const IMMTime& time)
{
    const std::uint32_t frames = time.frames();
    // Frames at or before the lead-in's end map to sector 0: 200 frames gives sector 50, 150 or
    // fewer give 0.
    return frames > kPregapSectors ? frames - kPregapSectors : 0;
}

IMMTime IMMDiscToc::startOfTrack(unsigned number) const
{
    const IMMDiscTrack* t = track(number);
    return t ? timeOfLba(t->startLba) : IMMTime::zero();
}

IMMTime IMMDiscToc::endOfTrack(unsigned number) const
{
    const IMMDiscTrack* t = track(number);
    return t ? timeOfLba(t->endLba) : IMMTime::zero();
}

std::string freedbDiscId(const IMMDiscToc& toc)
{
    if (toc.tracks.empty())
        return "00000000";
    // Sum of the decimal digits of each track's start in whole seconds (counted
    // with the 2-second lead-in), then the disc's length in seconds and the track count.
    auto digitSum = [](std::uint32_t n) {
        std::uint32_t sum = 0;
        for (; n > 0; n /= 10)
            sum += n % 10;
        return sum;
    };
    std::uint32_t checksum = 0;
    for (const auto& t : toc.tracks)
        checksum += digitSum((t.startLba + IMMDiscToc::kPregapSectors) / 75);
    const std::uint32_t firstSeconds = (toc.tracks.front().startLba + IMMDiscToc::kPregapSectors) / 75;
    const std::uint32_t leadOutSeconds = (toc.leadOutLba + IMMDiscToc::kPregapSectors) / 75;
    // Example: one track at LBA 0, lead-out at 22350: checksum 2, length 300 - 2 = 298 seconds,
    // count 1.
    const std::uint32_t length = leadOutSeconds - firstSeconds;
    const std::uint32_t id = (checksum % 0xff) << 24 | length << 8 | static_cast<std::uint32_t>(toc.tracks.size());
    char text[9];
    std::snprintf(text, sizeof text, "%08x", id);
    return text;
}

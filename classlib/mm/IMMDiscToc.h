#pragma once

#include "IMMTime.h"

#include <cstdint>
#include <string>
#include <vector>

// The table of contents of a disc. Sector addresses are logical block
// addresses (LBA 0 is the first sector of track 1's program area); absolute
// device times count from the start of the disc, which lies kPregapSectors
// before LBA 0, as CD addressing in minutes, seconds and frames does.
struct IMMDiscTrack {
    unsigned number = 0;        // 1 to 99
    std::uint32_t startLba = 0; // first sector of the track
    std::uint32_t endLba = 0;   // first sector after the track (next track's start or the lead-out)
    bool isAudio = true;
};

struct IMMDiscToc {
    static constexpr std::uint32_t kPregapSectors = 150;
    static constexpr std::uint32_t kBytesPerSector = 2352;

    std::vector<IMMDiscTrack> tracks; // in disc order, numbered firstTrack upward
    std::uint32_t leadOutLba = 0;

    bool isEmpty() const { return tracks.empty(); }
    unsigned firstTrack() const { return tracks.empty() ? 0 : tracks.front().number; }
    unsigned lastTrack() const { return tracks.empty() ? 0 : tracks.back().number; }
    unsigned numberOfTracks() const { return static_cast<unsigned>(tracks.size()); }
    // The track with that number, or nullptr.
    const IMMDiscTrack* track(unsigned number) const;
    // The track that holds the sector, or nullptr (before track 1 or past the lead-out).
    const IMMDiscTrack* trackAt(std::uint32_t lba) const;

    static IMMTime timeOfLba(std::uint32_t lba) { return IMMTime::fromFrames(lba + kPregapSectors); }
    // The sector at a device time; times inside the lead-in give sector 0.
    static std::uint32_t lbaOfTime(const IMMTime& time);
    IMMTime startOfTrack(unsigned number) const; // zero time when there is no such track
    IMMTime endOfTrack(unsigned number) const;   // zero time when there is no such track
};

// The freedb disc identifier: 8 lowercase hexadecimal digits computed from the table of contents.
std::string freedbDiscId(const IMMDiscToc& toc);

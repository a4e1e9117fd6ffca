#pragma once

#include "IMMDiscToc.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// A generated audio disc: tracks of given lengths laid out back to back from
// LBA 0, each a steady sine of its own pitch at about -12 dBFS with 10 ms fades
// at its edges, and a watermark (DiscWatermark) in every sector telling the
// track and the sector within the track. Every sample is computed from its
// position alone, so any sector can be made on its own and comes out the same
// every time.
class TestDisc {
public:
    static constexpr std::uint32_t kFramesPerSector = 588; // stereo frames of a CD-DA sector
    static constexpr std::uint32_t kSectorsPerSecond = 75;
    static constexpr std::uint32_t kSampleRate = 44100;
    static constexpr unsigned kMaxTracks = 99;
    // 100 minutes, longer than any disc holds.
    static constexpr std::uint32_t kMaxTrackSectors = 100 * 60 * kSectorsPerSecond;

    struct StereoFrame {
        std::int16_t left = 0;
        std::int16_t right = 0;
        bool operator==(const StereoFrame&) const = default;
    };

    // One length in sectors per track, track 1 first. IInvalidParameter for no
    // track, more than 99, or a track of no sector or more than kMaxTrackSectors.
    explicit TestDisc(std::vector<std::uint32_t> trackLengthsSectors);

    const IMMDiscToc& toc() const { return discToc; }

    // The pitch of a track's tone: a major pentatonic scale over three octaves
    // from middle C, so the first 15 tracks all differ; later ones repeat it.
    static double toneFrequency(unsigned track);

    // Frame `frameInTrack` of track `track`, counted from the track's start,
    // watermark included. IInvalidParameter outside the disc's tracks.
    StereoFrame sampleAt(unsigned track, std::uint32_t frameInTrack) const;

    // Sector `lba` as CD-DA bytes (2352: 588 frames of 16-bit little-endian
    // samples, left first). Sectors outside the tracks are silent.
    void synthesizeSector(std::uint32_t lba, std::byte* out) const;

private:
    IMMDiscToc discToc;
};

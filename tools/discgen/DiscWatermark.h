#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

// Which track and which sector of it a piece of generated audio came from.
struct DiscMark {
    unsigned track = 0;              // 1 to 99
    std::uint32_t sectorInTrack = 0; // below 2^24

    bool operator==(const DiscMark&) const = default;
};

// A watermark found in a stream of captured audio.
struct FoundDiscMark {
    DiscMark mark;
    std::size_t frameOffset = 0; // stream frame that holds the first sample of the marked sector

    bool operator==(const FoundDiscMark&) const = default;
};

// Where in a track a captured stream frame was played from.
struct TrackPosition {
    unsigned track = 0;
    std::uint64_t frameInTrack = 0; // stereo frames from the start of the track (44100 a second)

    double seconds() const { return static_cast<double>(frameInTrack) / 44100.0; }
    bool operator==(const TrackPosition&) const = default;
};

// The inaudible mark in every sector of a generated disc. The low bits of the
// first 32 samples of a sector carry two 32-bit words, most significant bit
// first: on the left channel the track number (8 bits) and the sector index
// within the track (24 bits), on the right channel a check word computed from
// the left one. The check word lets a scan over captured audio tell a real
// mark from the low bits of ordinary samples or silence. Any gain other than
// exactly 1.0 destroys the mark.
class DiscWatermark {
public:
    static constexpr std::size_t kMarkedFrames = 32;
    static constexpr std::size_t kFramesPerSector = 588;
    static constexpr std::uint32_t kMaxSectorInTrack = 0xffffff;

    // The words whose bits become the low bits of the first left and right samples.
    static std::uint32_t leftWord(const DiscMark& mark);
    static std::uint32_t rightWord(const DiscMark& mark);

    // Sets the low bits of the first kMarkedFrames frames of `stereoFrames`
    // (interleaved left, right).
    static void embed(std::int16_t* stereoFrames, const DiscMark& mark);

    // The mark of a sector given as its 588 interleaved stereo frames, or
    // nothing when the sector carries none.
    static std::optional<DiscMark> decodeSector(const std::int16_t* stereoFrames588);
    // The same for a raw CD-DA sector (2352 bytes, 16-bit little-endian samples).
    static std::optional<DiscMark> decodeSectorBytes(const std::byte* sector);

    // Every mark in a stream of interleaved stereo frames, at whatever frame it
    // starts, in stream order.
    static std::vector<FoundDiscMark> scan(const std::int16_t* stereoFrames, std::size_t frameCount);
    // The first one, or nothing.
    static std::optional<FoundDiscMark> findFirst(const std::int16_t* stereoFrames, std::size_t frameCount);

    // Where stream frame `frameIndex` was played from, taken from the mark of
    // the sector that holds it; nothing when that sector's mark is not in the stream.
    static std::optional<TrackPosition> positionAt(const std::int16_t* stereoFrames, std::size_t frameCount,
                                                   std::size_t frameIndex);
};

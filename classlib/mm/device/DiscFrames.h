#pragma once

#include "IMMDiscToc.h"

#include <cstdint>

// Positions inside the audio engine count stereo sample frames (1/44100 s)
// from the start of the disc, the same origin as device times: the first
// sector of track 1 (LBA 0) starts kPregapSectors sectors in. A device time
// unit (1/3000 s) is 14.7 frames; a CD sector (1/75 s) is 588 frames.
using DiscFrame = std::uint32_t;

constexpr std::uint32_t kFramesPerSecond = 44100;
constexpr std::uint32_t kFramesPerSector = 588;
constexpr std::uint32_t kBytesPerFrame = 4; // two 16-bit samples

// A run of frames, end excluded.
struct FrameRange {
    DiscFrame start = 0;
    DiscFrame end = 0;

    std::uint32_t length() const { return end > start ? end - start : 0; }
    bool isEmpty() const { return end <= start; }
    bool operator==(const FrameRange&) const = default;
};

// Frames are rounded down: a unit count that is not a multiple of 10 falls
// between two frames.
constexpr DiscFrame framesOfUnits(std::uint32_t units)
{
    return static_cast<DiscFrame>(static_cast<std::uint64_t>(units) * 147u / 10u);
}

constexpr std::uint32_t unitsOfFrames(DiscFrame frames)
{
    return static_cast<std::uint32_t>(static_cast<std::uint64_t>(frames) * 10u / 147u);
}

constexpr DiscFrame framesOfLba(std::uint32_t lba)
{
    return (lba + IMMDiscToc::kPregapSectors) * kFramesPerSector;
}

// The sector that holds a frame; frames inside the lead-in give sector 0.
constexpr std::uint32_t lbaOfFrame(DiscFrame frame)
{
    const std::uint32_t sector = frame / kFramesPerSector;
    return sector > IMMDiscToc::kPregapSectors ? sector - IMMDiscToc::kPregapSectors : 0;
}

// Milliseconds of audio to frames, rounded to the nearest frame.
constexpr std::uint32_t framesOfMilliseconds(std::uint32_t ms)
{
    return static_cast<std::uint32_t>((static_cast<std::uint64_t>(ms) * 441u + 5u) / 10u);
}

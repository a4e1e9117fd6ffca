#include "DiscWatermark.h"

#include <algorithm>

namespace {

constexpr unsigned kMaxTrack = 99;

// A fixed bijective mix of the left word, so every left word has exactly one
// check word and random low bits pass the check once in 2^32 tries. The
// multipliers and shifts are those of the "lowbias32" integer hash; the first
// constant is "KEST" in ASCII and keeps an all-zero left word (silence) from
// mapping to an all-zero check word.
std::uint32_t checkWordOf(std::uint32_t left)
{
    std::uint32_t x = left ^ 0x4b455354u;
    x ^= x >> 16;
    x *= 0x7feb352du;
    x ^= x >> 15;
    x *= 0x846ca68bu;
    x ^= x >> 16;
    return x;
}

std::int16_t withLowBit(std::int16_t sample, std::uint32_t bit)
{
    const auto bits = static_cast<std::uint16_t>((static_cast<std::uint16_t>(sample) & 0xfffeu) | (bit & 1u));
    return static_cast<std::int16_t>(bits);
}

std::uint32_t lowBit(std::int16_t sample)
{
    return static_cast<std::uint16_t>(sample) & 1u;
}

std::optional<DiscMark> markOf(std::uint32_t left, std::uint32_t right)
{
    if (right != checkWordOf(left))
        return std::nullopt;
    const DiscMark mark{left >> 24, left & DiscWatermark::kMaxSectorInTrack};
    if (mark.track < 1 || mark.track > kMaxTrack)
        return std::nullopt;
    return mark;
}

// Calls `found` for every mark in stream order until it returns true. Both
// words shift in one bit per frame, so every alignment is tried at the cost
// of one comparison per frame.
template <typename Found>
void scanUntil(const std::int16_t* stereoFrames, std::size_t frameCount, Found found)
{
    std::uint32_t left = 0;
    std::uint32_t right = 0;
    for (std::size_t frame = 0; frame < frameCount; ++frame) {
        left = left << 1 | lowBit(stereoFrames[2 * frame]);
        right = right << 1 | lowBit(stereoFrames[2 * frame + 1]);
        if (frame + 1 < DiscWatermark::kMarkedFrames)
            continue;
        if (const auto mark = markOf(left, right)) {
            if (found(FoundDiscMark{*mark, frame + 1 - DiscWatermark::kMarkedFrames}))
                return;
        }
    }
}

} // namespace

std::uint32_t DiscWatermark::leftWord(const DiscMark& mark)
{
    return (mark.track & 0xffu) << 24 | (mark.sectorInTrack & kMaxSectorInTrack);
}

std::uint32_t DiscWatermark::rightWord(const DiscMark& mark)
{
    return checkWordOf(leftWord(mark));
}

void DiscWatermark::embed(std::int16_t* stereoFrames, const DiscMark& mark)
{
    const std::uint32_t left = leftWord(mark);
    const std::uint32_t right = rightWord(mark);
    for (std::size_t i = 0; i < kMarkedFrames; ++i) {
        const unsigned shift = static_cast<unsigned>(kMarkedFrames - 1 - i);
        stereoFrames[2 * i] = withLowBit(stereoFrames[2 * i], left >> shift);
        stereoFrames[2 * i + 1] = withLowBit(stereoFrames[2 * i + 1], right >> shift);
    }
}

std::optional<DiscMark> DiscWatermark::decodeSector(const std::int16_t* stereoFrames588)
{
    std::uint32_t left = 0;
    std::uint32_t right = 0;
    for (std::size_t i = 0; i < kMarkedFrames; ++i) {
        left = left << 1 | lowBit(stereoFrames588[2 * i]);
        right = right << 1 | lowBit(stereoFrames588[2 * i + 1]);
    }
    return markOf(left, right);
}

std::optional<DiscMark> DiscWatermark::decodeSectorBytes(const std::byte* sector)
{
    std::int16_t frames[2 * kMarkedFrames];
    for (std::size_t i = 0; i < 2 * kMarkedFrames; ++i) {
        const auto low = static_cast<std::uint16_t>(sector[2 * i]);
        const auto high = static_cast<std::uint16_t>(sector[2 * i + 1]);
        frames[i] = static_cast<std::int16_t>(static_cast<std::uint16_t>(low | high << 8));
    }
    return decodeSector(frames);
}

std::vector<FoundDiscMark> DiscWatermark::scan(const std::int16_t* stereoFrames, std::size_t frameCount)
{
    std::vector<FoundDiscMark> found;
    scanUntil(stereoFrames, frameCount, [&](const FoundDiscMark& mark) {
        found.push_back(mark);
        return false;
    });
    return found;
}

std::optional<FoundDiscMark> DiscWatermark::findFirst(const std::int16_t* stereoFrames,
                                                      std::size_t frameCount)
{
    std::optional<FoundDiscMark> first;
    scanUntil(stereoFrames, frameCount, [&](const FoundDiscMark& mark) {
        first = mark;
        return true;
    });
    return first;
}

std::optional<TrackPosition> DiscWatermark::positionAt(const std::int16_t* stereoFrames,
                                                       std::size_t frameCount, std::size_t frameIndex)
{
    if (frameIndex >= frameCount)
        return std::nullopt;
    // The sector holding the frame starts at most one sector earlier, and its
    // mark may run past the frame itself.
    const std::size_t from = frameIndex >= kFramesPerSector - 1 ? frameIndex - (kFramesPerSector - 1) : 0;
    const std::size_t to = std::min(frameCount, frameIndex + kMarkedFrames);
    std::optional<FoundDiscMark> nearest;
    scanUntil(stereoFrames + 2 * from, to - from, [&](const FoundDiscMark& mark) {
        if (from + mark.frameOffset > frameIndex)
            return true;
        nearest = mark;
        return false;
    });
    if (!nearest)
        return std::nullopt;
    const std::size_t intoSector = frameIndex - (from + nearest->frameOffset);
    return TrackPosition{nearest->mark.track,
                         std::uint64_t{nearest->mark.sectorInTrack} * kFramesPerSector + intoSector};
}

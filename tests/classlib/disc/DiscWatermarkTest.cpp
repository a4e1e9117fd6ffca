/*
 * These tests check that a mark holding a track and a sector-in-track number survives being
 * written into the low bits of a sector's stereo frames. They also check that the mark changes
 * nothing else, and that silence or any single flipped low bit decodes to nothing. Scanning a
 * stream finds every marked sector at any frame offset and nothing in plain noise. Inputs are
 * seeded noise, so every run sees the same samples, or TestDisc sectors read back as a capture
 * would hold them. positionAt turns a frame of such a capture into a track and a time.
 */
#include "DiscWatermark.h"
#include "DiscTestFiles.h"
#include "TestDisc.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace {

// A sector holds kFrames stereo frames, so its sample buffers are 2 * kFrames long.
constexpr std::size_t kFrames = DiscWatermark::kFramesPerSector;

// Interleaved stereo noise at about the generator's level, the same on every run.
std::vector<std::int16_t> noise(std::size_t frames, unsigned seed)
{
    // Seeded, so a given seed always yields the same samples and a failing case can be replayed.
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> sample(-8000, 8000);
    // Two samples per frame, left then right.
    std::vector<std::int16_t> samples(2 * frames);
    for (auto& s : samples)
        s = static_cast<std::int16_t>(sample(random));
    return samples;
}

// The frames of `count` sectors of `disc` from `lba`, as a capture would hold them.
std::vector<std::int16_t> framesOf(const TestDisc& disc, std::uint32_t lba, std::uint32_t count)
{
    // size_t{count} widens before the multiply, so a large count times the sector size is not
    // computed in 32 bits.
    std::vector<std::byte> bytes(std::size_t{count} * IMMDiscToc::kBytesPerSector);
    for (std::uint32_t i = 0; i < count; ++i)
        disc.synthesizeSector(lba + i, bytes.data() + std::size_t{i} * IMMDiscToc::kBytesPerSector);
    return samplesOf(bytes.data(), count);
}

} // namespace

TEST(DiscWatermarkTest, MarksSurviveTheRoundTrip)
{
    // Covers the smallest mark, a middle one, the largest sector number a mark can hold, and
    // sector 1 next to track 10.
    const DiscMark marks[] = {{1, 0}, {3, 1234}, {99, DiscWatermark::kMaxSectorInTrack}, {10, 1}};
    for (const DiscMark& mark : marks) {
        SCOPED_TRACE(testing::Message() << "track " << mark.track << " sector " << mark.sectorInTrack);
        // Seeding with the track number puts each mark into different noise.
        auto sector = noise(kFrames, mark.track);
        DiscWatermark::embed(sector.data(), mark);
        EXPECT_EQ(DiscWatermark::decodeSector(sector.data()), mark);
    }
}

TEST(DiscWatermarkTest, OnlyTheLowBitsChange)
{
    const auto original = noise(kFrames, 7);
    auto marked = original;
    DiscWatermark::embed(marked.data(), {5, 4321});
    for (std::size_t i = 0; i < original.size(); ++i) {
        SCOPED_TRACE(i);
        // Every sample may move by at most one, which is its lowest bit.
        EXPECT_LE(std::abs(marked[i] - original[i]), 1);
        // Samples past the first kMarkedFrames frames carry no mark and must come back unchanged.
        if (i >= 2 * DiscWatermark::kMarkedFrames) {
            EXPECT_EQ(marked[i], original[i]);
        }
    }
}

TEST(DiscWatermarkTest, SilenceAndDamagedMarksDecodeToNothing)
{
    // An all-zero sector must not read as a valid mark.
    const std::vector<std::int16_t> silence(2 * kFrames, 0);
    EXPECT_EQ(DiscWatermark::decodeSector(silence.data()), std::nullopt);

    auto sector = noise(kFrames, 11);
    DiscWatermark::embed(sector.data(), {4, 77});
    // Flipping the low bit of any one marked sample must make the decode fail, so no single-bit
    // error in the marked frames passes as some other mark.
    for (std::size_t bit = 0; bit < 2 * DiscWatermark::kMarkedFrames; ++bit) {
        SCOPED_TRACE(testing::Message() << "flipped low bit of sample " << bit);
        auto damaged = sector;
        damaged[bit] = static_cast<std::int16_t>(damaged[bit] ^ 1);
        EXPECT_EQ(DiscWatermark::decodeSector(damaged.data()), std::nullopt);
    }
}

TEST(DiscWatermarkTest, ScanFindsNothingInNoise)
{
    // Two million frames of noise, and not one false mark.
    const auto samples = noise(2'000'000, 3);
    EXPECT_TRUE(DiscWatermark::scan(samples.data(), samples.size() / 2).empty());
}

TEST(DiscWatermarkTest, ScanFindsEverySectorAtAnyAlignment)
{
    const TestDisc disc({10, 20, 10});
    // The offsets cover a sector start at frame 0, one frame late, one frame short of a whole
    // sector, and an offset well into a sector.
    for (const std::size_t lead : {std::size_t{0}, std::size_t{1}, kFrames - 1, std::size_t{1000}}) {
        SCOPED_TRACE(testing::Message() << lead << " frames of noise before the disc's audio");
        // Sectors 8 to 13: the end of track 1 and the start of track 2.
        auto stream = noise(lead, 5);
        // With tracks of 10 and 20 sectors, LBAs 8 and 9 are sectors 8 and 9 of track 1, and LBAs
        // 10 to 13 are sectors 0 to 3 of track 2.
        const auto audio = framesOf(disc, 8, 6);
        stream.insert(stream.end(), audio.begin(), audio.end());

        const auto found = DiscWatermark::scan(stream.data(), stream.size() / 2);
        // Each found mark is paired with the stream frame where its sector begins, lead plus
        // kFrames per sector.
        const std::vector<FoundDiscMark> expected{{{1, 8}, lead},
                                                  {{1, 9}, lead + kFrames},
                                                  {{2, 0}, lead + 2 * kFrames},
                                                  {{2, 1}, lead + 3 * kFrames},
                                                  {{2, 2}, lead + 4 * kFrames},
                                                  {{2, 3}, lead + 5 * kFrames}};
        EXPECT_EQ(found, expected);
        EXPECT_EQ(DiscWatermark::findFirst(stream.data(), stream.size() / 2), expected.front());
    }
}

TEST(DiscWatermarkTest, PositionTellsTrackAndTimeOfAnyFrame)
{
    // Track 3 from 12.4 s on: 12.4 s is sector 930 of the track, its first frame.
    const TestDisc disc({1000, 1000, 2000});
    const std::uint32_t trackStart = disc.toc().track(3)->startLba;
    const std::size_t lead = 300; // the capture starts inside sector 929
    // Sectors 929 to 932 of track 3. Erasing 2 * (kFrames - lead) samples keeps the last 300
    // frames of 929, so sector 930 begins at frame lead.
    auto stream = framesOf(disc, trackStart + 929, 4);
    stream.erase(stream.begin(), stream.begin() + 2 * (kFrames - lead));
    const std::size_t frames = stream.size() / 2;

    // Frame lead is sector 930's first frame. 930 sectors at 75 per second give 12.4 s.
    const auto at124 = DiscWatermark::positionAt(stream.data(), frames, lead);
    ASSERT_TRUE(at124.has_value());
    EXPECT_EQ(at124->track, 3u);
    EXPECT_EQ(at124->frameInTrack, 930u * kFrames);
    EXPECT_DOUBLE_EQ(at124->seconds(), 12.4);

    // Inside the marked frames of a sector, and at its last frame.
    EXPECT_EQ(DiscWatermark::positionAt(stream.data(), frames, lead + kFrames + 5),
              (TrackPosition{3, 931u * kFrames + 5}));
    // lead + 2 * kFrames - 1 is the last frame of sector 931, one frame before sector 932 begins.
    EXPECT_EQ(DiscWatermark::positionAt(stream.data(), frames, lead + 2 * kFrames - 1),
              (TrackPosition{3, 932u * kFrames - 1}));
    // The frames before the first whole sector belong to a sector whose mark was not captured.
    EXPECT_EQ(DiscWatermark::positionAt(stream.data(), frames, lead - 1), std::nullopt);
    // Frame number `frames` lies just past the end of the capture.
    EXPECT_EQ(DiscWatermark::positionAt(stream.data(), frames, frames), std::nullopt);
}

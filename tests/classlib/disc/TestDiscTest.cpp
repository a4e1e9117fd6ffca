/*
 * Checks TestDisc, the disc whose audio is synthesized. It covers tracks laid end to end from LBA
 * 0, the layouts it refuses, the watermark in every sector, the agreement of sampleAt with
 * synthesizeSector, each track's tone, and its fades. Audio is read two ways: per sector as
 * interleaved left and right samples, and per frame by track number and frame offset.
 */
#include "TestDisc.h"
#include "DiscTestFiles.h"
#include "DiscWatermark.h"
#include "IException.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <vector>

namespace {

constexpr std::uint32_t kFrames = TestDisc::kFramesPerSector;

// Synthesizes one sector and returns its 16-bit samples, interleaved so that frame i is samples 2i
// and 2i+1.
std::vector<std::int16_t> sectorSamples(const TestDisc& disc, std::uint32_t lba)
{
    std::vector<std::byte> bytes(IMMDiscToc::kBytesPerSector);
    disc.synthesizeSector(lba, bytes.data());
    return samplesOf(bytes.data(), 1);
}

} // namespace

TEST(TestDiscTest, TracksLieBackToBackFromTheFirstSector)
{
    const TestDisc disc({1875, 3000, 2325});
    const IMMDiscToc& toc = disc.toc();
    ASSERT_EQ(toc.numberOfTracks(), 3u);
    // Each end LBA is the next track's start: 0 + 1875 = 1875, 1875 + 3000 = 4875, and 4875 + 2325
    // = 7200, which is the lead-out.
    const IMMDiscTrack expected[] = {{1, 0, 1875, true}, {2, 1875, 4875, true}, {3, 4875, 7200, true}};
    for (std::size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i + 1);
        EXPECT_EQ(toc.tracks[i].number, expected[i].number);
        EXPECT_EQ(toc.tracks[i].startLba, expected[i].startLba);
        EXPECT_EQ(toc.tracks[i].endLba, expected[i].endLba);
        EXPECT_TRUE(toc.tracks[i].isAudio);
    }
    EXPECT_EQ(toc.leadOutLba, 7200u);
}

TEST(TestDiscTest, RejectsImpossibleLayouts)
{
    const std::vector<std::vector<std::uint32_t>> layouts{
        {}, std::vector<std::uint32_t>(100, 75), {75, 0, 75}, {TestDisc::kMaxTrackSectors + 1}};
    for (const auto& lengths : layouts) {
        SCOPED_TRACE(testing::Message() << lengths.size() << " tracks");
        EXPECT_THROW(TestDisc{lengths}, IInvalidParameter);
    }
    EXPECT_NO_THROW(TestDisc(std::vector<std::uint32_t>(99, 1)));
}

TEST(TestDiscTest, EverySectorCarriesItsTrackAndIndex)
{
    const TestDisc disc({3, 1, 4});
    // Lengths 3, 1 and 4 put LBAs 0 to 2 in track 1, LBA 3 in track 2 and LBAs 4 to 7 in track 3,
    // with the index counting from 0 in each track.
    const DiscMark expected[] = {{1, 0}, {1, 1}, {1, 2}, {2, 0}, {3, 0}, {3, 1}, {3, 2}, {3, 3}};
    for (std::uint32_t lba = 0; lba < 8; ++lba) {
        SCOPED_TRACE(lba);
        EXPECT_EQ(DiscWatermark::decodeSector(sectorSamples(disc, lba).data()), expected[lba]);
    }
    // Past the lead-out the disc is silent and unmarked.
    const auto past = sectorSamples(disc, 8);
    EXPECT_EQ(DiscWatermark::decodeSector(past.data()), std::nullopt);
    // Every sample of the sector past the lead-out is exactly zero.
    EXPECT_EQ(std::count(past.begin(), past.end(), 0), static_cast<long>(past.size()));
}

TEST(TestDiscTest, SampleAtAgreesWithTheSectors)
{
    const TestDisc disc({2, 3});
    // LBAs 0 and 1 lie in track 1, while 2 and 4 are the first and last sectors of track 2, so
    // frame offsets restart at each track's start.
    for (const std::uint32_t lba : {0u, 1u, 2u, 4u}) {
        const IMMDiscTrack* track = disc.toc().trackAt(lba);
        const auto samples = sectorSamples(disc, lba);
        for (std::uint32_t i = 0; i < kFrames; ++i) {
            // For LBA 4 in track 2, which starts at LBA 2, frame i of the sector is frame 2 *
            // kFrames + i of the track.
            const auto frame = disc.sampleAt(track->number, (lba - track->startLba) * kFrames + i);
            ASSERT_EQ(frame, (TestDisc::StereoFrame{samples[2 * i], samples[2 * i + 1]}))
                << "sector " << lba << " frame " << i;
        }
    }
    // Track 1 has 2 sectors, so frame 2 * kFrames is one past its end; the disc has no track 3.
    EXPECT_THROW(disc.sampleAt(1, 2 * kFrames), IInvalidParameter);
    EXPECT_THROW(disc.sampleAt(3, 0), IInvalidParameter);
}

TEST(TestDiscTest, EachTrackIsAToneOfItsOwnPitchAtMinus12dB)
{
    // Fifteen tracks of two seconds each, so the second second of every track can be measured.
    std::vector<std::uint32_t> lengths(15, 2 * TestDisc::kSectorsPerSecond);
    const TestDisc disc(lengths);
    std::set<long> pitches;
    for (unsigned track = 1; track <= 15; ++track) {
        SCOPED_TRACE(track);
        // Over the second second of the track, well clear of the fades.
        int peak = 0;
        int crossings = 0;
        std::int16_t previous = disc.sampleAt(track, TestDisc::kSampleRate - 1).left;
        for (std::uint32_t f = TestDisc::kSampleRate; f < 2 * TestDisc::kSampleRate; ++f) {
            const std::int16_t sample = disc.sampleAt(track, f).left;
            peak = std::max(peak, std::abs(static_cast<int>(sample)));
            // Counts each change of sign; a sine changes sign twice a cycle, so over one second
            // crossings / 2 is its frequency in hertz.
            crossings += (previous < 0) != (sample < 0);
            previous = sample;
        }
        // -12 dB of 32767 is about 8231, the peak used in the fade test.
        EXPECT_NEAR(20.0 * std::log10(peak / 32767.0), -12.0, 0.01);
        EXPECT_NEAR(crossings / 2.0, TestDisc::toneFrequency(track), 1.0);
        pitches.insert(std::lround(TestDisc::toneFrequency(track)));
    }
    // The frequencies, rounded, are all different, so no two tracks share a pitch.
    EXPECT_EQ(pitches.size(), 15u);
}

TEST(TestDiscTest, TracksFadeInAndOut)
{
    const TestDisc disc({75, 75});
    const std::uint32_t length = 75 * kFrames;
    for (unsigned track = 1; track <= 2; ++track) {
        SCOPED_TRACE(track);
        // Up to the low bit the watermark sets, the edges are silent...
        EXPECT_LE(std::abs(disc.sampleAt(track, 0).left), 1);
        EXPECT_LE(std::abs(disc.sampleAt(track, length - 1).left), 1);
        // ...and the first and last millisecond stay below 3% of the tone's peak
        // (the 10 ms raised-cosine ramp reaches 2.4% after 1 ms).
        int edgePeak = 0;
        // kSampleRate / 1000 frames is one millisecond at each end of the track.
        for (std::uint32_t f = 0; f < TestDisc::kSampleRate / 1000; ++f) {
            edgePeak = std::max({edgePeak, std::abs(static_cast<int>(disc.sampleAt(track, f).left)),
                                 std::abs(static_cast<int>(disc.sampleAt(track, length - 1 - f).left))});
        }
        // 3% of the -12 dB peak of 8231 is 246 in integer arithmetic.
        EXPECT_LT(edgePeak, 8231 * 3 / 100);
    }
}

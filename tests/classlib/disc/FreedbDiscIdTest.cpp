#include "IMMDiscToc.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// A table of contents from absolute track starts (counted with the
// 150-sector lead-in, as published TOCs give them) and the lead-out.
IMMDiscToc tocFromAbsolute(const std::vector<std::uint32_t>& starts, std::uint32_t leadOut)
{
    IMMDiscToc toc;
    for (std::size_t i = 0; i < starts.size(); ++i) {
        const std::uint32_t end = i + 1 < starts.size() ? starts[i + 1] : leadOut;
        toc.tracks.push_back({static_cast<unsigned>(i + 1), starts[i] - 150, end - 150, true});
    }
    toc.leadOutLba = leadOut - 150;
    return toc;
}

struct KnownDisc {
    const char* name;
    std::vector<std::uint32_t> starts; // absolute sectors
    std::uint32_t leadOut;
    const char* id;
};

// Worked out by hand from the freedb rule: n = (sum of the decimal digits of
// each track's start in whole seconds) mod 255, t = lead-out seconds - first
// track seconds, id = n << 24 | t << 8 | track count.
const KnownDisc kKnownDiscs[] = {
    // Published with libdiscid's tests (test_put.c): 22 tracks, freedb id 370fce16.
    {"libdiscid's 22-track example",
     {150,    9700,   25887,  39297,  53795,  63735,  77517,  94877,  107270, 123552, 135522,
      148422, 161197, 174790, 192022, 205545, 218010, 228700, 239590, 255470, 266932, 288750},
     303602,
     "370fce16"},
    // MusicBrainz's disc id calculation example: seconds 2, 204, 430, 621, 845,
    // 1073 give digit sums 2+6+7+9+17+11 = 52 = 0x34; 1272 - 2 = 1270 = 0x4f6.
    {"six tracks", {150, 15363, 32314, 46592, 63414, 80489}, 95462, "3404f606"},
    // The generator's 25/40/31 s disc: seconds 2, 27, 67 give 2+9+13 = 24 = 0x18;
    // lead-out 7350 / 75 = 98, 98 - 2 = 96 = 0x60.
    {"generated 25, 40, 31 s", {150, 2025, 5025}, 7350, "18006003"},
    // Starts are cut to whole seconds, not rounded: 2024 / 75 = 26.99 gives
    // 26 (sum 8, total 10), and the lead-out 7349 / 75 = 97.99 gives 97, so t = 95.
    {"starts cut to whole seconds", {150, 2024}, 7349, "0a005f02"},
    // One track: 2 s, lead-out 4 s 74 frames cut to 4 s, t = 2.
    {"one short track", {150}, 374, "02000201"},
    // A first track at 183 (2.44 s, cut to 2) and one at 900 (12 s): n = 2 + 3 = 5,
    // t = 20 - 2 = 18 = 0x12, counted from the first track's whole second.
    {"first track after the lead-in", {183, 900}, 1500, "05001202"},
};

// The digit sums reach 255 and wrap: a first track at 2 s, fourteen tracks at
// starts whose seconds have a digit sum of 18 (2 + 14 * 18 = 254), and one more
// at 1000 s (sum 1), make 255 = 0 mod 255; 1001 s instead (sum 2) makes 1.
IMMDiscToc wrappingDisc(std::uint32_t lastStartSeconds)
{
    std::vector<std::uint32_t> starts{150};
    for (const std::uint32_t seconds :
         {99u, 189u, 198u, 279u, 288u, 297u, 369u, 378u, 387u, 396u, 459u, 468u, 477u, 486u})
        starts.push_back(seconds * 75);
    starts.push_back(lastStartSeconds * 75);
    return tocFromAbsolute(starts, 1100 * 75);
}

} // namespace

TEST(FreedbDiscIdTest, MatchesKnownDiscs)
{
    for (const KnownDisc& disc : kKnownDiscs) {
        SCOPED_TRACE(disc.name);
        EXPECT_EQ(freedbDiscId(tocFromAbsolute(disc.starts, disc.leadOut)), disc.id);
    }
}

TEST(FreedbDiscIdTest, ChecksumWrapsAt255)
{
    // t = 1100 - 2 = 1098 = 0x44a; 16 tracks = 0x10.
    EXPECT_EQ(freedbDiscId(wrappingDisc(1000)), "00044a10");
    EXPECT_EQ(freedbDiscId(wrappingDisc(1001)), "01044a10");
}

TEST(FreedbDiscIdTest, EmptyTocGivesZeros)
{
    EXPECT_EQ(freedbDiscId(IMMDiscToc{}), "00000000");
}

/*
 * Tests a store that keeps a disc's title, its track titles and its play order in a profile file,
 * with one application name per disc made from "IMMAudioCD" and the disc identifier. Each test
 * gets a fresh profile in a temporary directory, so nothing carries over between tests. Titles are
 * stored under the track number, or "IMMAudioCDDiscTitle" for the disc. The play order is stored
 * as a count followed by track numbers, four little-endian bytes each. Reading the order checks it
 * against a table of contents and drops entries it cannot use.
 */
#include "TitlesStore.h"
#include "IException.h"
#include "IMMDiscToc.h"
#include "IProfile.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

using namespace std::string_literals;
using Order = std::vector<unsigned long>;

namespace {

constexpr char kDisc[] = "0a00b203";
constexpr char kOtherDisc[] = "1f02c40c";
constexpr char kProgramKey[] = "IMMAudioCDDiscProgram";

// Tracks `first` to `last`, a minute each.
IMMDiscToc tocOfTracks(unsigned first, unsigned last)
{
    IMMDiscToc toc;
    std::uint32_t lba = 0;
    // Tracks follow each other without a gap: tocOfTracks(1, 3) gives tracks starting at 0, 4500
    // and 9000, with the lead-out at 13500. When first exceeds last, the table is empty and the
    // lead-out is 0.
    for (unsigned number = first; number <= last; ++number, lba += 4500)
        toc.tracks.push_back({number, lba, lba + 4500, true});
    toc.leadOutLba = lba;
    return toc;
}

// 32-bit fields, least significant byte first.
std::string fields(std::initializer_list<std::uint32_t> values)
{
    std::string bytes;
    for (const std::uint32_t value : values) {
        // The inner loop takes eight bits at a time starting from the low end, so 0x101 becomes
        // the bytes 01 01 00 00.
        for (int shift = 0; shift < 32; shift += 8)
            bytes += static_cast<char>((value >> shift) & 0xff);
    }
    return bytes;
}

// Joins the tracks with ", ", so {2, 3, 2} gives "2, 3, 2" and a failed comparison prints both
// orders readably.
std::string text(const Order& order)
{
    std::string out;
    for (const unsigned long track : order)
        out += (out.empty() ? "" : ", ") + std::to_string(track);
    return out;
}

class TitlesStoreTest : public testing::Test {
protected:
    // Members are built in declaration order: the directory must exist before the profile takes a
    // path inside it, and the profile before the store built over it.
    QTemporaryDir dir;
    IProfile profile{dir.filePath("VORML._QZ").toStdString().c_str()};
    TitlesStore store{profile};
    const IMMDiscToc threeTracks = tocOfTracks(1, 3);
};

} // namespace

TEST_F(TitlesStoreTest, PlayOrderIsStoredAsCountThenTracksLowByteFirst)
{
    store.setProgram(kDisc, {3, 1, 2});
    EXPECT_EQ(profile.elementWithKey(kProgramKey, "IMMAudioCD0a00b203"),
              "\x03\0\0\0\x03\0\0\0\x01\0\0\0\x02\0\0\0"s);
    // 258 is 0x0102, so after the count of one the entry is written 02 01 00 00; an empty order is
    // only a zero count.
    EXPECT_EQ(TitlesStore::encodeProgram({258}), "\x01\0\0\0\x02\x01\0\0"s);
    EXPECT_EQ(TitlesStore::encodeProgram({}), "\0\0\0\0"s);
    EXPECT_EQ(store.program(kDisc, threeTracks), (Order{3, 1, 2}));
}

TEST_F(TitlesStoreTest, TitlesAreStoredAsTheirBytes)
{
    store.setDiscTitle(kDisc, "abc");
    store.setTrackTitle(kDisc, 10, "ten");
    store.setTrackTitle(kDisc, 2, "");
    // The title holds an embedded NUL and non-ASCII bytes; the std::string literal keeps the NUL,
    // and reading it back must return all seven bytes.
    store.setTrackTitle(kDisc, 3, "caf\xC3\xA9\0!"s);

    const IString discTitle = profile.elementWithKey("IMMAudioCDDiscTitle", "IMMAudioCD0a00b203");
    EXPECT_EQ(discTitle.size(), 3u);
    EXPECT_EQ(discTitle, "abc");
    EXPECT_EQ(profile.elementWithKey("10", "IMMAudioCD0a00b203"), "ten");
    // An empty title still creates its key, holding zero bytes, instead of being left out.
    EXPECT_TRUE(profile.containsKeyName("2", "IMMAudioCD0a00b203"));
    EXPECT_EQ(profile.elementWithKey("2", "IMMAudioCD0a00b203").size(), 0u);

    EXPECT_EQ(store.discTitle(kDisc), "abc");
    EXPECT_EQ(store.trackTitle(kDisc, 10), "ten");
    EXPECT_EQ(store.trackTitle(kDisc, 2), "");
    EXPECT_EQ(store.trackTitle(kDisc, 3), "caf\xC3\xA9\0!"s);
    EXPECT_EQ(store.trackTitle(kDisc, 1), "");
}

TEST_F(TitlesStoreTest, UnknownDiscHasEmptyTitlesAndNaturalOrder)
{
    EXPECT_EQ(store.discTitle(kDisc), "");
    EXPECT_EQ(store.trackTitle(kDisc, 1), "");
    // With nothing stored, the order is every track of the table of contents in turn, starting
    // from its first track number, and empty for an empty table.
    EXPECT_EQ(store.program(kDisc, threeTracks), (Order{1, 2, 3}));
    EXPECT_EQ(store.program(kDisc, tocOfTracks(2, 4)), (Order{2, 3, 4}));
    EXPECT_EQ(store.program(kDisc, IMMDiscToc{}), Order{});
    // Reading leaves no trace in the file.
    EXPECT_TRUE(profile.applicationNames().empty());
}

TEST_F(TitlesStoreTest, TwoDiscsAreKeptApart)
{
    const IMMDiscToc twelveTracks = tocOfTracks(1, 12);
    store.setDiscTitle(kDisc, "First");
    store.setTrackTitle(kDisc, 1, "one");
    store.setProgram(kDisc, {3, 1, 2});
    store.setDiscTitle(kOtherDisc, "Second");
    // A repeated track is kept as given: {12, 12} comes back unchanged against a table of twelve
    // tracks.
    store.setProgram(kOtherDisc, {12, 12});

    EXPECT_EQ(store.discTitle(kDisc), "First");
    EXPECT_EQ(store.discTitle(kOtherDisc), "Second");
    EXPECT_EQ(store.trackTitle(kOtherDisc, 1), "");
    EXPECT_EQ(store.program(kDisc, threeTracks), (Order{3, 1, 2}));
    EXPECT_EQ(store.program(kOtherDisc, twelveTracks), (Order{12, 12}));
    EXPECT_EQ(profile.applicationNames(),
              (std::vector<std::string>{"IMMAudioCD0a00b203", "IMMAudioCD1f02c40c"}));
}

TEST_F(TitlesStoreTest, DiscWithoutIdentifierIsRefused)
{
    EXPECT_THROW((void)store.discTitle(""), IInvalidParameter);
    EXPECT_THROW(store.setProgram("", {1}), IInvalidParameter);
    // The identifier ends at its first NUL, so the bytes after it never reach the application
    // name.
    EXPECT_EQ(TitlesStore::applicationName("0a00b203\0junk"s), "IMMAudioCD0a00b203");
    EXPECT_TRUE(profile.applicationNames().empty());
}

TEST_F(TitlesStoreTest, UnsoundStoredPlayOrderKeepsOnlyRealEntries)
{
    struct Row {
        const char* name;
        std::string stored;
        Order expected;
    };
    // As these rows expect, the first four bytes are a count, and only complete four-byte entries
    // up to that count are read. Entries naming no track of the table (0, 4, 99, or 257 and 65538
    // from stray high bytes) are dropped, while repeats stay. When nothing usable remains, or the
    // count is zero or missing, the natural order 1, 2, 3 is used instead.
    const Row rows[] = {
        {"empty value", "", {1, 2, 3}},
        {"shorter than the count", "\x02\0\0"s, {1, 2, 3}},
        {"count of zero", fields({0, 2, 3}), {1, 2, 3}},
        {"count beyond the entries", fields({3, 2, 1}), {2, 1}},
        {"partial entry after the last", fields({3, 2}) + "\x01\0"s, {2}},
        {"largest count", fields({0xffffffff, 3}), {3}},
        {"count below the entries", fields({1, 3, 2}), {3}},
        {"trailing bytes", fields({2, 3, 1}) + "\xff"s, {3, 1}},
        {"no real track", fields({4, 0, 99, 4, 0xffffffff}), {1, 2, 3}},
        {"high bytes make another track", fields({2, 0x101, 0x10002}), {1, 2, 3}},
        {"good and bad mixed, repeats kept", fields({6, 2, 0, 3, 99, 2, 4}), {2, 3, 2}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Each row writes its bytes straight into the profile, past setProgram, so malformed
        // values can be planted before reading.
        profile.addOrReplaceElementWithKey(kProgramKey, row.stored, "IMMAudioCD0a00b203");
        EXPECT_EQ(text(store.program(kDisc, threeTracks)), text(row.expected));
    }
}

TEST_F(TitlesStoreTest, AllTitlesOfADiscAreWrittenTogether)
{
    store.setTrackTitle(kDisc, 4, "four, beyond the titles given");
    store.setProgram(kDisc, {3, 1, 2});
    store.setDiscTitle(kOtherDisc, "Other");

    // setTitles writes the disc title and the titles of tracks 1 to 3 from the list, the empty one
    // included. Track 4, the play order and the other disc stay as they were.
    store.setTitles(kDisc, "Disc", {"one", "", "three"});

    EXPECT_EQ(store.discTitle(kDisc), "Disc");
    EXPECT_EQ(store.trackTitle(kDisc, 1), "one");
    EXPECT_TRUE(profile.containsKeyName("2", "IMMAudioCD0a00b203")) << "an empty title is stored";
    EXPECT_EQ(store.trackTitle(kDisc, 3), "three");
    EXPECT_EQ(store.trackTitle(kDisc, 4), "four, beyond the titles given");
    EXPECT_EQ(store.program(kDisc, threeTracks), (Order{3, 1, 2}));
    EXPECT_EQ(store.discTitle(kOtherDisc), "Other");
    EXPECT_THROW(store.setTitles("", "Disc", {"one"}), IInvalidParameter);
}

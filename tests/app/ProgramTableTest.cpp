/*
 * Tests ProgramTable against an IMMAudioCD built on the simulated drive of DeviceTestEnvironment.
 * The fixture sets a play order on the device through setProgram, and refresh copies it into the
 * table. The tests check that the copy holds until the next refresh, that lookups give zero with
 * no disc or before any refresh, and that endOfEntry wraps around the play order. They also check
 * how atEndOfProgram compares the position with the program's end and resets lastPosition.
 */
#include "DeviceTestEnvironment.h"
#include "IMMAudioCD.h"
#include "ProgramTable.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// Device times count 1/3000 s from the start of the disc, 2 s before track 1.
constexpr std::uint32_t kUnitsPerSector = 40;
// 150 sectors times 40 units is 6,000 units, or 2 s at 3,000 units per second.
constexpr std::uint32_t kLeadIn = 150 * kUnitsPerSector;

// Five tracks of 10, 20, 30, 40 and 50 s, laid end to end.
const std::vector<std::uint32_t> kFiveTracks = {750, 1500, 2250, 3000, 3750};

// Adds the lengths of the earlier tracks to the lead-in; for example, startOf(3) = 6000 + (750 +
// 1500) × 40 = 96,000.
IMMTime startOf(unsigned track)
{
    std::uint32_t units = kLeadIn;
    for (unsigned t = 1; t < track; ++t)
        units += kFiveTracks[t - 1] * kUnitsPerSector;
    return IMMTime(units);
}

// Track lengths are in sectors; track 1's 750 sectors times 40 is 30,000 units, which is 10 s.
IMMTime lengthOf(unsigned track)
{
    return IMMTime(kFiveTracks[track - 1] * kUnitsPerSector);
}

// For example, endOf(3) = 96,000 + 90,000 = 186,000.
IMMTime endOf(unsigned track)
{
    return startOf(track) + lengthOf(track);
}

class ProgramTableTest : public testing::Test {
protected:
    // The members are built in declaration order: the environment first, then the device on its
    // profile, then the table on the device.
    explicit ProgramTableTest(std::vector<std::uint32_t> tracks = kFiveTracks, bool inserted = true)
        : env(std::move(tracks), inserted ? DeviceTestEnvironment::Disc::inDrive : DeviceTestEnvironment::Disc::outOfDrive),
          device(std::make_unique<IMMAudioCD>(env.titlesProfile())),
          table(*device)
    {
    }

    // Keeps the device's table of contents and disc id and swaps only the track list; the table
    // sees the change only after refresh.
    void usePlayOrder(std::vector<unsigned long> tracks)
    {
        const IMMAudioCDContents current = device->program();
        device->setProgram(IMMAudioCDContents(current.sharedToc(), current.discId(), std::move(tracks)));
    }

    // The device looks for the disc once a second.
    void removeDisc()
    {
        // Advancing 1,000 ms lets the device's once-a-second check notice the change.
        env.drive().remove();
        env.advance(1000);
        ASSERT_FALSE(device->isMediaPresent());
    }
    void insertDisc()
    {
        env.drive().insert();
        env.advance(1000);
        ASSERT_TRUE(device->isMediaPresent());
    }

    // Declared first, so it exists before the device uses it and is destroyed last.
    DeviceTestEnvironment env;
    std::unique_ptr<IMMAudioCD> device; // goes before the environment
    ProgramTable table;
};

} // namespace

// Before any refresh the table is empty: every lookup gives zero and totalTime is not even valid.
TEST_F(ProgramTableTest, NeverRefreshedFindsNothingEvenWithADisc)
{
    ASSERT_TRUE(device->isMediaPresent());
    EXPECT_EQ(table.endOfEntry(1), IMMTime::zero());
    EXPECT_EQ(table.endOfProgram(), IMMTime::zero());
    EXPECT_EQ(table.startOfTrackNumber(1), IMMTime::zero());
    EXPECT_EQ(table.lengthOfTrackNumber(1), IMMTime::zero());
    EXPECT_EQ(table.entryCount, 0u);
    EXPECT_FALSE(table.totalTime.isValid());
}

TEST_F(ProgramTableTest, NeverRefreshedIsAtTheEndAndLeavesAValidZeroPosition)
{
    // The end and the unset position both read as 0 h 0 min 0 s.
    EXPECT_TRUE(table.atEndOfProgram());
    EXPECT_EQ(table.lastPosition, IMMTime::zero());
    EXPECT_TRUE(table.lastPosition.isValid());
}

// With order {3, 5, 3}, the total is 30 + 50 + 30 = 110 s. The program ends at track 3, not at the
// disc's last track. Track 4, which no entry plays, and track 0 both give zero.
TEST_F(ProgramTableTest, RefreshCountsATrackThatPlaysTwiceTwice)
{
    usePlayOrder({3, 5, 3});
    table.refresh();

    EXPECT_EQ(table.entryCount, 3u);
    EXPECT_EQ(table.trackNumbers, (std::vector<std::uint32_t>{3, 5, 3}));
    EXPECT_EQ(table.trackLengths, (std::vector<IMMTime>{lengthOf(3), lengthOf(5), lengthOf(3)}));
    EXPECT_EQ(table.totalTime, lengthOf(3) + lengthOf(5) + lengthOf(3));
    EXPECT_EQ(table.lengthOfTrackNumber(3), lengthOf(3));
    EXPECT_EQ(table.lengthOfTrackNumber(5), lengthOf(5));
    EXPECT_EQ(table.startOfTrackNumber(3), startOf(3));
    EXPECT_EQ(table.startOfTrackNumber(5), startOf(5));
    EXPECT_EQ(table.startOfTrackNumber(4), IMMTime::zero()) << "no entry plays track 4";
    EXPECT_EQ(table.lengthOfTrackNumber(4), IMMTime::zero());
    EXPECT_EQ(table.lengthOfTrackNumber(0), IMMTime::zero());
    EXPECT_EQ(table.endOfProgram(), endOf(3));
}

// The device's order becomes {2}, but the table still answers from {3, 5, 3}, so entry 2 still
// ends with track 5.
TEST_F(ProgramTableTest, KeepsItsCopyUntilTheNextRefresh)
{
    usePlayOrder({3, 5, 3});
    table.refresh();
    usePlayOrder({2});

    EXPECT_EQ(table.entryCount, 3u);
    EXPECT_EQ(table.endOfEntry(2), endOf(5));
    EXPECT_EQ(table.lengthOfTrackNumber(2), IMMTime::zero());

    table.refresh();
    EXPECT_EQ(table.entryCount, 1u);
    EXPECT_EQ(table.trackNumbers, std::vector<std::uint32_t>{2});
    EXPECT_EQ(table.trackLengths, std::vector<IMMTime>{lengthOf(2)});
    EXPECT_EQ(table.totalTime, lengthOf(2));
    EXPECT_EQ(table.endOfEntry(2), endOf(2)) << "one entry: every number comes back to it";
    EXPECT_EQ(table.lengthOfTrackNumber(5), IMMTime::zero());
}

// Past the last entry, counting starts again from the first. Entries 5 and 4,000,000,001 answer
// like entry 1, entry 8 answers like entry 4, and entry 0 answers like entry 1.
TEST_F(ProgramTableTest, EndOfEntryCountsOnFromTheFirstEntryAgainPastTheLast)
{
    usePlayOrder({4, 1, 5, 2});
    table.refresh();

    struct Row {
        std::uint32_t entry;
        unsigned track;
    };
    const Row rows[] = {
        {0, 4}, {1, 4}, {2, 1}, {3, 5}, {4, 2}, {5, 4}, {6, 1}, {8, 2}, {4000000001u, 4},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE("entry " + std::to_string(row.entry));
        EXPECT_EQ(table.endOfEntry(row.entry), endOf(row.track));
    }
    EXPECT_EQ(table.endOfProgram(), endOf(2));
}

// A missing disc zeroes the answers but not the copied fields. Reinserting the disc brings the
// answers back without a refresh.
TEST_F(ProgramTableTest, WithoutADiscEveryLookupGivesZeroButTheCopyStays)
{
    usePlayOrder({3, 5, 3});
    table.refresh();
    removeDisc();

    EXPECT_EQ(table.endOfEntry(1), IMMTime::zero());
    EXPECT_EQ(table.endOfProgram(), IMMTime::zero());
    EXPECT_EQ(table.startOfTrackNumber(3), IMMTime::zero());
    EXPECT_EQ(table.lengthOfTrackNumber(3), IMMTime::zero());
    EXPECT_EQ(table.entryCount, 3u);
    EXPECT_EQ(table.trackNumbers, (std::vector<std::uint32_t>{3, 5, 3}));
    EXPECT_EQ(table.totalTime, lengthOf(3) + lengthOf(5) + lengthOf(3));

    insertDisc();
    EXPECT_EQ(table.endOfEntry(2), endOf(5)) << "the copy answers again once the disc is back";
}

namespace {

// The same five tracks, but the environment starts with the disc out of the drive.
class ProgramTableWithoutDiscTest : public ProgramTableTest {
protected:
    ProgramTableWithoutDiscTest() : ProgramTableTest(kFiveTracks, false) {}
};

} // namespace

// Refreshing with no disc gives a valid zero total, unlike the invalid total of a table that was
// never refreshed.
TEST_F(ProgramTableWithoutDiscTest, AnEmptyPlayOrderGivesNoEntriesAndAZeroTotal)
{
    table.refresh();
    EXPECT_EQ(table.entryCount, 0u);
    EXPECT_EQ(table.totalTime, IMMTime::zero());
    EXPECT_TRUE(table.trackNumbers.empty());
    EXPECT_TRUE(table.trackLengths.empty());

    // A disc comes in before the table is refreshed again: the empty copy still finds nothing.
    insertDisc();
    EXPECT_EQ(table.endOfEntry(1), IMMTime::zero());
    EXPECT_EQ(table.endOfProgram(), IMMTime::zero());
    EXPECT_EQ(table.startOfTrackNumber(1), IMMTime::zero());
    EXPECT_EQ(table.lengthOfTrackNumber(1), IMMTime::zero());

    // Refreshing now picks up the program the device reports for the inserted disc: five entries,
    // ending with track 5.
    table.refresh();
    EXPECT_EQ(table.entryCount, 5u);
    EXPECT_EQ(table.endOfProgram(), endOf(5));
}

namespace {

// Track 1 ends at 45:30 from the start of the disc (8,190,000 units), track 2 at 46:00.2 (8,280,600).
constexpr std::uint32_t kEndAt4530 = 8190000;
// 46:00.2 is 2,760.2 s, and 2,760.2 × 3,000 = 8,280,600 units.
constexpr std::uint32_t kEndAt4600 = 8280600;

class ProgramTableEndTest : public ProgramTableTest {
protected:
    // Track 1 takes 204,750 − 150 = 204,600 sectors, so with the lead-in it ends at 8,190,000
    // units. Track 2 takes 90,600 / 40 = 2,265 sectors.
    ProgramTableEndTest()
        : ProgramTableTest({kEndAt4530 / kUnitsPerSector - 150, (kEndAt4600 - kEndAt4530) / kUnitsPerSector})
    {
    }
};

} // namespace

// Each row puts lastTrack last, so the program ends at 45:30 or 46:00.2. The rows find true where
// the position reads 45:29 or 45:30 in the end's minute. They find false at 45:31, in the minute
// before, or with no position set.
TEST_F(ProgramTableEndTest, AtTheEndWithinTheLastSecondOfTheSameMinute)
{
    struct Row {
        const char* name;
        unsigned lastTrack;
        IMMTime position;
        bool atEnd;
    };
    const Row rows[] = {
        {"45:29.4 before 45:30", 1, IMMTime(8188200), true},
        {"45:28.999 before 45:30", 1, IMMTime(8186997), false},
        {"45:28 and 2,998 units reads 45:28", 1, IMMTime(8186998), false},
        {"45:28 and 2,999 units reads 45:29", 1, IMMTime(8186999), true},
        {"at 45:30", 1, IMMTime(8190000), true},
        {"45:30.5 past 45:30", 1, IMMTime(8191500), true},
        {"45:31.0 past 45:30", 1, IMMTime(8193000), false},
        {"no position yet", 1, IMMTime(), false},
        {"45:59.5 before 46:00.2, another minute", 2, IMMTime(8278500), false},
        {"46:00.0 before 46:00.2", 2, IMMTime(8280000), true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The play order changes with each row, so the table is refreshed each time.
        usePlayOrder({2, row.lastTrack});
        table.refresh();
        table.setPosition(row.position);

        EXPECT_EQ(table.atEndOfProgram(), row.atEnd);
        // A true answer puts lastPosition back to zero; a false one leaves the position as set.
        EXPECT_EQ(table.lastPosition, row.atEnd ? IMMTime::zero() : row.position);
    }
}

// The first call resets the position to zero, and zero is far from 45:30, so the second call
// answers false.
TEST_F(ProgramTableEndTest, AnsweringTrueStartsOverFromZero)
{
    usePlayOrder({1});
    table.refresh();
    table.setPosition(IMMTime(8188200));

    EXPECT_TRUE(table.atEndOfProgram());
    EXPECT_FALSE(table.atEndOfProgram()) << "the position was put back to zero";
    EXPECT_EQ(table.lastPosition, IMMTime::zero());
}

/*
 * Exercises SyntheticDiscDrive over a two-track TestDisc: its TOC, its sectors, removing and
 * inserting the disc, eject with the door locked, and ranges that read as silence. Each sector's
 * content is checked by decoding the DiscWatermark it carries, which is a track number and the
 * sector's index within that track.
 */
#include "SyntheticDiscDrive.h"
#include "DiscTestFiles.h"
#include "DiscWatermark.h"
#include "IException.h"

#include <gtest/gtest.h>

namespace {

class SyntheticDiscDriveTest : public testing::Test {
protected:
    // Each test gets a fresh drive whose tracks of 10 and 20 sectors put the lead-out at LBA 30.
    SyntheticDiscDrive drive{TestDisc({10, 20})};
};

} // namespace

TEST_F(SyntheticDiscDriveTest, ServesTheDiscsTocAndSectors)
{
    ASSERT_TRUE(drive.isDiscPresent());
    EXPECT_EQ(drive.readToc().leadOutLba, 30u);
    const auto sectors = readSectors(drive, 9, 2);
    EXPECT_EQ(DiscWatermark::decodeSectorBytes(sectors.data()), (DiscMark{1, 9}));
    // The second sector read, LBA 10, is the first sector of track 2, so its index is 0.
    EXPECT_EQ(DiscWatermark::decodeSectorBytes(sectorAt(sectors, 1)), (DiscMark{2, 0}));
}

TEST_F(SyntheticDiscDriveTest, WithoutADiscEveryReadFails)
{
    drive.remove();
    EXPECT_FALSE(drive.isDiscPresent());
    EXPECT_THROW(drive.readToc(), IDeviceError);
    EXPECT_THROW(readSectors(drive, 0, 1), IDeviceError);

    drive.insert();
    EXPECT_TRUE(drive.isDiscPresent());
    EXPECT_EQ(drive.readToc().leadOutLba, 30u);

    SyntheticDiscDrive empty;
    EXPECT_FALSE(empty.isDiscPresent());
    // A drive built with no disc has none to put back, so insert() without a disc is refused.
    EXPECT_THROW(empty.insert(), IInvalidRequest);
}

TEST_F(SyntheticDiscDriveTest, EjectEmptiesTheDriveAndUnlocksIt)
{
    drive.setDoorLocked(true);
    drive.eject();
    EXPECT_FALSE(drive.isDiscPresent());
    EXPECT_FALSE(drive.isDoorLocked());
    EXPECT_EQ(drive.ejectCount(), 1u);

    drive.insert(TestDisc({5}));
    EXPECT_TRUE(drive.isDiscPresent());
    EXPECT_EQ(drive.readToc().numberOfTracks(), 1u);
}

TEST_F(SyntheticDiscDriveTest, UnreadableSectorsReadAsSilence)
{
    // Three sectors from LBA 4, so LBAs 4, 5 and 6 read as silence; the read of LBAs 2 to 8 takes
    // in sectors on both sides of that range, all in track 1.
    drive.addUnreadableRange(4, 3);
    const auto sectors = readSectors(drive, 2, 7);
    for (std::uint32_t i = 0; i < 7; ++i) {
        const std::uint32_t lba = 2 + i;
        SCOPED_TRACE(lba);
        const std::byte* sector = sectorAt(sectors, i);
        if (lba >= 4 && lba < 7) {
            EXPECT_TRUE(isSilent(sector));
        } else {
            EXPECT_EQ(DiscWatermark::decodeSectorBytes(sector), (DiscMark{1, lba}));
        }
    }
}

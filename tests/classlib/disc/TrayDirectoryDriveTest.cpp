#include "DiscTestFiles.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>

namespace {

// A disc whose track count tells which image the tray chose.
TestDisc discOfTracks(unsigned tracks)
{
    return TestDisc(std::vector<std::uint32_t>(tracks, 75));
}

void writeText(const std::string& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

class TrayDirectoryDriveTest : public testing::Test {
protected:
    std::unique_ptr<DiscDrive> openTray() { return DiscDrive::open(tray.path().string()); }

    TempDir tray;
};

} // namespace

TEST_F(TrayDirectoryDriveTest, AnEmptyTrayHasNoDisc)
{
    const auto drive = openTray();
    EXPECT_EQ(drive->description(), tray.path().string());
    EXPECT_FALSE(drive->isDiscPresent());
    EXPECT_TRUE(
        contains(deviceErrorOf([&] { drive->readToc(); }), "There is no disc in " + tray.path().string()));
}

TEST_F(TrayDirectoryDriveTest, TheDiscIsTheFirstSheetByName)
{
    struct Row {
        const char* name;
        std::vector<std::pair<const char*, unsigned>> sheets; // written in this order: name, track count
        std::vector<const char*> removed;
        std::vector<const char*> others;
        unsigned expectedTracks; // 0: no disc
    };
    const Row rows[] = {
        {"one sheet", {{"disc.cue", 3}}, {}, {}, 3},
        {"first by name, not by age", {{"b.cue", 2}, {"a.cue", 3}}, {}, {}, 3},
        {"capitals sort first", {{"a.cue", 2}, {"B.cue", 3}}, {}, {}, 3},
        {"any case of the extension", {{"disc.CUE", 4}}, {}, {}, 4},
        {"other files do not count", {{"m.cue", 2}}, {}, {"a.txt", "0.bin"}, 2},
        {"a BIN without its sheet is no disc", {{"disc.cue", 2}}, {"disc.cue"}, {}, 0},
        {"files that are no image are no disc", {}, {}, {"notes.txt"}, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TempDir dir;
        for (const auto& [name, tracks] : row.sheets)
            writeCueBin(discOfTracks(tracks), dir.file(name));
        for (const char* name : row.removed)
            std::filesystem::remove(dir.file(name));
        for (const char* name : row.others)
            writeText(dir.file(name), "not an image\n");
        const auto drive = DiscDrive::open(dir.path().string());
        EXPECT_EQ(drive->isDiscPresent(), row.expectedTracks != 0);
        if (row.expectedTracks != 0) {
            EXPECT_EQ(drive->readToc().numberOfTracks(), row.expectedTracks);
        }
    }
}

TEST_F(TrayDirectoryDriveTest, EjectEmptiesTheTrayUntilItsContentChanges)
{
    writeCueBin(discOfTracks(3), tray.file("disc.cue"));
    const auto drive = openTray();
    ASSERT_TRUE(drive->isDiscPresent());

    drive->setDoorLocked(true);
    drive->eject();
    EXPECT_FALSE(drive->isDoorLocked());
    EXPECT_FALSE(drive->isDiscPresent());
    EXPECT_FALSE(drive->isDiscPresent());
    EXPECT_THROW(drive->readToc(), IDeviceError);

    // Any change counts, even a file that is no image.
    writeText(tray.file("notes.txt"), "changed\n");
    EXPECT_TRUE(drive->isDiscPresent());
    EXPECT_EQ(drive->readToc().numberOfTracks(), 3u);

    drive->eject();
    EXPECT_FALSE(drive->isDiscPresent());
    touchLater(tray.file("disc.bin"));
    EXPECT_TRUE(drive->isDiscPresent());
}

TEST_F(TrayDirectoryDriveTest, ANewImageIsANewDisc)
{
    const auto drive = openTray();
    EXPECT_FALSE(drive->isDiscPresent());

    writeCueBin(discOfTracks(3), tray.file("disc.cue"));
    EXPECT_TRUE(drive->isDiscPresent());
    EXPECT_EQ(drive->readToc().numberOfTracks(), 3u);

    // An image that sorts first takes the place of the disc: one look finds the
    // tray empty, as when a real disc is swapped, and the next the new disc.
    writeCueBin(discOfTracks(2), tray.file("a.cue"));
    EXPECT_FALSE(drive->isDiscPresent());
    EXPECT_TRUE(drive->isDiscPresent());
    EXPECT_EQ(drive->readToc().numberOfTracks(), 2u);

    std::filesystem::remove(tray.file("a.cue"));
    std::filesystem::remove(tray.file("disc.cue"));
    EXPECT_FALSE(drive->isDiscPresent());
    EXPECT_THROW(drive->readToc(), IDeviceError);
}

TEST_F(TrayDirectoryDriveTest, OnlyTheImageAndItsDataMakeTheDisc)
{
    writeCueBin(discOfTracks(3), tray.file("disc.cue"));
    const auto drive = openTray();
    ASSERT_TRUE(drive->isDiscPresent());

    // Other files come and go without disturbing the disc.
    writeText(tray.file("notes.txt"), "hello\n");
    EXPECT_TRUE(drive->isDiscPresent());
    std::filesystem::remove(tray.file("notes.txt"));
    EXPECT_TRUE(drive->isDiscPresent());

    // Its data written again makes it a new disc.
    touchLater(tray.file("disc.bin"));
    EXPECT_FALSE(drive->isDiscPresent());
    EXPECT_TRUE(drive->isDiscPresent());
    EXPECT_EQ(drive->readToc().numberOfTracks(), 3u);
}

TEST_F(TrayDirectoryDriveTest, ABrokenImageIsADiscThatCannotBeRead)
{
    writeText(tray.file("broken.cue"), "no sheet at all\n");
    const auto drive = openTray();
    EXPECT_TRUE(drive->isDiscPresent());
    const std::string error = deviceErrorOf([&] { drive->readToc(); });
    EXPECT_TRUE(contains(error, tray.file("broken.cue"))) << error;
}

TEST_F(TrayDirectoryDriveTest, AVanishedTrayIsAnError)
{
    const auto drive = openTray();
    std::filesystem::remove(tray.path());
    const std::string error = deviceErrorOf([&] { drive->isDiscPresent(); });
    EXPECT_TRUE(contains(error, tray.path().string())) << error;
}

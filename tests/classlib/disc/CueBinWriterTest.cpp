/*
 * Tests writing a disc as a CUE sheet beside one raw data file. The checks cover the sheet's exact
 * text, the data file's size and one sector's bytes, and the errors a failed or refused write
 * raises.
 */
#include "DiscTestFiles.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sstream>

TEST(CueBinWriterTest, WritesTheSheetAndTheRawSectors)
{
    TempDir dir;
    const TestDisc disc({1875, 3000, 2325});
    const std::string bin = writeCueBin(disc, dir.file("disc.cue"));
    EXPECT_EQ(bin, dir.file("disc.bin"));

    std::stringstream sheet;
    sheet << std::ifstream(dir.file("disc.cue")).rdbuf();
    // Positions are mm:ss:ff at 75 sectors a second. Track 2 starts at sector 1875, which is 25 s.
    // Track 3 starts at 1875 + 3000 = 4875, which is 65 s and is written 01:05:00.
    EXPECT_EQ(sheet.str(), "FILE \"disc.bin\" BINARY\n"
                           "  TRACK 01 AUDIO\n"
                           "    INDEX 01 00:00:00\n"
                           "  TRACK 02 AUDIO\n"
                           "    INDEX 01 00:25:00\n"
                           "  TRACK 03 AUDIO\n"
                           "    INDEX 01 01:05:00\n");

    // 1875 + 3000 + 2325 = 7200 sectors of 2352 bytes. Sector 4875, the first of track 3, is
    // compared with what the disc synthesizes for it.
    EXPECT_EQ(std::filesystem::file_size(bin), 7200u * 2352);
    std::ifstream data(bin, std::ios::binary);
    data.seekg(4875 * 2352);
    std::vector<char> stored(2352);
    data.read(stored.data(), static_cast<std::streamsize>(stored.size()));
    std::vector<std::byte> expected(2352);
    disc.synthesizeSector(4875, expected.data());
    EXPECT_EQ(std::memcmp(stored.data(), expected.data(), expected.size()), 0);
}

TEST(CueBinWriterTest, FailuresNameTheFile)
{
    TempDir dir;
    const TestDisc disc({75});
    // The directory is never made, so the write fails. The error must name the data file the sheet
    // would point to, not the sheet.
    const std::string nowhere = dir.file("missing/disc.cue");
    try {
        writeCueBin(disc, nowhere);
        ADD_FAILURE() << "writing into a missing directory succeeded";
    } catch (const IAccessError& error) {
        EXPECT_TRUE(contains(error.text(), dir.file("missing/disc.bin"))) << error.text();
    }
    EXPECT_THROW(writeCueBin(disc, dir.file("disc.bin")), IInvalidParameter);
}

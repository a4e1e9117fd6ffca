/*
 * These tests open a cue sheet and its data file as a disc drive. They check that the table of
 * contents and the sectors match the generated disc, and that a data file cut inside the last
 * track ends the disc there, while one cut before a track starts is refused. Damaged sheets or
 * data files give errors that name the sheet, without waiting on a FIFO or leaving a descriptor
 * open. A drive opened with a LookClock shows ejects, changes and removals through its looks: once
 * the image changes, a look reports no disc, and a later look brings the disc back. Before each
 * test the fixture writes a three-track image into its own temporary directory.
 */
#include "DiscTestFiles.h"
#include "DiscWatermark.h"
#include "FileDrive.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <functional>

namespace {

// 5, 8 and 6.2 seconds: tracks at sectors 0, 375 and 975, lead-out 1440.
const std::vector<std::uint32_t> kThreeTracks{375, 600, 465};

// Before each test, SetUp writes cue and bin anew for kThreeTracks, so a test can cut, replace or
// remove them freely.
class ImageFileDriveTest : public testing::Test {
protected:
    void SetUp() override { writeCueBin(TestDisc(kThreeTracks), cue); }

    // Truncates first, so the file holds exactly `text`.
    void writeText(const std::string& path, const std::string& text)
    {
        std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
    }

    // dir must be declared before cue and bin: members are initialised in declaration order, and
    // both paths call dir.file.
    TempDir dir;
    const std::string cue = dir.file("disc.cue");
    // The data file the generated sheet names. Tests resize, remove or replace it to damage the
    // image.
    const std::string bin = dir.file("disc.bin");
};

// Compares number, start, end and audio flag of each track, and the lead-out. The ASSERT on the
// count stops the loop before it indexes past a shorter actual table.
void expectSameToc(const IMMDiscToc& actual, const IMMDiscToc& expected)
{
    ASSERT_EQ(actual.numberOfTracks(), expected.numberOfTracks());
    for (std::size_t i = 0; i < expected.tracks.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "track " << expected.tracks[i].number);
        EXPECT_EQ(actual.tracks[i].number, expected.tracks[i].number);
        EXPECT_EQ(actual.tracks[i].startLba, expected.tracks[i].startLba);
        EXPECT_EQ(actual.tracks[i].endLba, expected.tracks[i].endLba);
        EXPECT_EQ(actual.tracks[i].isAudio, expected.tracks[i].isAudio);
    }
    EXPECT_EQ(actual.leadOutLba, expected.leadOutLba);
}

} // namespace

TEST_F(ImageFileDriveTest, TocMatchesTheGeneratedLayout)
{
    struct Row {
        const char* name;
        std::vector<std::uint32_t> lengths;
        const char* discId; // worked out by hand; nullptr: not checked
    };
    const Row rows[] = {
        // As in FreedbDiscIdTest.
        {"25, 40 and 31 seconds", {1875, 3000, 2325}, "18006003"},
        // Start 2 s, lead-out (300 + 150) / 75 = 6 s: n = 2, t = 4.
        {"one track", {300}, "02000401"},
        // All three start in second 2 (n = 6), the lead-out too (t = 0).
        {"one-sector tracks", {1, 1, 1}, "06000003"},
        {"ninety-nine tracks", std::vector<std::uint32_t>(99, 4), nullptr},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const TestDisc disc(row.lengths);
        // Each row gets its own sheet, named after the row, in the same directory.
        const std::string path = dir.file(std::string(row.name) + ".cue");
        writeCueBin(disc, path);
        const auto drive = DiscDrive::open(path);
        EXPECT_TRUE(drive->isDiscPresent());
        const IMMDiscToc toc = drive->readToc();
        expectSameToc(toc, disc.toc());
        if (row.discId) {
            EXPECT_EQ(freedbDiscId(toc), row.discId);
        }
    }
}

TEST_F(ImageFileDriveTest, SectorsAreTheGeneratedOnes)
{
    const TestDisc disc(kThreeTracks);
    const auto drive = DiscDrive::open(cue);
    // Across the first track change, and more sectors than one transfer takes.
    const auto sectors = readSectors(*drive, 360, 60);
    std::vector<std::byte> expected(IMMDiscToc::kBytesPerSector);
    for (std::uint32_t i = 0; i < 60; ++i) {
        const std::uint32_t lba = 360 + i;
        SCOPED_TRACE(lba);
        disc.synthesizeSector(lba, expected.data());
        EXPECT_TRUE(std::equal(expected.begin(), expected.end(), sectorAt(sectors, i)));
        // Track 2 starts at LBA 375. For example, 374 decodes as {1, 374} and 375 as {2, 0}.
        const DiscMark mark = lba < 375 ? DiscMark{1, lba} : DiscMark{2, lba - 375};
        EXPECT_EQ(DiscWatermark::decodeSectorBytes(sectorAt(sectors, i)), mark);
    }
    // 1439 is the last sector before the lead-out, 975 + 464, the last sector of track 3.
    const auto last = readSectors(*drive, 1439, 1);
    EXPECT_EQ(DiscWatermark::decodeSectorBytes(last.data()), (DiscMark{3, 464}));
}

TEST_F(ImageFileDriveTest, BinCutShortInsideTheLastTrackEndsTheDiscThere)
{
    struct Row {
        const char* name;
        std::uintmax_t size;
        std::uint32_t leadOut;
    };
    // A trailing partial sector is ignored, so 1000 extra bytes still end the disc at 1200. 976
    // sectors leave track 3 exactly one sector, from 975.
    const Row rows[] = {
        {"whole sectors", 1200u * 2352, 1200},
        {"part of a sector", 1200u * 2352 + 1000, 1200},
        {"one sector of the last track", 976u * 2352, 976},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        writeCueBin(TestDisc(kThreeTracks), cue);
        std::filesystem::resize_file(bin, row.size);
        const auto drive = DiscDrive::open(cue);
        const IMMDiscToc toc = drive->readToc();
        ASSERT_EQ(toc.numberOfTracks(), 3u);
        // Only the last track shrinks. Track 2 still ends where track 3 begins.
        EXPECT_EQ(toc.tracks[1].endLba, 975u);
        EXPECT_EQ(toc.tracks[2].endLba, row.leadOut);
        EXPECT_EQ(toc.leadOutLba, row.leadOut);
        const auto lastSector = readSectors(*drive, row.leadOut - 1, 1);
        // The last sector left is still marked as track 3. With a lead-out of 1200 it is sector
        // 1199 - 975 = 224.
        EXPECT_EQ(DiscWatermark::decodeSectorBytes(lastSector.data()), (DiscMark{3, row.leadOut - 1 - 975}));
    }
}

TEST_F(ImageFileDriveTest, BinCutBeforeATrackStartsIsAnError)
{
    struct Row {
        std::uintmax_t sectors;
        const char* track;
    };
    // Cut at exactly a track's start, 975 for track 3 and 0 for track 1, or before it, 300 for
    // track 2 at 375, the data holds nothing of that track. The error must name both the sheet and
    // that track.
    for (const Row& row : {Row{975, "track 3"}, Row{300, "track 2"}, Row{0, "track 1"}}) {
        SCOPED_TRACE(row.track);
        writeCueBin(TestDisc(kThreeTracks), cue);
        std::filesystem::resize_file(bin, row.sectors * 2352);
        const std::string error = deviceErrorOf([&] { DiscDrive::open(cue); });
        EXPECT_TRUE(contains(error, cue) && contains(error, row.track)) << error;
    }
}

TEST_F(ImageFileDriveTest, SectorsPastTheEndOfAShrunkenBinAreAnError)
{
    const auto drive = DiscDrive::open(cue);
    // The data shrinks after the drive was opened, to 800 sectors, so LBAs 798 and 799 are the
    // last ones it still holds.
    std::filesystem::resize_file(bin, 800u * 2352);

    const auto sectors = readSectors(*drive, 798, 2);
    EXPECT_EQ(DiscWatermark::decodeSectorBytes(sectorAt(sectors, 0)), (DiscMark{2, 798 - 375}));
    EXPECT_EQ(DiscWatermark::decodeSectorBytes(sectorAt(sectors, 1)), (DiscMark{2, 799 - 375}));
    // Played on, they would be silence where the disc has music.
    for (const std::uint32_t lba : {798u, 1400u}) {
        SCOPED_TRACE(lba);
        // Four sectors from 798 run past sector 800, and 1400 lies wholly past it. Both reads must
        // fail with an error naming the sheet and the data file.
        const std::string error = deviceErrorOf([&] { readSectors(*drive, lba, 4); });
        EXPECT_TRUE(contains(error, cue) && contains(error, bin) && contains(error, "cut short")) << error;
    }
}

TEST_F(ImageFileDriveTest, DamagedImagesGiveErrorsThatNameThem)
{
    // What takes the place of the generated data file.
    enum class Data { generated, removed, fifo, directory, device };
    struct Row {
        const char* name;
        const char* sheet; // nullptr: the generated one
        Data data;
        const char* expected;
    };
    const Row rows[] = {
        {"missing data file", nullptr, Data::removed, "names the file disc.bin, which cannot be found"},
        {"garbage", "\x01\x02 this is no cue sheet\n", Data::generated, "names no data file"},
        {"empty sheet", "", Data::generated, "names no data file"},
        {"no tracks", "FILE \"disc.bin\" BINARY\n", Data::generated, "names no tracks"},
        {"data file named otherwise", "FILE \"other.bin\" BINARY\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n",
         Data::generated, "named like it (disc.bin)"},
        {"two data files",
         "FILE \"disc.bin\" BINARY\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n"
         "FILE \"other.bin\" BINARY\n  TRACK 02 AUDIO\n    INDEX 01 00:00:00\n",
         Data::generated, "2 data files"},
        {"unreadable track line", "FILE \"disc.bin\" BINARY\n  TRACK xx AUDIO\n    INDEX 01 00:00:00\n",
         Data::generated, "has the track xx where track 1 belongs"},
        {"tracks out of order",
         "FILE \"disc.bin\" BINARY\n  TRACK 01 AUDIO\n    INDEX 01 00:10:00\n  TRACK 02 AUDIO\n    INDEX 01 "
         "00:05:00\n",
         Data::generated, "track 2 starts at sector 375"},
        // Opened as they are, each would make the reader wait for ever or read what is no disc.
        {"data file that is a FIFO", nullptr, Data::fifo,
         "names the file disc.bin, which is not a regular file"},
        {"data file that is a directory", nullptr, Data::directory,
         "names the file disc.bin, which is not a regular file"},
        {"data file that is a device", nullptr, Data::device,
         "names the file disc.bin, which is not a regular file"},
    };
    const std::size_t descriptors = openDescriptorCount();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // remove_all also clears a directory that the previous row left at bin.
        std::filesystem::remove_all(bin);
        writeCueBin(TestDisc(kThreeTracks), cue);
        // other.bin exists but is empty, so the rows that name it fail for the reason they test,
        // not because it cannot be found.
        writeText(dir.file("other.bin"), "");
        if (row.sheet)
            writeText(cue, row.sheet);
        if (row.data != Data::generated)
            std::filesystem::remove(bin);
        if (row.data == Data::fifo) {
            ASSERT_EQ(::mkfifo(bin.c_str(), 0600), 0);
        }
        if (row.data == Data::directory)
            std::filesystem::create_directory(bin);
        if (row.data == Data::device)
            std::filesystem::create_symlink("/dev/null", bin);
        std::string error;
        // The open runs under waitsOnFifos with bin listed, and the check below requires that it
        // did not wait on that path.
        const bool waited =
            waitsOnFifos({bin}, [&] { error = deviceErrorOf([&] { DiscDrive::open(cue); }); });
        EXPECT_FALSE(waited) << "opening the image waited on its data file";
        EXPECT_TRUE(contains(error, cue) && contains(error, row.expected)) << error;
        // Checked against the count taken before the loop, so every failed open must close
        // whatever it opened.
        EXPECT_EQ(openDescriptorCount(), descriptors) << "a file was left open";
    }
    // Clears whatever the last row left at bin.
    std::filesystem::remove_all(bin);
}

TEST_F(ImageFileDriveTest, AFileThatIsNoImageIsAnError)
{
    const std::string notes = dir.file("notes.txt");
    writeText(notes, "not a disc\n");
    // A file holding no sheet is refused with the path named.
    const std::string error = deviceErrorOf([&] { DiscDrive::open(notes); });
    EXPECT_TRUE(contains(error, "Cannot open the disc image " + notes)) << error;
}

TEST_F(ImageFileDriveTest, EjectLeavesTheDriveEmptyUntilTheImageChanges)
{
    // An eject is undone either by rewriting the sheet or by rewriting its data, so each is tried
    // in turn.
    for (const std::string& written : {cue, bin}) {
        SCOPED_TRACE(written);
        LookClock looks;
        // The drive gets the LookClock's clock, and each looks.look checks the drive for a disc.
        const auto drive = openImageFileDrive(cue, looks.clock());
        drive->setDoorLocked(true);
        drive->eject();
        // Ejecting also unlocks the door.
        EXPECT_FALSE(drive->isDoorLocked());
        EXPECT_FALSE(looks.look(*drive));
        // Two looks in a row: with the image unchanged, the drive stays empty.
        EXPECT_FALSE(looks.look(*drive));
        EXPECT_TRUE(contains(deviceErrorOf([&] { drive->readToc(); }), "There is no disc in " + cue));
        EXPECT_THROW(readSectors(*drive, 0, 1), IDeviceError);

        // The sheet or its data written again: a disc once it has settled.
        touchLater(written);
        // The first look after the write still sees no disc. Only the next one does, once the
        // image has settled.
        EXPECT_FALSE(looks.look(*drive));
        EXPECT_TRUE(looks.look(*drive));
        EXPECT_EQ(drive->readToc().leadOutLba, 1440u);
    }
}

TEST_F(ImageFileDriveTest, AChangedImageIsTakenOutAndReadAgain)
{
    struct Row {
        const char* name;
        std::function<void()> change;
        std::uint32_t leadOut; // of the disc read again; 0: refused
        const char* refusal;   // told once on standard error
    };
    const Row rows[] = {
        {"the sheet rewritten for another disc", [this] { writeCueBin(TestDisc({500}), cue); }, 500, nullptr},
        {"the data written again", [this] { touchLater(bin); }, 1440, nullptr},
        {"the data cut inside the last track", [this] { std::filesystem::resize_file(bin, 1200u * 2352); },
         1200, nullptr},
        {"the data cut to nothing", [this] { std::filesystem::resize_file(bin, 0); }, 0,
         "its data ends before track 1"},
        {"the data removed", [this] { std::filesystem::remove(bin); }, 0,
         "names the file disc.bin, which cannot be found"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        writeCueBin(TestDisc(kThreeTracks), cue);
        LookClock looks;
        const auto drive = openImageFileDrive(cue, looks.clock());
        ASSERT_EQ(drive->readToc().leadOutLba, 1440u);
        StandardErrorCapture capture;
        row.change();
        // Out at the next look, as a real drive passes through "empty" when discs are swapped.
        EXPECT_FALSE(looks.look(*drive));
        EXPECT_TRUE(looks.look(*drive));
        // Three rounds show that the new result, a disc or a refusal, holds on later reads, and
        // that looks keep reporting a disc.
        for (int again = 0; again < 3; ++again) {
            if (row.leadOut != 0) {
                EXPECT_EQ(drive->readToc().leadOutLba, row.leadOut);
            } else {
                const std::string error = deviceErrorOf([&] { drive->readToc(); });
                EXPECT_TRUE(contains(error, cue) && contains(error, row.refusal)) << error;
            }
            EXPECT_TRUE(looks.look(*drive));
        }
        // Only a refused image writes to standard error: exactly one line with the prefix, though
        // readToc fails three times. An image that reads again writes nothing.
        EXPECT_EQ(capture.linesWith("kestrune: "), row.refusal != nullptr ? 1u : 0u) << capture.text();
        if (row.refusal != nullptr) {
            EXPECT_EQ(capture.linesWith(row.refusal), 1u) << capture.text();
        }
    }
}

TEST_F(ImageFileDriveTest, ARemovedImageIsNoDisc)
{
    LookClock looks;
    const auto drive = openImageFileDrive(cue, looks.clock());
    // Moving the sheet away makes the next look report no disc, and reading the table then fails.
    std::filesystem::rename(cue, dir.file("away.cue"));
    EXPECT_FALSE(looks.look(*drive));
    EXPECT_THROW(drive->readToc(), IDeviceError);
    std::filesystem::rename(dir.file("away.cue"), cue);
    // Once the sheet is back, the first look still sees no disc, and the one after it does.
    EXPECT_FALSE(looks.look(*drive));
    EXPECT_TRUE(looks.look(*drive));
    EXPECT_EQ(drive->readToc().numberOfTracks(), 3u);
}

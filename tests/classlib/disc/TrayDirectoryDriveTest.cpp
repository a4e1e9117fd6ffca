#include "DiscTestFiles.h"
#include "FileDrive.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <fstream>
#include <functional>
#include <iterator>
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

std::string fileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A sheet of `tracks` one-second tracks numbered as given, for disc.bin.
std::string sheetNumbering(const std::vector<unsigned>& numbers)
{
    std::string sheet = "FILE \"disc.bin\" BINARY\n";
    for (std::size_t i = 0; i < numbers.size(); ++i) {
        const unsigned seconds = static_cast<unsigned>(i);
        sheet +=
            "  TRACK " + std::string(numbers[i] < 10 ? "0" : "") + std::to_string(numbers[i]) + " AUDIO\n";
        sheet += "    INDEX 01 " + std::string(seconds / 60 < 10 ? "0" : "") + std::to_string(seconds / 60) +
                 ":" + (seconds % 60 < 10 ? "0" : "") + std::to_string(seconds % 60) + ":00\n";
    }
    return sheet;
}

std::vector<unsigned> oneUpTo(unsigned last)
{
    std::vector<unsigned> numbers;
    for (unsigned n = 1; n <= last; ++n)
        numbers.push_back(n);
    return numbers;
}

// The generated three-track sheet, grown with comments to `size` bytes.
std::string paddedSheet(std::size_t size)
{
    std::string sheet = sheetNumbering({1, 2, 3});
    const std::string comment = "REM " + std::string(75, 'x') + "\n";
    while (sheet.size() + comment.size() + comment.size() <= size)
        sheet += comment;
    if (sheet.size() < size)
        sheet += "REM " + std::string(size - sheet.size() - 5, 'y') + "\n";
    return sheet;
}

// The generated three-track sheet, naming `name` as its CD-TEXT file.
std::string sheetWithTextFile(const std::string& name)
{
    return "CDTEXTFILE \"" + name + "\"\n" + sheetNumbering({1, 2, 3});
}

constexpr std::size_t kSheetLimit = 1024 * 1024;

class TrayDirectoryDriveTest : public testing::Test {
protected:
    std::unique_ptr<DiscDrive> openTray()
    {
        return openTrayDirectoryDrive(tray.path().string(), looks.clock());
    }

    TempDir tray;
    LookClock looks;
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
    EXPECT_FALSE(looks.look(*drive));
    EXPECT_FALSE(looks.look(*drive));
    EXPECT_THROW(drive->readToc(), IDeviceError);

    // Any change counts, even a file that is no image; the disc is back once
    // it has stayed unchanged from one look to the next.
    writeText(tray.file("notes.txt"), "changed\n");
    EXPECT_FALSE(looks.look(*drive));
    EXPECT_TRUE(looks.look(*drive));
    EXPECT_EQ(drive->readToc().numberOfTracks(), 3u);

    drive->eject();
    EXPECT_FALSE(looks.look(*drive));
    touchLater(tray.file("disc.bin"));
    EXPECT_FALSE(looks.look(*drive));
    EXPECT_TRUE(looks.look(*drive));
}

TEST_F(TrayDirectoryDriveTest, ANewImageIsANewDisc)
{
    const auto drive = openTray();
    EXPECT_FALSE(looks.look(*drive));

    writeCueBin(discOfTracks(3), tray.file("disc.cue"));
    EXPECT_FALSE(looks.look(*drive));
    EXPECT_TRUE(looks.look(*drive));
    EXPECT_EQ(drive->readToc().numberOfTracks(), 3u);

    // An image that sorts first takes the place of the disc: one look finds the
    // tray empty, as when a real disc is swapped, and the next the new disc.
    writeCueBin(discOfTracks(2), tray.file("a.cue"));
    EXPECT_FALSE(looks.look(*drive));
    EXPECT_TRUE(looks.look(*drive));
    EXPECT_EQ(drive->readToc().numberOfTracks(), 2u);

    std::filesystem::remove(tray.file("a.cue"));
    std::filesystem::remove(tray.file("disc.cue"));
    EXPECT_FALSE(looks.look(*drive));
    EXPECT_THROW(drive->readToc(), IDeviceError);
}

TEST_F(TrayDirectoryDriveTest, AnImageIsTakenInOnlyOnceItHasSettled)
{
    // The whole disc, copied into the tray in the steps of each row.
    TempDir source;
    writeCueBin(discOfTracks(3), source.file("disc.cue"));
    const std::string sheet = fileBytes(source.file("disc.cue"));
    const std::string data = fileBytes(source.file("disc.bin"));
    const auto writeSheet = [&] { writeText(tray.file("disc.cue"), sheet); };
    // The data file grown to `size` bytes, as a copy appends to it.
    const auto growData = [&](std::size_t size) {
        return [&, size] {
            const auto now = std::filesystem::exists(tray.file("disc.bin"))
                                 ? static_cast<std::size_t>(std::filesystem::file_size(tray.file("disc.bin")))
                                 : std::size_t{0};
            std::ofstream(tray.file("disc.bin"), std::ios::binary | std::ios::app)
                .write(data.data() + now, static_cast<std::streamsize>(size - now));
        };
    };
    const auto nothing = [] {};
    struct Step {
        std::function<void()> change;
        std::int64_t lookAfterMs; // since the look before
        bool present;             // what that look finds
    };
    struct Row {
        const char* name;
        bool startsWithADisc; // of two tracks, in the tray when the drive opens
        std::vector<Step> steps;
    };
    const Row rows[] = {
        {"a copy in progress, grown at every look",
         false,
         {{[&] {
               writeSheet();
               growData(100'000)();
           },
           1000, false},
          {growData(250'000), 1000, false},
          {growData(400'000), 1000, false},
          {growData(data.size()), 1000, false},
          {nothing, 1000, true}}},
        {"the sheet first, its data a look later",
         false,
         {{writeSheet, 1000, false}, {growData(data.size()), 1000, false}, {nothing, 1000, true}}},
        {"looks closer together than a second",
         false,
         {{[&] {
               writeSheet();
               growData(data.size())();
           },
           1000, false},
          {nothing, 500, false},
          {nothing, 500, true}}},
        {"a disc swapped for another",
         true,
         {{[&] {
               writeSheet();
               std::filesystem::remove(tray.file("disc.bin"));
               growData(data.size())();
           },
           1000, false},
          {nothing, 1000, true}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::filesystem::remove(tray.file("disc.cue"));
        std::filesystem::remove(tray.file("disc.bin"));
        if (row.startsWithADisc)
            writeCueBin(discOfTracks(2), tray.file("disc.cue"));
        const auto drive = openTray();
        ASSERT_EQ(drive->isDiscPresent(), row.startsWithADisc);
        StandardErrorCapture capture;
        for (std::size_t i = 0; i < row.steps.size(); ++i) {
            SCOPED_TRACE("step " + std::to_string(i + 1));
            row.steps[i].change();
            EXPECT_EQ(looks.look(*drive, row.steps[i].lookAfterMs), row.steps[i].present);
        }
        const IMMDiscToc toc = drive->readToc();
        EXPECT_EQ(toc.numberOfTracks(), 3u);
        EXPECT_EQ(toc.leadOutLba, 225u);
        EXPECT_EQ(capture.text(), "") << "nothing is told about an image being copied";
    }
}

TEST_F(TrayDirectoryDriveTest, AnImageThatChangesAsItIsReadIsNotCalledDamaged)
{
    TempDir source;
    writeCueBin(discOfTracks(3), source.file("disc.cue"));
    const std::string data = fileBytes(source.file("disc.bin"));
    // A copy that stopped for a while inside track 1, and goes on just as the
    // disc is read: its data ends before track 2.
    writeText(tray.file("disc.cue"), fileBytes(source.file("disc.cue")));
    writeText(tray.file("disc.bin"), data.substr(0, 100'000));
    const auto drive = openTray();
    StandardErrorCapture capture;
    ASSERT_TRUE(drive->isDiscPresent());
    writeText(tray.file("disc.bin"), data.substr(0, 300'000));
    try {
        (void)drive->readToc();
        ADD_FAILURE() << "a disc read from a file still being written";
    } catch (const DiscRefusedError& error) {
        ADD_FAILURE() << "refused: " << error.text();
    } catch (const IDeviceError& error) {
        EXPECT_TRUE(contains(error.text(), "changed while it was read")) << error.text();
    }

    // The copy ends; the whole disc is taken in once it has stayed so.
    writeText(tray.file("disc.bin"), data);
    EXPECT_FALSE(looks.look(*drive));
    EXPECT_TRUE(looks.look(*drive));
    EXPECT_EQ(drive->readToc().leadOutLba, 225u);
    EXPECT_EQ(capture.text(), "");
}

TEST_F(TrayDirectoryDriveTest, OnlyTheImageAndItsDataMakeTheDisc)
{
    writeCueBin(discOfTracks(3), tray.file("disc.cue"));
    const auto drive = openTray();
    ASSERT_TRUE(drive->isDiscPresent());

    // Other files come and go without disturbing the disc.
    writeText(tray.file("notes.txt"), "hello\n");
    EXPECT_TRUE(looks.look(*drive));
    std::filesystem::remove(tray.file("notes.txt"));
    EXPECT_TRUE(looks.look(*drive));

    // Its data written again makes it a new disc.
    touchLater(tray.file("disc.bin"));
    EXPECT_FALSE(looks.look(*drive));
    EXPECT_TRUE(looks.look(*drive));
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

TEST_F(TrayDirectoryDriveTest, RefusedImagesGiveErrorsThatNameThem)
{
    // A damaged NRG image: a footer that points far past the end of the file.
    std::string nrg(200, '\0');
    nrg += "NER5";
    nrg += std::string("\x7f\xff\xff\xff\xff\xff\xff\x00", 8);
    std::vector<unsigned> manyTracks = oneUpTo(99);
    manyTracks.push_back(100);
    struct Row {
        const char* name;
        const char* file; // written into the tray with disc.bin of 99 one-second tracks
        std::string bytes;
        const char* expected;
    };
    const Row rows[] = {
        {"a TOC file", "disc.toc",
         "CD_ROM\nTRACK MODE2\nDATAFILE \"disc.bin\"\nTRACK AUDIO\nDATAFILE \"disc.bin\"\n",
         "only CUE sheets (.cue) can be played"},
        {"a damaged NRG image", "disc.nrg", nrg, "only CUE sheets (.cue) can be played"},
        {"first track numbered past the track count", "disc.cue", sheetNumbering({81, 2, 3}),
         "has the track 81 where track 1 belongs"},
        {"tracks counted from 2", "disc.cue", sheetNumbering({2, 3, 4}),
         "has the track 02 where track 1 belongs"},
        {"a track number skipped", "disc.cue", sheetNumbering({1, 3}),
         "has the track 03 where track 2 belongs"},
        {"a track numbered 0", "disc.cue", sheetNumbering({0}), "has the track 00 where track 1 belongs"},
        {"100 tracks", "disc.cue", sheetNumbering(manyTracks), "has more than 99 tracks"},
        {"300 tracks", "disc.cue", sheetNumbering(std::vector<unsigned>(300, 1)),
         "has the track 01 where track 2 belongs"},
        // In a sheet with line feeds a carriage return is a blank; a line
        // far longer than any sheet's is refused, not split.
        {"a track line behind carriage returns", "disc.cue",
         "FILE \"disc.bin\" BINARY\n\rTRACK\r81\rAUDIO\n    INDEX 01 00:00:00\n" +
             sheetNumbering({1, 2}).substr(sizeof "FILE \"disc.bin\" BINARY\n" - 1),
         "has the track 81 where track 1 belongs"},
        {"a track line at the end of a long comment", "disc.cue",
         "FILE \"disc.bin\" BINARY\nREM " + std::string(4091, 'a') + "TRACK 81 AUDIO\n" +
             sheetNumbering({1, 2}).substr(sizeof "FILE \"disc.bin\" BINARY\n" - 1),
         "has a line longer than 4000 characters"},
        {"a sheet just over the limit", "disc.cue", paddedSheet(kSheetLimit + 1),
         "is too large to be a CUE sheet"},
        // A sheet opens no file but its data file, wherever another one lies
        // and whatever it is (a FIFO would make a reader wait for ever).
        {"a CD-TEXT file beside it", "disc.cue", sheetWithTextFile("disc.cdt"),
         "names the CD-TEXT file disc.cdt; a sheet may name no file but its data file"},
        {"a CD-TEXT file by an absolute path", "disc.cue", sheetWithTextFile("/etc/passwd"),
         "names the CD-TEXT file /etc/passwd"},
        {"a CD-TEXT file that is a FIFO", "disc.cue", sheetWithTextFile("cdt.fifo"),
         "names the CD-TEXT file cdt.fifo"},
        {"a CD-TEXT file that is a directory", "disc.cue", sheetWithTextFile("cdt.dir"),
         "names the CD-TEXT file cdt.dir"},
        {"a CD-TEXT file of three bytes", "disc.cue", sheetWithTextFile("cdt.tiny"),
         "names the CD-TEXT file cdt.tiny"},
        {"a second data file that is a FIFO", "disc.cue",
         sheetNumbering({1, 2}) + "FILE \"cdt.fifo\" BINARY\n  TRACK 03 AUDIO\n    INDEX 01 00:00:00\n",
         "keeps its audio in 2 data files"},
    };
    const std::size_t descriptors = openDescriptorCount();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TempDir dir;
        writeCueBin(TestDisc(std::vector<std::uint32_t>(99, 75)), dir.file("disc.cue"));
        std::filesystem::remove(dir.file("disc.cue"));
        writeText(dir.file(row.file), row.bytes);
        // Files a sheet may name.
        const std::string fifo = dir.file("cdt.fifo");
        ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
        std::filesystem::create_directory(dir.file("cdt.dir"));
        writeText(dir.file("cdt.tiny"), "abc");
        writeText(dir.file("disc.cdt"), std::string(200, 'T'));
        const bool waited = waitsOnFifos({fifo}, [&] {
            const auto drive = DiscDrive::open(dir.path().string());
            EXPECT_TRUE(drive->isDiscPresent());
            for (int attempt = 0; attempt < 2; ++attempt) {
                const std::string error = deviceErrorOf([&] { drive->readToc(); });
                EXPECT_TRUE(contains(error, dir.file(row.file)) && contains(error, row.expected)) << error;
            }
            // As the drive itself, too.
            const std::string error = deviceErrorOf([&] { DiscDrive::open(dir.file(row.file)); });
            EXPECT_TRUE(contains(error, dir.file(row.file)) && contains(error, row.expected)) << error;
        });
        EXPECT_FALSE(waited) << "reading the image waited on a FIFO it names";
        EXPECT_EQ(openDescriptorCount(), descriptors) << "a file was left open";
    }
}

TEST_F(TrayDirectoryDriveTest, ASheetUpToTheLimitIsRead)
{
    writeCueBin(discOfTracks(3), tray.file("disc.cue"));
    writeText(tray.file("disc.cue"), paddedSheet(kSheetLimit));
    ASSERT_EQ(std::filesystem::file_size(tray.file("disc.cue")), kSheetLimit);
    const auto drive = openTray();
    EXPECT_TRUE(drive->isDiscPresent());
    EXPECT_EQ(drive->readToc().numberOfTracks(), 3u);
}

TEST_F(TrayDirectoryDriveTest, ARefusedImageIsReadAgainOnlyOnceItChanges)
{
    writeCueBin(discOfTracks(3), tray.file("disc.cue"));
    const std::string good = sheetNumbering({1, 2, 3});
    const std::string bad = sheetNumbering({1, 2, 4});
    ASSERT_EQ(good.size(), bad.size());
    writeText(tray.file("disc.cue"), bad);
    const auto drive = openTray();
    ASSERT_TRUE(drive->isDiscPresent());
    EXPECT_TRUE(contains(deviceErrorOf([&] { drive->readToc(); }), "where track 3 belongs"));

    // Mended in place with its size, inode and times as they were: to the
    // drive it is the same file, so it is not read again.
    struct stat before {};
    ASSERT_EQ(::stat(tray.file("disc.cue").c_str(), &before), 0);
    {
        std::fstream sheet(tray.file("disc.cue"), std::ios::in | std::ios::out | std::ios::binary);
        sheet.write(good.data(), static_cast<std::streamsize>(good.size()));
    }
    const struct timespec times[2] = {before.st_atim, before.st_mtim};
    ASSERT_EQ(::utimensat(AT_FDCWD, tray.file("disc.cue").c_str(), times, 0), 0);
    EXPECT_TRUE(drive->isDiscPresent());
    EXPECT_TRUE(contains(deviceErrorOf([&] { drive->readToc(); }), "where track 3 belongs"));

    // Written again a nanosecond later, it is a new disc.
    struct timespec later[2] = {before.st_atim, before.st_mtim};
    if (++later[1].tv_nsec == 1000000000) {
        later[1].tv_nsec = 0;
        ++later[1].tv_sec;
    }
    ASSERT_EQ(::utimensat(AT_FDCWD, tray.file("disc.cue").c_str(), later, 0), 0);
    EXPECT_FALSE(looks.look(*drive));
    EXPECT_TRUE(looks.look(*drive));
    EXPECT_EQ(drive->readToc().numberOfTracks(), 3u);
}

TEST_F(TrayDirectoryDriveTest, ARefusedImageIsToldOnceOnStandardErrorUntilItChanges)
{
    enum class About { sheet, data, nothing };
    struct Row {
        const char* name;
        const char* file; // written into the tray with disc.bin of three one-second tracks
        std::string bytes;
        const char* reason; // nullptr: a disc that plays, and nothing to tell
        About about;        // what the refusal is about: its data written again tells it again
    };
    const Row rows[] = {
        {"a TOC file", "disc.toc", "CD_DA\nTRACK AUDIO\nDATAFILE \"disc.bin\"\n",
         "only CUE sheets (.cue) can be played", About::sheet},
        {"a sheet whose tracks count from 2", "disc.cue", sheetNumbering({2, 3, 4}),
         "has the track 02 where track 1 belongs", About::sheet},
        {"a name with a line break in it", "line\nbreak.cue", sheetNumbering({1, 2, 3}),
         "names the data file disc.bin", About::sheet},
        {"a sheet with more tracks than its data holds", "disc.cue", sheetNumbering(oneUpTo(5)),
         "its data ends before track 4", About::data},
        {"a good sheet", "disc.cue", sheetNumbering({1, 2, 3}), nullptr, About::nothing},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TempDir dir;
        writeCueBin(discOfTracks(3), dir.file("disc.cue"));
        std::filesystem::remove(dir.file("disc.cue"));
        writeText(dir.file(row.file), row.bytes);
        std::string shownPath = dir.file(row.file);
        std::replace(shownPath.begin(), shownPath.end(), '\n', '?');

        StandardErrorCapture capture;
        LookClock rowLooks;
        const auto drive = openTrayDirectoryDrive(dir.path().string(), rowLooks.clock());
        // Several looks a second apart, each asking for the disc as the player does when it sees one.
        auto poll = [&] {
            for (int second = 0; second < 4; ++second) {
                if (rowLooks.look(*drive)) {
                    try {
                        (void)drive->readToc();
                    } catch (const IDeviceError&) {
                    }
                }
            }
        };
        poll();
        const std::size_t expected = row.reason != nullptr ? 1 : 0;
        const std::string told = capture.text();
        EXPECT_EQ(static_cast<std::size_t>(std::count(told.begin(), told.end(), '\n')), expected) << told;
        EXPECT_EQ(capture.linesWith("kestrune: "), expected) << capture.text();
        if (row.reason != nullptr) {
            EXPECT_EQ(capture.linesWith(shownPath), 1u) << capture.text();
            EXPECT_EQ(capture.linesWith(row.reason), 1u) << capture.text();
        }

        // Written again, it is another file to tell about.
        touchLater(dir.file(row.file));
        poll();
        EXPECT_EQ(capture.linesWith("kestrune: "), 2 * expected) << capture.text();
        EXPECT_EQ(capture.linesWith(shownPath), 2 * expected) << capture.text();

        // Its data written again changes nothing a refusal of the sheet says.
        touchLater(dir.file("disc.bin"));
        poll();
        const std::size_t afterData = row.about == About::data ? 3 : 2 * expected;
        EXPECT_EQ(capture.linesWith("kestrune: "), afterData) << capture.text();
    }
}

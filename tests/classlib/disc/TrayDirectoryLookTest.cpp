// The tray look that runs every second: what it costs on a crowded tray whose
// directory has not changed, and which changes it must still see.
#include "DiscTestFiles.h"
#include "DriveContent.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <functional>

namespace {

constexpr std::int64_t kSecondNs = 1'000'000'000;

// The system's files, counted, on a clock that the test sets; the
// directory's stamp can be held, as a coarse clock would leave it.
class CountingFiles : public TrayFiles {
public:
    bool status(const std::string& path, struct stat& out) const override
    {
        ++stats;
        if (!TrayFiles::status(path, out))
            return false;
        if (path == heldDirectory) {
            out.st_mtim = heldStamp;
            out.st_ctim = heldStamp;
        }
        return true;
    }
    std::vector<Entry> entries(const std::string& directory) const override
    {
        ++listings;
        return TrayFiles::entries(directory);
    }
    struct timespec now() const override { return clock; }

    void setClock(std::int64_t ns)
    {
        clock = {static_cast<time_t>(ns / kSecondNs), static_cast<long>(ns % kSecondNs)};
    }
    void holdStamp(const std::string& directory, std::int64_t ns)
    {
        heldDirectory = directory;
        heldStamp = {static_cast<time_t>(ns / kSecondNs), static_cast<long>(ns % kSecondNs)};
    }

    mutable int stats = 0;
    mutable int listings = 0;

private:
    struct timespec clock {};
    std::string heldDirectory;
    struct timespec heldStamp {};
};

std::int64_t realNowNs()
{
    struct timespec now {};
    ::clock_gettime(CLOCK_REALTIME, &now);
    return static_cast<std::int64_t>(now.tv_sec) * kSecondNs + now.tv_nsec;
}

void writeText(const std::string& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

void addEmptyFiles(const TempDir& dir, int count)
{
    for (int i = 0; i < count; ++i) {
        const int fd =
            ::open(dir.file("other-" + std::to_string(i) + ".dat").c_str(), O_WRONLY | O_CREAT, 0644);
        ASSERT_GE(fd, 0);
        ::close(fd);
    }
}

// FIFOs named as sheets that sort before disc.cue, so that a look that went
// through the sheets in order would meet each of them first.
void addFifoSheets(const TempDir& dir, int count)
{
    for (int i = 0; i < count; ++i)
        ASSERT_EQ(::mkfifo(dir.file("a-" + std::to_string(i) + ".cue").c_str(), 0600), 0);
}

// Sets the directory's modification time an hour back, so that any later
// change stamps it differently however coarse the clock.
void stampAnHourAgo(const TempDir& dir)
{
    const struct timespec times[2] = {{0, UTIME_OMIT}, {::time(nullptr) - 3600, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, dir.path().c_str(), times, 0), 0);
}

std::string nameOf(const DriveContent& content)
{
    return content.imagePath.empty() ? "" : std::filesystem::path(content.imagePath).filename().string();
}

void expectSameContent(const DriveContent& seen, const DriveContent& fresh)
{
    EXPECT_EQ(seen.imagePath, fresh.imagePath);
    EXPECT_EQ(seen.discKey, fresh.discKey);
    EXPECT_EQ(seen.contentKey, fresh.contentKey);
}

} // namespace

TEST(TrayDirectoryLookTest, AnUnchangedCrowdedTrayCostsWhatAnEmptyOneDoes)
{
    struct Row {
        const char* name;
        int otherFiles;
        int fifoSheets;
    };
    const Row rows[] = {{"only the disc", 0, 0},
                        {"the disc among 3000 other files", 3000, 0},
                        {"the disc behind 3000 FIFOs named *.cue", 0, 3000}};
    std::vector<int> firstLookStats;
    std::vector<int> laterLookStats;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TempDir tray;
        writeCueBin(TestDisc(std::vector<std::uint32_t>(3, 75)), tray.file("disc.cue"));
        addEmptyFiles(tray, row.otherFiles);
        addFifoSheets(tray, row.fifoSheets);
        auto files = std::make_shared<CountingFiles>();
        files->setClock(realNowNs() + 3600 * kSecondNs);
        TrayDirectoryLook look(files);

        const DriveContent first = look(tray.path().string());
        EXPECT_EQ(nameOf(first), "disc.cue");
        EXPECT_EQ(files->listings, 1);
        firstLookStats.push_back(files->stats);
        for (int again = 0; again < 3; ++again) {
            files->stats = 0;
            expectSameContent(look(tray.path().string()), first);
            laterLookStats.push_back(files->stats);
        }
        EXPECT_EQ(files->listings, 1);
        expectSameContent(first, TrayDirectoryLook()(tray.path().string()));
    }
    // The directory, the sheet and its data, however many files lie beside them.
    EXPECT_EQ(firstLookStats, (std::vector<int>{3, 3, 3}));
    EXPECT_EQ(laterLookStats, std::vector<int>(9, 3));
}

TEST(TrayDirectoryLookTest, SeesEveryChangeThatMatters)
{
    using Change = std::function<void(const TempDir&)>;
    const auto sheetOf = [](unsigned tracks) { return TestDisc(std::vector<std::uint32_t>(tracks, 75)); };
    struct Row {
        const char* name;
        Change change;
        const char* image;     // the image found after the change, "" for none
        bool newDisc;          // whether the disc key changed
        bool directoryTouched; // whether the change lists the directory again
        Change prepare = {};   // before the first look
    };
    const Row rows[] = {
        {"a sheet that sorts first added",
         [&](const TempDir& t) { writeCueBin(sheetOf(2), t.file("a.cue")); }, "a.cue", true, true},
        {"a sheet that sorts later added",
         [&](const TempDir& t) { writeCueBin(sheetOf(2), t.file("z.cue")); }, "disc.cue", false, true},
        {"the sheet rewritten in place with its size",
         [](const TempDir& t) {
             std::string sheet;
             std::getline(std::ifstream(t.file("disc.cue")), sheet, '\0');
             sheet.back() = ' ';
             std::fstream(t.file("disc.cue"), std::ios::in | std::ios::out | std::ios::binary) << sheet;
             touchLater(t.file("disc.cue"));
         },
         "disc.cue", true, false},
        {"the sheet removed", [](const TempDir& t) { std::filesystem::remove(t.file("disc.cue")); }, "", true,
         true},
        {"the sheet replaced by a TOC file",
         [](const TempDir& t) {
             std::filesystem::remove(t.file("disc.cue"));
             writeText(t.file("disc.toc"), "CD_DA\n");
         },
         "disc.toc", true, true},
        {"the data replaced by another file",
         [](const TempDir& t) {
             std::filesystem::copy_file(t.file("disc.bin"), t.file("new.bin"));
             std::filesystem::rename(t.file("new.bin"), t.file("disc.bin"));
         },
         "disc.cue", true, true},
        {"the data written again in place", [](const TempDir& t) { touchLater(t.file("disc.bin")); },
         "disc.cue", true, false},
        {"a file named like the sheet added",
         [](const TempDir& t) { writeText(t.file("disc.txt"), "notes\n"); }, "disc.cue", true, true},
        {"another file added", [](const TempDir& t) { writeText(t.file("notes.txt"), "notes\n"); },
         "disc.cue", false, true},
        {"another file removed", [](const TempDir& t) { std::filesystem::remove(t.file("other-7.dat")); },
         "disc.cue", false, true},
        {"a FIFO named like a sheet that sorts first added",
         [](const TempDir& t) { ASSERT_EQ(::mkfifo(t.file("a.cue").c_str(), 0600), 0); }, "disc.cue", false,
         true},
        // What a link leads to may change without a change of the tray itself.
        {"a link named like a sheet that sorts first, led from a FIFO to a file",
         [](const TempDir& t) {
             std::filesystem::remove(t.file("sub/target"));
             std::filesystem::copy_file(t.file("disc.cue"), t.file("sub/target"));
         },
         "a.cue", true, false,
         [](const TempDir& t) {
             std::filesystem::create_directory(t.file("sub"));
             ASSERT_EQ(::mkfifo(t.file("sub/target").c_str(), 0600), 0);
             std::filesystem::create_symlink("sub/target", t.file("a.cue"));
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TempDir tray;
        writeCueBin(sheetOf(3), tray.file("disc.cue"));
        addEmptyFiles(tray, 50);
        if (row.prepare)
            row.prepare(tray);
        stampAnHourAgo(tray);
        auto files = std::make_shared<CountingFiles>();
        files->setClock(realNowNs() + 3600 * kSecondNs); // nothing is too recent to trust
        TrayDirectoryLook look(files);
        const DriveContent before = look(tray.path().string());
        ASSERT_EQ(nameOf(before), "disc.cue");

        row.change(tray);
        const DriveContent after = look(tray.path().string());
        EXPECT_EQ(nameOf(after), row.image);
        EXPECT_EQ(after.discKey != before.discKey, row.newDisc);
        EXPECT_NE(after.contentKey, before.contentKey);
        EXPECT_EQ(files->listings, row.directoryTouched ? 2 : 1);
        // Just what a look at the tray for the first time finds.
        expectSameContent(after, TrayDirectoryLook()(tray.path().string()));
    }
}

TEST(TrayDirectoryLookTest, AListingTooCloseToTheDirectorysStampIsTakenAgain)
{
    // The directory's stamp stays as it was, as it does when a file is added
    // within the same tick of the kernel's clock as the listing before.
    struct Row {
        const char* name;
        std::int64_t clockAfterStampNs;
        int listingsOverThreeLooks;
    };
    const Row rows[] = {
        {"stamped just now", 0, 3},
        {"stamped a second before", kSecondNs, 3},
        {"stamped five seconds before", 5 * kSecondNs, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TempDir tray;
        writeCueBin(TestDisc(std::vector<std::uint32_t>(3, 75)), tray.file("disc.cue"));
        auto files = std::make_shared<CountingFiles>();
        const std::int64_t stamp = realNowNs();
        files->holdStamp(tray.path().string(), stamp);
        files->setClock(stamp + row.clockAfterStampNs);
        TrayDirectoryLook look(files);
        EXPECT_EQ(nameOf(look(tray.path().string())), "disc.cue");

        writeCueBin(TestDisc(std::vector<std::uint32_t>(2, 75)), tray.file("a.cue"));
        const DriveContent second = look(tray.path().string());
        (void)look(tray.path().string());
        EXPECT_EQ(files->listings, row.listingsOverThreeLooks);
        if (row.listingsOverThreeLooks > 1) {
            EXPECT_EQ(nameOf(second), "a.cue");
        }
    }
}

TEST(TrayDirectoryLookTest, AVanishedOrUnreadableTrayIsAnErrorThatNamesIt)
{
    TempDir parent;
    const std::string missing = parent.file("gone");
    const std::string file = parent.file("a-file");
    writeText(file, "not a directory\n");
    for (const std::string& path : {missing, file}) {
        SCOPED_TRACE(path);
        TrayDirectoryLook look;
        const std::string error = deviceErrorOf([&] { look(path); });
        EXPECT_TRUE(contains(error, "Cannot look into the tray directory " + path)) << error;
    }

    // Gone after a first look, too.
    std::filesystem::create_directory(missing);
    TrayDirectoryLook look;
    EXPECT_EQ(look(missing).imagePath, "");
    std::filesystem::remove(missing);
    EXPECT_TRUE(contains(deviceErrorOf([&] { look(missing); }), missing));
}

#include "ImageDisc.h"
#include "DiscTestFiles.h"
#include "DiscWatermark.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <fstream>
#include <optional>

namespace {

void writeText(const std::string& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

// A sheet of `count` one-sector tracks for disc.bin.
std::string sheetOfTracks(unsigned count)
{
    std::string sheet = "FILE \"disc.bin\" BINARY\n";
    for (unsigned n = 1; n <= count; ++n) {
        char lines[64];
        std::snprintf(lines, sizeof lines, "  TRACK %02u AUDIO\n    INDEX 01 00:%02u:%02u\n", n % 100, n / 75,
                      n % 75);
        sheet += lines;
    }
    return sheet;
}

} // namespace

// The sheet is read once: whatever happens to the file between the read and
// the parse (rewritten in place, or replaced by another file, with a sheet of
// 150 tracks that once got past the check and wrote past a table of 99), the
// disc is built from the bytes that were checked.
TEST(ImageDiscTest, TheTableOfContentsComesFromTheBytesThatWereChecked)
{
    struct Row {
        const char* name;
        std::string checked;     // the sheet when it is read
        std::string rewritten;   // the sheet once it has been read
        bool inPlace;            // or written to another file and renamed over it
        unsigned expectedTracks; // 0: refused
        const char* expectedError;
    };
    const Row rows[] = {
        {"a good sheet rewritten in place", sheetOfTracks(3), sheetOfTracks(150), true, 3, nullptr},
        {"a good sheet replaced", sheetOfTracks(3), sheetOfTracks(150), false, 3, nullptr},
        {"a bad sheet mended in place", sheetOfTracks(150), sheetOfTracks(3), true, 0,
         "has more than 99 tracks"},
        {"a bad sheet replaced by a good one", sheetOfTracks(150), sheetOfTracks(3), false, 0,
         "has more than 99 tracks"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TempDir dir;
        const std::string cue = dir.file("disc.cue");
        writeCueBin(TestDisc(std::vector<std::uint32_t>(99, 75)), cue);
        writeText(cue, row.checked);
        unsigned rewrites = 0;
        auto rewrite = [&] {
            ++rewrites;
            const std::string target = row.inPlace ? cue : dir.file("new.cue");
            writeText(target, row.rewritten);
            if (!row.inPlace)
                std::filesystem::rename(target, cue);
        };
        std::string error;
        unsigned tracks = 0;
        try {
            tracks = ImageDisc(cue, rewrite).toc().numberOfTracks();
        } catch (const IDeviceError& e) {
            error = e.text();
        }
        EXPECT_EQ(rewrites, 1u);
        EXPECT_EQ(tracks, row.expectedTracks) << error;
        if (row.expectedError) {
            EXPECT_TRUE(contains(error, row.expectedError)) << error;
        }
    }
}

// A sheet swapped for something else after the drive looked at it is opened
// without waiting and refused.
TEST(ImageDiscTest, ASheetThatIsNoRegularFileIsRefusedWithoutWaiting)
{
    enum class Kind { fifo, directory, device };
    struct Row {
        const char* name;
        Kind kind;
    };
    const Row rows[] = {{"a FIFO", Kind::fifo}, {"a directory", Kind::directory}, {"a device", Kind::device}};
    const std::size_t descriptors = openDescriptorCount();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TempDir dir;
        const std::string cue = dir.file("disc.cue");
        writeCueBin(TestDisc({75}), cue);
        std::filesystem::remove(cue);
        if (row.kind == Kind::fifo) {
            ASSERT_EQ(::mkfifo(cue.c_str(), 0600), 0);
        }
        if (row.kind == Kind::directory)
            std::filesystem::create_directory(cue);
        if (row.kind == Kind::device)
            std::filesystem::create_symlink("/dev/zero", cue);
        std::string error;
        const bool waited = waitsOnFifos({cue}, [&] { error = deviceErrorOf([&] { ImageDisc disc(cue); }); });
        EXPECT_FALSE(waited) << "opening the sheet waited";
        EXPECT_TRUE(contains(error, "The disc image " + cue + " is not a regular file")) << error;
        EXPECT_EQ(openDescriptorCount(), descriptors) << "a file was left open";
    }
}

// Gaps are silence that the data file does not hold: what follows a gap is
// read from the data file as far on as the gap is long.
TEST(ImageDiscTest, GapsReadAsSilenceAndShiftWhatFollows)
{
    TempDir dir;
    const std::string cue = dir.file("disc.cue");
    const TestDisc disc(std::vector<std::uint32_t>{375, 600});
    writeCueBin(disc, cue);
    writeText(cue, "FILE \"disc.bin\" BINARY\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n"
                   "  TRACK 02 AUDIO\n    PREGAP 00:02:00\n    INDEX 01 00:05:00\n    POSTGAP 00:01:00\n");
    const ImageDisc image(cue);
    ASSERT_EQ(image.toc().numberOfTracks(), 2u);
    EXPECT_EQ(image.toc().tracks[1].startLba, 525u);
    EXPECT_EQ(image.toc().leadOutLba, 1200u); // 975 sectors of data, 150 + 75 of gaps

    struct Row {
        std::uint32_t lba;
        std::optional<DiscMark> mark; // nothing: silence
    };
    const Row rows[] = {
        {374, DiscMark{1, 374}},  {375, std::nullopt},
        {524, std::nullopt},      {525, DiscMark{2, 0}},
        {1124, DiscMark{2, 599}}, {1125, std::nullopt},
        {1199, std::nullopt},     {1200, std::nullopt} /* past the lead-out */,
    };
    // One read across everything, and each sector on its own.
    std::vector<std::byte> all(std::size_t{1201} * IMMDiscToc::kBytesPerSector, std::byte{0xa5});
    image.readAudio(0, 1201, all.data());
    for (const Row& row : rows) {
        SCOPED_TRACE(row.lba);
        std::vector<std::byte> one(IMMDiscToc::kBytesPerSector, std::byte{0xa5});
        image.readAudio(row.lba, 1, one.data());
        for (const std::byte* sector : {sectorAt(one, 0), sectorAt(all, row.lba)}) {
            if (row.mark) {
                EXPECT_EQ(DiscWatermark::decodeSectorBytes(sector), *row.mark);
            } else {
                EXPECT_TRUE(isSilent(sector));
            }
        }
    }
}

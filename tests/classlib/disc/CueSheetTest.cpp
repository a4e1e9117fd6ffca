/*
 * Tests CueSheet, which parses a sheet's text and, given the data file's length in sectors, lays
 * out a table of contents and a list of extents. Table-driven rows cover accepted variants,
 * refusals with a reason each message must contain, and data lengths that alone are at fault.
 * describe flattens a table of contents so each row can state its expected layout on one line.
 */
#include "CueSheet.h"
#include "DiscTestFiles.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A table of contents as "start-end start-end ... / lead-out", a data
// track's end followed by "d".
std::string describe(const IMMDiscToc& toc)
{
    // For example, audio tracks 0-375 and 375-1000 with lead-out 1000 give "0-375 375-1000 /
    // 1000". A data track is written with a "d" after its end, as in "375-1000d ".
    std::string text;
    for (const IMMDiscTrack& track : toc.tracks)
        text += std::to_string(track.startLba) + "-" + std::to_string(track.endLba) +
                (track.isAudio ? " " : "d ");
    return text + "/ " + std::to_string(toc.leadOutLba);
}

// Two tracks of the generated kind: at 00:00:00 and 00:05:00 (sector 375).
const std::string kTwoTracks = "FILE \"disc.bin\" BINARY\n"
                               "  TRACK 01 AUDIO\n"
                               "    INDEX 01 00:00:00\n"
                               "  TRACK 02 AUDIO\n"
                               "    INDEX 01 00:05:00\n";

std::string replaced(std::string text, const std::string& from, const std::string& to)
{
    // The search resumes after the inserted text. A replacement that contains `from`, such as "\n"
    // to "\r\n", is therefore not replaced again, and the loop ends.
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

enum class Order { littleEndian, bigEndian };

// An ASCII text in UTF-16, after `start` (a byte order mark or nothing).
std::string utf16(const std::string& start, const std::string& ascii, Order order)
{
    // "AB" becomes 'A' NUL 'B' NUL little-endian and NUL 'A' NUL 'B' big-endian. This gives valid
    // UTF-16 only for ASCII input.
    std::string text = start;
    for (char c : ascii) {
        if (order == Order::bigEndian)
            text += '\0';
        text += c;
        if (order == Order::littleEndian)
            text += '\0';
    }
    return text;
}

} // namespace

TEST(CueSheetTest, ReadsTheTracksAndGapsOfValidSheets)
{
    struct Row {
        const char* name;
        std::string sheetPath;
        std::string text;
        // The last track runs to the end of the data. With 376 sectors, track 2 is 375-376 and the
        // lead-out is 376.
        std::uint64_t dataSectors;
        // The largest position, 999:59:74, is (999 * 60 + 59) * 75 + 74 = 4499999 sectors. A track
        // at 00:02:00 starts at 150, while the 150 data sectors before it still sit on the disc
        // from sector 0.
        const char* expected; // as describe() gives it
    };
    // A PREGAP adds silence that is not in the data file. 00:02:00 (150 sectors) before track 2
    // moves it from 375 to 525 and the lead-out from 1000 to 1150. A one-second pregap with INDEX
    // 01 at 00:05:00 gives 375 + 75 = 450, so INDEX 00 does not mark the start. A POSTGAP of
    // 00:00:10 (10 sectors) on the last track ends the disc at 1010. One of 00:01:00 after track 1
    // moves track 2 to 450.
    const Row rows[] = {
        {"as the generator writes it", "/d/disc.cue", kTwoTracks, 1000, "0-375 375-1000 / 1000"},
        {"a partial last sector is no sector", "/d/disc.cue", kTwoTracks, 376, "0-375 375-376 / 376"},
        {"lines ended by CR LF", "/d/disc.cue", replaced(kTwoTracks, "\n", "\r\n"), 1000,
         "0-375 375-1000 / 1000"},
        {"lines ended by carriage returns alone", "/d/disc.cue", replaced(kTwoTracks, "\n", "\r"), 1000,
         "0-375 375-1000 / 1000"},
        {"a byte order mark", "/d/disc.cue", "\xef\xbb\xbf" + kTwoTracks, 1000, "0-375 375-1000 / 1000"},
        {"commands in any case, tabs, an unquoted name", "/d/disc.cue",
         "file disc.bin binary\n\ttrack 01 audio\n\t\tindex 01 00:00:00\n\tTrack 02 Audio\n\t\tIndex 01 "
         "00:05:00\n",
         1000, "0-375 375-1000 / 1000"},
        {"text for people is ignored", "/d/disc.cue",
         "REM GENRE Rock\n"
         "CATALOG 0123456789012\n"
         "PERFORMER \"A \"\"B\"\n"
         "SONGWRITER x\n"
         "FILE \"disc.bin\" BINARY\n"
         "  TRACK 01 AUDIO\n"
         "    TITLE \"One\"\n"
         "    ISRC ABCDE1234567\n"
         "    FLAGS DCP PRE\n"
         "    INDEX 01 00:00:00\n"
         "  TRACK 02 AUDIO\n"
         "    REM \" unclosed\n"
         "    INDEX 01 00:05:00\n",
         1000, "0-375 375-1000 / 1000"},
        {"the track starts at INDEX 01, not INDEX 00", "/d/disc.cue",
         replaced(kTwoTracks, "    INDEX 01 00:05:00", "    INDEX 00 00:03:00\n    INDEX 01 00:05:00"), 1000,
         "0-375 375-1000 / 1000"},
        {"indexes past 01", "/d/disc.cue",
         replaced(kTwoTracks, "    INDEX 01 00:05:00", "    INDEX 01 00:05:00\n    INDEX 02 00:07:00"), 1000,
         "0-375 375-1000 / 1000"},
        {"track 1 two seconds into the data", "/d/disc.cue",
         replaced(kTwoTracks, "INDEX 01 00:00:00", "INDEX 01 00:02:00"), 1000, "150-375 375-1000 / 1000"},
        {"a pregap shifts what follows", "/d/disc.cue",
         replaced(kTwoTracks, "  TRACK 02 AUDIO\n", "  TRACK 02 AUDIO\n    PREGAP 00:02:00\n"), 1000,
         "0-525 525-1150 / 1150"},
        {"a pregap goes before INDEX 00", "/d/disc.cue",
         replaced(kTwoTracks, "  TRACK 02 AUDIO\n    INDEX 01 00:05:00",
                  "  TRACK 02 AUDIO\n    PREGAP 00:01:00\n    INDEX 00 00:04:00\n    INDEX 01 00:05:00"),
         1000, "0-450 450-1075 / 1075"},
        {"a pregap on track 1", "/d/disc.cue",
         replaced(kTwoTracks, "  TRACK 01 AUDIO\n", "  TRACK 01 AUDIO\n    PREGAP 00:02:00\n"), 1000,
         "150-525 525-1150 / 1150"},
        {"a postgap on the last track", "/d/disc.cue",
         replaced(kTwoTracks, "00:05:00\n", "00:05:00\n    POSTGAP 00:00:10\n"), 1000,
         "0-375 375-1010 / 1010"},
        {"a postgap before the next track", "/d/disc.cue",
         replaced(kTwoTracks, "INDEX 01 00:00:00\n", "INDEX 01 00:00:00\n    POSTGAP 00:01:00\n"), 1000,
         "0-450 450-1075 / 1075"},
        {"data tracks", "/d/disc.cue",
         replaced(replaced(kTwoTracks, "TRACK 01 AUDIO", "TRACK 01 MODE1/2352"), "TRACK 02 AUDIO",
                  "TRACK 02 mode2/2352"),
         1000, "0-375d 375-1000d / 1000"},
        {"a sheet named in capitals names its data so", "/d/DISC.CUE",
         replaced(kTwoTracks, "disc.bin", "DISC.BIN"), 1000, "0-375 375-1000 / 1000"},
        {"blanks in the names", "/d/my disc.cue", replaced(kTwoTracks, "disc.bin", "my disc.bin"), 1000,
         "0-375 375-1000 / 1000"},
        {"the largest position", "/d/disc.cue", replaced(kTwoTracks, "00:05:00", "999:59:74"), 4500000,
         "0-4499999 4499999-4500000 / 4500000"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Every row must be accepted. A refusal is reported with its reason and the other rows
        // still run.
        try {
            const CueSheet sheet(row.text, row.sheetPath);
            const CueSheet::Layout layout = sheet.layout(row.dataSectors);
            EXPECT_EQ(describe(layout.toc), row.expected);
            // The stretches cover the disc without a hole, and hold the whole data file.
            std::uint32_t next = 0;
            std::uint64_t dataSectors = 0;
            for (const CueSheet::Extent& extent : layout.extents) {
                EXPECT_EQ(extent.discLba, next);
                next += extent.sectors;
                // Gap extents add disc sectors but no data, so only the other extents count. Their
                // total must equal the data file's length.
                dataSectors += extent.isSilence ? 0 : extent.sectors;
            }
            // The extents must end at the lead-out, so no sector up to it is left uncovered.
            EXPECT_EQ(next, layout.toc.leadOutLba);
            EXPECT_EQ(dataSectors, row.dataSectors);
        } catch (const IDeviceError& error) {
            ADD_FAILURE() << "refused: " << error.text();
        }
    }
}

TEST(CueSheetTest, RefusesWhatItCannotReadWithAReason)
{
    struct Row {
        const char* name;
        std::string text;
        // Each expected text is only part of the message, which must also name the image's path.
        const char* expected;
    };
    // Replaces all of track 2 with the given lines and leaves the FILE line and track 1 unchanged.
    auto withTrack2 = [](const std::string& lines) {
        return replaced(kTwoTracks, "  TRACK 02 AUDIO\n    INDEX 01 00:05:00\n", lines);
    };
    // The first row shows the whole form of a message: the line number from 1, the line itself in
    // parentheses, then the reason. In "INDEX 00 inside the track before", track 1 starts at
    // 00:01:00 (sector 75) while track 2's INDEX 00 is at sector 50. Strings holding a NUL are
    // built with an explicit length so the NUL survives. Control characters appear as "?".
    const Row rows[] = {
        {"60 seconds", withTrack2("  TRACK 02 AUDIO\n    INDEX 01 00:60:00\n"),
         "at line 5 (    INDEX 01 00:60:00): a position's seconds run from 00 to 59"},
        {"75 frames", withTrack2("  TRACK 02 AUDIO\n    INDEX 01 00:05:75\n"), "frames run from 00 to 74"},
        {"20-digit minutes", withTrack2("  TRACK 02 AUDIO\n    INDEX 01 00000000000000000005:00:00\n"),
         "a position is written mm:ss:ff"},
        {"1000 minutes", withTrack2("  TRACK 02 AUDIO\n    INDEX 01 1000:00:00\n"), "written mm:ss:ff"},
        {"a position without frames", withTrack2("  TRACK 02 AUDIO\n    INDEX 01 00:05\n"),
         "written mm:ss:ff"},
        {"a negative position", withTrack2("  TRACK 02 AUDIO\n    INDEX 01 -1:05:00\n"), "written mm:ss:ff"},
        {"INDEX 00 only", withTrack2("  TRACK 02 AUDIO\n    INDEX 00 00:05:00\n"),
         "gives track 2 no INDEX 01, where the track would start"},
        {"a track without indexes", kTwoTracks + "  TRACK 03 AUDIO\n", "gives track 3 no INDEX 01"},
        {"indexes from 02", withTrack2("  TRACK 02 AUDIO\n    INDEX 02 00:05:00\n"),
         "counted from 00 or 01 up, in order"},
        {"an index skipped", withTrack2("  TRACK 02 AUDIO\n    INDEX 01 00:05:00\n    INDEX 03 00:06:00\n"),
         "counted from 00 or 01 up, in order"},
        {"INDEX 00 inside the track before",
         replaced(kTwoTracks, "00:00:00\n  TRACK 02 AUDIO\n",
                  "00:01:00\n  TRACK 02 AUDIO\n    INDEX 00 00:00:50\n"),
         "at line 5 (    INDEX 00 00:00:50): an index lies before the index above it"},
        {"two tracks at one place", withTrack2("  TRACK 02 AUDIO\n    INDEX 01 00:00:00\n"),
         "track 2 starts at sector 0"},
        {"an index outside a track", "FILE \"disc.bin\" BINARY\nINDEX 01 00:00:00\n",
         "INDEX belongs to a track, and no TRACK comes before it"},
        {"a track before the data file", "TRACK 01 AUDIO\nINDEX 01 00:00:00\nFILE \"disc.bin\" BINARY\n",
         "a track comes before the FILE line that holds it"},
        {"a pregap after the index",
         withTrack2("  TRACK 02 AUDIO\n    INDEX 01 00:05:00\n    PREGAP 00:02:00\n"),
         "a track's PREGAP comes once, before its indexes"},
        {"a postgap before INDEX 01",
         withTrack2("  TRACK 02 AUDIO\n    POSTGAP 00:02:00\n    INDEX 01 00:05:00\n"),
         "a track's POSTGAP comes once, after its INDEX 01"},
        {"an index after the postgap",
         withTrack2("  TRACK 02 AUDIO\n    INDEX 01 00:05:00\n    POSTGAP 00:02:00\n    INDEX 02 00:06:00\n"),
         "an index comes after the track's POSTGAP"},
        {"a WAVE file", replaced(kTwoTracks, "BINARY", "WAVE"),
         "keeps its audio in a file of the type WAVE; only BINARY data files"},
        {"a file without a type", replaced(kTwoTracks, " BINARY", ""),
         "FILE takes a file name and a file type"},
        {"an unclosed name", replaced(kTwoTracks, "\"disc.bin\"", "\"disc.bin"),
         "a quoted name is not closed"},
        {"2048-byte sectors", replaced(kTwoTracks, "TRACK 02 AUDIO", "TRACK 02 MODE1/2048"),
         "has track 2 of the type MODE1/2048; only AUDIO, MODE1/2352 and MODE2/2352 tracks can be read"},
        {"a track without a type", replaced(kTwoTracks, "TRACK 02 AUDIO", "TRACK 02"),
         "TRACK takes a number and a track type"},
        {"an unknown command", kTwoTracks + "CUESHEET \"x.cue\"\n",
         "at line 6 (CUESHEET \"x.cue\"): no command of a CUE sheet"},
        {"a NUL inside a command", replaced(kTwoTracks, "TRACK 02", std::string("TR\0CK 02", 8)),
         "(  TR?CK 02 AUDIO): no command of a CUE sheet"},
        {"a CD-TEXT file", "CDTEXTFILE \"disc.cdt\"\n" + kTwoTracks, "names the CD-TEXT file disc.cdt"},
        {"a CD-TEXT file after the tracks", kTwoTracks + "CDTEXTFILE /dev/zero\n",
         "names the CD-TEXT file /dev/zero"},
        {"the data file by a path", replaced(kTwoTracks, "\"disc.bin\"", "\"./disc.bin\""),
         "names the data file ./disc.bin; it can be read only when that file lies next to the sheet and is "
         "named like it (disc.bin)"},
        {"the data file elsewhere", replaced(kTwoTracks, "\"disc.bin\"", "\"/dev/disc.bin\""),
         "named like it (disc.bin)"},
        {"a data file in capitals beside a lower-case sheet", replaced(kTwoTracks, "disc.bin", "DISC.BIN"),
         "named like it (disc.bin)"},
        // What the sheet says is quoted whole, its control characters made visible.
        {"a NUL in the data file's name", replaced(kTwoTracks, "disc.bin", std::string("disc.bin\0tail", 13)),
         "names the data file disc.bin?tail; it can be read only when that file lies next to the sheet and "
         "is named like it (disc.bin)"},
        {"escape codes, CR and BEL in the data file's name",
         replaced(kTwoTracks, "disc.bin", "\x1b[2J\x1b]0;x\adisc\r.bin"),
         "names the data file ?[2J?]0;x?disc?.bin; it can be read"},
        {"an escape code as the file type", replaced(kTwoTracks, "BINARY", "\x1b[8mBINARY"),
         "a file of the type ?[8mBINARY; only BINARY"},
        {"UTF-16 with its byte order mark", utf16("\xff\xfe", kTwoTracks, Order::littleEndian),
         "is written in UTF-16, a text the player does not read"},
        {"UTF-16 big-endian without one", utf16("", kTwoTracks, Order::bigEndian),
         "is written in UTF-16, a text the player does not read"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Parsing and layout run in one action, so a refusal from either one counts. If neither
        // throws, the text is "(no IDeviceError)" and the check fails.
        const std::string error = deviceErrorOf([&] { CueSheet(row.text, "/d/disc.cue").layout(1000); });
        EXPECT_TRUE(contains(error, "disc image /d/disc.cue") && contains(error, row.expected)) << error;
    }
}

TEST(CueSheetTest, TheDataFileDecidesWhereTheDiscEnds)
{
    struct Row {
        const char* name;
        std::uint64_t dataSectors;
        const char* expected;
    };
    // 375 data sectors end exactly where track 2 starts and leave it empty, which counts as
    // damage. 2^40 sectors fail only at layout, since the sheet itself is valid.
    const Row rows[] = {
        {"no data", 0, "is damaged: its data ends before track 1 starts"},
        {"data ending where track 2 starts", 375, "is damaged: its data ends before track 2 starts"},
        {"more than the device's times can hold", std::uint64_t{1} << 40, "is too long for a disc"},
    };
    // One parsed sheet serves every row, since layout takes the data length as an argument and is
    // const.
    const CueSheet sheet(kTwoTracks, "/d/disc.cue");
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Only layout runs inside the action, so each error here comes from the data length and
        // not from parsing.
        const std::string error = deviceErrorOf([&] { sheet.layout(row.dataSectors); });
        EXPECT_TRUE(contains(error, "disc image /d/disc.cue") && contains(error, row.expected)) << error;
    }
}

/*
 * Runs the kestrune-mkdisc command as a child process and checks its results. A good command line
 * must write a CUE image that DiscDrive::open can read back. Bad command lines must exit with
 * status 2 for a usage error or 1 for a failure, and must leave no image behind. Track lengths are
 * given in seconds, or in sectors with an "f" suffix.
 */
#include "DiscTestFiles.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

namespace {

// Runs kestrune-mkdisc with `arguments` and gives its exit status.
int mkdisc(const std::string& arguments)
{
    // The tool's path is single-quoted so that a path with blanks stays one word, and all output
    // is discarded so that only the status counts.
    const std::string command = std::string("'") + KESTRUNE_MKDISC + "' " + arguments + " >/dev/null 2>&1";
    const int status = std::system(command.c_str());
    // A child ended by a signal gives -1, which matches none of the expected statuses.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace

TEST(MkdiscCommandTest, WritesADiscTheDriveReads)
{
    TempDir dir;
    const std::string cue = dir.file("made.cue");
    ASSERT_EQ(mkdisc("--out '" + cue + "' 25 1000f 12.5"), 0);
    const IMMDiscToc toc = DiscDrive::open(cue)->readToc();
    ASSERT_EQ(toc.numberOfTracks(), 3u);
    // 25 seconds at 75 sectors a second puts track 2 at 1875; the next 1000 sectors put track 3 at
    // 2875; 12.5 seconds is 937.5 sectors, counted as 938 up to the lead-out.
    EXPECT_EQ(toc.tracks[1].startLba, 1875u);
    EXPECT_EQ(toc.tracks[2].startLba, 2875u);
    EXPECT_EQ(toc.leadOutLba, 2875u + 938);
}

TEST(MkdiscCommandTest, BadCommandLinesFail)
{
    TempDir dir;
    const std::string out = "--out '" + dir.file("x.cue") + "'";
    struct Row {
        const char* name;
        std::string arguments;
        int status;
    };
    const Row rows[] = {
        {"no --out", "25", 2},
        {"--out without a path", "25 --out", 2},
        {"no lengths", out, 2},
        {"a length of nothing", out + " 0", 2},
        {"a length that is no number", out + " 3 five", 2},
        {"a track too long for a disc", out + " 450001f", 1},
        {"a directory that does not exist", "--out '" + dir.file("no/x.cue") + "' 5", 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(mkdisc(row.arguments), row.status);
    }
    // No failing run leaves x.cue behind, not even those that were given --out.
    EXPECT_FALSE(std::filesystem::exists(dir.file("x.cue")));
}

// kestrune-mkdisc: writes a test disc as a CUE sheet and a BIN file.
#include "CueBinWriter.h"
#include "IException.h"
#include "IMMDiscToc.h"
#include "TestDisc.h"
#include "TrackLength.h"

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace {

// Status for a bad command line, kept apart from the status 1 for a failure while writing.
constexpr int kUsageError = 2;

void printUsage(std::FILE* to)
{
    std::fputs("Usage: kestrune-mkdisc --out DIR/NAME.cue LENGTH...\n"
               "Writes a test disc of one track per LENGTH as a CUE sheet and a BIN file\n"
               "next to it (NAME.bin). A LENGTH is seconds (25, 12.5) or sectors with the\n"
               "suffix f (1000f, 75 to a second). Each track is a tone of its own pitch whose\n"
               "samples carry an inaudible mark of the track and the sector.\n",
               to);
}

int usageError(const std::string& message)
{
    std::fprintf(stderr, "kestrune-mkdisc: %s\n", message.c_str());
    printUsage(stderr);
    return kUsageError;
}

} // namespace

int main(int argc, char** argv)
{
    std::string cuePath;
    std::vector<std::uint32_t> lengths;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        // Arguments are taken left to right, so help ends the run with status 0 unless an earlier
        // argument was already refused.
        if (arg == "-h" || arg == "--help") {
            printUsage(stdout);
            return 0;
        }
        if (arg == "--out") {
            if (i + 1 == argc)
                return usageError("--out needs the path of the CUE sheet");
            // A later --out replaces an earlier one.
            cuePath = argv[++i];
            continue;
        }
        // Anything that is not a known option, including an unknown flag such as --foo, is read as
        // a length and refused if it does not parse.
        const auto length = parseTrackLength(arg);
        if (!length)
            return usageError("not a track length: \"" + std::string(arg) + "\"");
        lengths.push_back(*length);
    }
    if (cuePath.empty())
        return usageError("no --out given");
    if (lengths.empty())
        return usageError("no track lengths given");

    try {
        // The constructor throws for what the parser lets through, such as 100 tracks or a track
        // longer than kMaxTrackSectors.
        const TestDisc disc(lengths);
        const std::string binPath = writeCueBin(disc, cuePath);
        // Whole seconds, truncated: a lead-out at LBA 225 prints as 0:03.
        const std::uint32_t seconds = disc.toc().leadOutLba / TestDisc::kSectorsPerSecond;
        std::printf("Wrote %s and %s: %u tracks, %u:%02u, disc id %s\n", cuePath.c_str(), binPath.c_str(),
                    disc.toc().numberOfTracks(), seconds / 60, seconds % 60,
                    freedbDiscId(disc.toc()).c_str());
    } catch (const IException& e) {
        // Errors of type IException end with status 1; any other exception propagates out of main.
        std::fprintf(stderr, "kestrune-mkdisc: %s\n", e.text().c_str());
        return 1;
    }
    return 0;
}

/*
 * Writes a TestDisc as a raw BIN image and a CUE sheet that names it and lists each audio track's
 * start. The sectors are synthesised one at a time and streamed to the BIN first; the sheet is
 * built in memory and written afterwards. Small stdio wrappers turn every failed open, write or
 * close into an IAccessError that names the path and the system error.
 */
#include "CueBinWriter.h"

#include "IException.h"
#include "TestDisc.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <vector>

namespace {

struct FileCloser {
    // Used on unwinding, when a write has already failed, so the close result is not checked
    // there.
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

[[noreturn]] void failWriting(const std::string& path, int error)
{
    // Callers pass errno straight after the failing call, before anything else can change it.
    throw IAccessError("Cannot write " + path + ": " + std::strerror(error));
}

File create(const std::string& path)
{
    File file(std::fopen(path.c_str(), "wb"));
    if (!file)
        failWriting(path, errno);
    return file;
}

void write(std::FILE* file, const void* data, std::size_t size, const std::string& path)
{
    if (std::fwrite(data, 1, size, file) != size)
        failWriting(path, errno);
}

// Closes explicitly, because only the result of fclose tells that buffered data reached the file.
void finish(File file, const std::string& path)
{
    // release hands the pointer over, so the deleter does not close the same file again.
    if (std::fclose(file.release()) != 0)
        failWriting(path, errno);
}

std::string minutesSecondsFrames(std::uint32_t lba)
{
    // A sector address is split as minutes * perMinute + seconds * kSectorsPerSecond + frames.
    const std::uint32_t perMinute = 60 * TestDisc::kSectorsPerSecond;
    char text[16];
    std::snprintf(text, sizeof text, "%02u:%02u:%02u", lba / perMinute,
                  lba % perMinute / TestDisc::kSectorsPerSecond, lba % TestDisc::kSectorsPerSecond);
    return text;
}

} // namespace

std::string writeCueBin(const TestDisc& disc, const std::string& cuePath)
{
    // Named the way the player looks for a sheet's data: "x.BIN" for "x.CUE", else "x.bin".
    const bool capitals = std::filesystem::path(cuePath).extension() == ".CUE";
    const std::filesystem::path binPath =
        std::filesystem::path(cuePath).replace_extension(capitals ? ".BIN" : ".bin");
    const std::string binName = binPath.filename().string();
    // A sheet already named "x.bin" would map to itself.
    if (binPath == std::filesystem::path(cuePath))
        throw IInvalidParameter("The CUE sheet " + cuePath + " would overwrite its own BIN file");
    // The name is written between double quotes in the FILE line, so a quote inside it would end
    // the name early.
    if (binName.find('"') != std::string::npos)
        throw IInvalidParameter("A CUE sheet cannot name the file " + binName);

    // 1. The sectors, one at a time, so a long disc needs no more memory than a short one.
    {
        File bin = create(binPath.string());
        std::vector<std::byte> sector(IMMDiscToc::kBytesPerSector);
        // Sectors run from 0 up to the lead-out, not including it, each kBytesPerSector bytes.
        for (std::uint32_t lba = 0; lba < disc.toc().leadOutLba; ++lba) {
            disc.synthesizeSector(lba, sector.data());
            write(bin.get(), sector.data(), sector.size(), binPath.string());
        }
        // The BIN is closed and checked before the sheet exists, so a failed image leaves no CUE
        // pointing at it.
        finish(std::move(bin), binPath.string());
    }

    // 2. The sheet that describes them.
    std::string sheet = "FILE \"" + binName + "\" BINARY\n";
    for (const IMMDiscTrack& track : disc.toc().tracks) {
        char trackLine[32];
        std::snprintf(trackLine, sizeof trackLine, "  TRACK %02u AUDIO\n", track.number);
        sheet += trackLine;
        // Only INDEX 01 is written, at the track's start sector in minutes, seconds and frames.
        sheet += "    INDEX 01 " + minutesSecondsFrames(track.startLba) + "\n";
    }
    File cue = create(cuePath);
    write(cue.get(), sheet.data(), sheet.size(), cuePath);
    finish(std::move(cue), cuePath);
    // The caller gets the BIN path that was derived from the sheet's name.
    return binPath.string();
}

#pragma once

#include "DiscDrive.h"
#include "IException.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

// A directory for one fuzzer process, holding disc.bin: four seconds of
// silence that the sheets under test can name. It is removed at exit.
inline const std::filesystem::path& fuzzDirectory()
{
    static const std::filesystem::path dir = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "kestrune-fuzz-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr)
            std::abort();
        std::ofstream(std::filesystem::path(pattern) / "disc.bin", std::ios::binary)
            << std::string(300 * IMMDiscToc::kBytesPerSector, '\0');
        return std::filesystem::path(pattern);
    }();
    // A copy that outlives `dir`, which is destroyed before the exit handler runs.
    static const std::string* removeAtExit = [] {
        auto* path = new std::string(dir.string());
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(*removeAtExit, ignored);
        });
        return path;
    }();
    return dir;
}

inline void writeFile(const std::filesystem::path& path, std::string_view bytes)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// What the player does with a disc: its table of contents, then the first and
// last sectors of every track. Only IException may come out of the drive.
inline void playThrough(DiscDrive& drive)
{
    try {
        if (!drive.isDiscPresent())
            return;
        const IMMDiscToc toc = drive.readToc();
        std::vector<std::byte> sector(IMMDiscToc::kBytesPerSector);
        for (const IMMDiscTrack& track : toc.tracks) {
            drive.readAudio(track.startLba, 1, sector.data());
            drive.readAudio(track.endLba - 1, 1, sector.data());
        }
        drive.readAudio(toc.leadOutLba, 1, sector.data());
    } catch (const IException&) {
    }
}

#pragma once

#include "CueBinWriter.h"
#include "DiscDrive.h"
#include "IException.h"
#include "TestDisc.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

// A fresh directory under the system's temporary folder, removed with all it
// holds when the test ends.
class TempDir {
public:
    TempDir()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "kestrune-disc-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr)
            throw std::runtime_error("Cannot make a temporary directory from " + pattern);
        dir = pattern;
    }
    ~TempDir()
    {
        std::error_code ignored; // leftovers in the temporary folder hurt no later test
        std::filesystem::remove_all(dir, ignored);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return dir; }
    std::string file(const std::string& name) const { return (dir / name).string(); }

private:
    std::filesystem::path dir;
};

// The clock by which a drive made of files tells how long its image has
// stayed unchanged, moved only by the test.
class LookClock {
public:
    std::function<std::int64_t()> clock()
    {
        return [this] { return nowMs; };
    }
    // Whether `drive` holds a disc at a look `afterMs` after the last one (the
    // player looks every second).
    bool look(DiscDrive& drive, std::int64_t afterMs = 1000)
    {
        nowMs += afterMs;
        return drive.isDiscPresent();
    }

    std::int64_t nowMs = 0;
};

// Reads into a buffer filled with a pattern first, so silence must come from the drive.
inline std::vector<std::byte> readSectors(DiscDrive& drive, std::uint32_t lba, std::uint32_t count)
{
    std::vector<std::byte> sectors(std::size_t{count} * IMMDiscToc::kBytesPerSector, std::byte{0xa5});
    drive.readAudio(lba, count, sectors.data());
    return sectors;
}

inline const std::byte* sectorAt(const std::vector<std::byte>& sectors, std::uint32_t index)
{
    return sectors.data() + std::size_t{index} * IMMDiscToc::kBytesPerSector;
}

// The 16-bit little-endian samples of raw CD-DA bytes, as a capture holds them.
inline std::vector<std::int16_t> samplesOf(const std::byte* bytes, std::size_t sectors)
{
    std::vector<std::int16_t> samples(sectors * IMMDiscToc::kBytesPerSector / 2);
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<std::int16_t>(static_cast<std::uint16_t>(bytes[2 * i]) |
                                               static_cast<std::uint16_t>(bytes[2 * i + 1]) << 8);
    return samples;
}

inline bool isSilent(const std::byte* sector)
{
    return std::all_of(sector, sector + IMMDiscToc::kBytesPerSector,
                       [](std::byte b) { return b == std::byte{0}; });
}

// Moves a file's modification time a minute on, the way writing it again would,
// without depending on how fine the file system's clock is.
inline void touchLater(const std::string& path)
{
    std::filesystem::last_write_time(path, std::filesystem::last_write_time(path) + std::chrono::minutes(1));
}

// The text of the IDeviceError that `action` raises, or a note that it raised none.
template <typename Action> std::string deviceErrorOf(Action action)
{
    try {
        action();
    } catch (const IDeviceError& error) {
        return error.text();
    }
    return "(no IDeviceError)";
}

inline bool contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

// What this process writes to its standard error while the capture lives.
class StandardErrorCapture {
public:
    StandardErrorCapture()
    {
        std::fflush(stderr);
        saved = ::dup(STDERR_FILENO);
        ::dup2(::fileno(file), STDERR_FILENO);
    }
    ~StandardErrorCapture()
    {
        std::fflush(stderr);
        ::dup2(saved, STDERR_FILENO);
        ::close(saved);
        std::fclose(file);
    }
    StandardErrorCapture(const StandardErrorCapture&) = delete;
    StandardErrorCapture& operator=(const StandardErrorCapture&) = delete;

    std::string text() const
    {
        std::fflush(stderr);
        std::string written;
        char buffer[4096];
        std::rewind(file);
        for (std::size_t count; (count = std::fread(buffer, 1, sizeof buffer, file)) > 0;)
            written.append(buffer, count);
        return written;
    }

    // The lines written that hold `part`.
    std::size_t linesWith(const std::string& part) const
    {
        std::size_t lines = 0;
        const std::string written = text();
        for (std::size_t start = 0; start < written.size();) {
            std::size_t end = written.find('\n', start);
            end = end == std::string::npos ? written.size() : end;
            if (written.substr(start, end - start).find(part) != std::string::npos)
                ++lines;
            start = end + 1;
        }
        return lines;
    }

private:
    std::FILE* file = std::tmpfile();
    int saved = -1;
};

// How many file descriptors this process holds open.
inline std::size_t openDescriptorCount()
{
    std::size_t count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd"))
        ++count;
    return count;
}

// Runs `action`, which must not wait on any of the FIFOs at `fifos`, and tells
// whether it did. Should it still run after a bound far beyond any honest
// run, it is waiting in an open or a read of one: a writer then comes and
// goes on each FIFO until it is done, which ends such a wait (the open finds
// its writer, the read its end of file), so that the test fails instead of
// hanging.
template <typename Action> bool waitsOnFifos(const std::vector<std::string>& fifos, Action action)
{
    std::mutex mutex;
    std::condition_variable finished;
    bool done = false;
    bool waited = false;
    std::thread watchdog([&] {
        std::unique_lock lock(mutex);
        if (finished.wait_for(lock, std::chrono::seconds(20), [&] { return done; }))
            return;
        waited = true;
        while (!done) {
            for (const std::string& fifo : fifos) {
                const int writer = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
                if (writer >= 0)
                    ::close(writer);
            }
            finished.wait_for(lock, std::chrono::milliseconds(50), [&] { return done; });
        }
    });
    auto finish = [&] {
        {
            std::lock_guard lock(mutex);
            done = true;
        }
        finished.notify_all();
        watchdog.join();
    };
    try {
        action();
    } catch (...) {
        finish();
        throw;
    }
    finish();
    return waited;
}

#include "ImageDisc.h"

#include "IException.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>

namespace {

std::string errorText(int error)
{
    return std::strerror(error);
}

std::string lowerExtension(const std::string& path)
{
    std::string extension = std::filesystem::path(path).extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension;
}

// Opens a file that must be a regular one. Without O_NONBLOCK, opening a
// FIFO waits for a writer, for ever if none comes; with it nothing waits, and
// the file's status tells what was opened. -1 with errno set when it fails.
int openWithoutWaiting(const std::string& path, struct stat& status)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd >= 0 && ::fstat(fd, &status) != 0) {
        const int error = errno;
        ::close(fd);
        errno = error;
        return -1;
    }
    return fd;
}

// Up to `limit` bytes from the start of a regular file; false with errno set
// when reading fails.
bool readUpTo(int fd, std::size_t limit, std::string& text)
{
    text.assign(limit, '\0');
    std::size_t done = 0;
    while (done < limit) {
        const ssize_t got = ::pread(fd, text.data() + done, limit - done, static_cast<off_t>(done));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return false;
        if (got == 0)
            break;
        done += static_cast<std::size_t>(got);
    }
    text.resize(done);
    return true;
}

// Fills `size` bytes from `offset`; false when the file ends before them
// (errno 0) or reading fails (errno set).
bool readAt(int fd, std::byte* out, std::size_t size, std::uint64_t offset)
{
    std::size_t done = 0;
    while (done < size) {
        const ssize_t got = ::pread(fd, out + done, size - done, static_cast<off_t>(offset + done));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0) {
            if (got == 0)
                errno = 0;
            return false;
        }
        done += static_cast<std::size_t>(got);
    }
    return true;
}

// The sheet at `path`, opened once and read once: only these bytes are looked at.
CueSheet readSheet(const std::string& path, const ImageDisc::SheetReadHook& afterSheetRead)
{
    const std::string image = "The disc image " + path;
    if (lowerExtension(path) != ".cue")
        throw IDeviceError("Cannot open the disc image " + path + ": only CUE sheets (.cue) can be played");
    std::string text;
    {
        struct stat status {};
        const FileDescriptor sheet(openWithoutWaiting(path, status));
        if (!sheet.isOpen())
            throw IDeviceError("Cannot open the disc image " + path + ": " + errorText(errno));
        if (!S_ISREG(status.st_mode))
            throw IDeviceError(image + " is not a regular file, so it cannot be a CUE sheet");
        if (static_cast<std::uintmax_t>(status.st_size) > CueSheet::kMaxBytes)
            throw IDeviceError(image + " is too large to be a CUE sheet: it holds " +
                               std::to_string(status.st_size) + " bytes, and a sheet may hold at most " +
                               std::to_string(CueSheet::kMaxBytes));
        // One byte more than a sheet may hold, to notice one that grew since.
        if (!readUpTo(sheet.get(), CueSheet::kMaxBytes + 1, text))
            throw IDeviceError("Cannot read the disc image " + path + ": " + errorText(errno));
    }
    if (afterSheetRead)
        afterSheetRead();
    return CueSheet(text, path);
}

} // namespace

ImageDisc::ImageDisc(const std::string& path, const SheetReadHook& afterSheetRead) : sheetPath(path)
{
    const std::string image = "The disc image " + path;

    // 1. The sheet.
    const CueSheet sheet = [&] {
        try {
            return readSheet(path, afterSheetRead);
        } catch (const IDeviceError& error) {
            throw SheetRefusedError(error);
        }
    }();

    // 2. Its data file, which the sheet has named as the file next to it.
    const std::string dataName = CueSheet::dataFileNameFor(path);
    dataPath = CueSheet::dataFilePathFor(path);
    struct stat status {};
    data = FileDescriptor(openWithoutWaiting(dataPath, status));
    if (!data.isOpen()) {
        if (errno == ENOENT)
            throw IDeviceError(image + " names the file " + dataName + ", which cannot be found");
        throw IDeviceError("Cannot open the data file " + dataPath + " of the disc image " + path + ": " +
                           errorText(errno));
    }
    if (!S_ISREG(status.st_mode))
        throw IDeviceError(image + " names the file " + dataName + ", which is not a regular file");
    // Reads of a regular file never wait anyway; the flag is cleared so that
    // they are plain reads whatever the file system makes of it.
    const int flags = ::fcntl(data.get(), F_GETFL);
    if (flags < 0 || ::fcntl(data.get(), F_SETFL, flags & ~O_NONBLOCK) != 0)
        throw IDeviceError("Cannot read the data file " + dataPath + " of the disc image " + path + ": " +
                           errorText(errno));

    CueSheet::Layout layout =
        sheet.layout(static_cast<std::uint64_t>(status.st_size) / IMMDiscToc::kBytesPerSector);
    discToc = std::move(layout.toc);
    extents = std::move(layout.extents);
}

void ImageDisc::readAudio(std::uint32_t lba, std::uint32_t count, std::byte* out) const
{
    std::memset(out, 0, std::size_t{count} * IMMDiscToc::kBytesPerSector);
    const std::uint64_t end = std::uint64_t{lba} + count;
    for (const CueSheet::Extent& extent : extents) {
        const std::uint64_t from = std::max<std::uint64_t>(lba, extent.discLba);
        const std::uint64_t to = std::min<std::uint64_t>(end, std::uint64_t{extent.discLba} + extent.sectors);
        if (extent.isSilence || from >= to)
            continue;
        if (!readAt(data.get(), out + (from - lba) * IMMDiscToc::kBytesPerSector,
                    static_cast<std::size_t>(to - from) * IMMDiscToc::kBytesPerSector,
                    (extent.fileSector + (from - extent.discLba)) * IMMDiscToc::kBytesPerSector)) {
            const std::string reason = errno != 0 ? errorText(errno) : "it has been cut short";
            throw IDeviceError("Cannot read sector " + std::to_string(from) + " of the disc image " +
                               sheetPath + " from its data file " + dataPath + ": " + reason);
        }
    }
}

#pragma once

#include "CueSheet.h"
#include "FileDescriptor.h"
#include "IException.h"
#include "IMMDiscToc.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// An image refused for its sheet alone, whatever its data file holds.
class SheetRefusedError : public IDeviceError {
public:
    explicit SheetRefusedError(const IDeviceError& error) : IDeviceError(error) {}
};

// A disc image: a CUE sheet and the one data file it names, read by this
// program alone. The sheet is opened once and read once, and its table of
// contents is built from those very bytes; the data file is kept open and its
// sectors are read by offset. Neither open waits: a sheet or data file that
// is no regular file (a FIFO, a device, a directory) is refused. It has no
// lock of its own: the drive that owns it serializes every call.
class ImageDisc {
public:
    // Runs once the sheet's bytes are in memory, before they are parsed.
    using SheetReadHook = std::function<void()>;

    // IDeviceError naming `path` and what is wrong; SheetRefusedError when
    // that is in the sheet itself. Images other than CUE sheets (.cue) are
    // refused unread.
    explicit ImageDisc(const std::string& path, const SheetReadHook& afterSheetRead = {});

    const IMMDiscToc& toc() const { return discToc; }

    // Reads `count` sectors from `lba` into `out`; gaps come back as silence.
    // IDeviceError when a sector cannot be read: the data file fails, or it
    // has been cut short since the disc was built from it.
    void readAudio(std::uint32_t lba, std::uint32_t count, std::byte* out) const;

private:
    std::string sheetPath;
    std::string dataPath;
    FileDescriptor data;
    IMMDiscToc discToc;
    std::vector<CueSheet::Extent> extents;
};

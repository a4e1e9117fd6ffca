#pragma once

#include "IMMDiscToc.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

// The disc in a CD drive's device node, opened through libcdio (disc images
// are read by ImageDisc, without it). Its table of contents is read and
// checked once, when it is opened. It has no lock of its own: the drive that
// owns it serializes every call.
class CdioDisc {
public:
    // IDeviceError naming `path` and what failed, with libcdio's own words
    // where it gave any.
    explicit CdioDisc(const std::string& path);
    ~CdioDisc();
    CdioDisc(const CdioDisc&) = delete;
    CdioDisc& operator=(const CdioDisc&) = delete;

    // The system's default CD drive, or an empty text when there is none.
    static std::string defaultDevicePath();

    const IMMDiscToc& toc() const { return discToc; }

    // Reads `count` sectors from `lba` into `out`. A failing read of several
    // sectors is tried again one sector at a time; sectors that still cannot
    // be read come back as silence.
    void readAudio(std::uint32_t lba, std::uint32_t count, std::byte* out) const;

private:
    struct Handle;

    // False when the read failed; `out` then holds silence.
    [[nodiscard]] bool readSectors(std::uint32_t lba, std::uint32_t count, std::byte* out) const;

    std::unique_ptr<Handle> handle;
    IMMDiscToc discToc;
};

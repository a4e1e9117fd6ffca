#pragma once

#include "IMMDiscToc.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

// One disc opened through libcdio: the disc in a drive's device node, or a
// disc image file. Its table of contents is read and checked once, when it
// is opened. It has no lock of its own: the drive that owns it serializes
// every call.
class CdioDisc {
public:
    enum class Source { deviceNode, cueSheet, otherImage };

    // IDeviceError naming `path` and what failed, with libcdio's own words
    // where it gave any. Images other than CUE sheets are refused unread.
    CdioDisc(const std::string& path, Source source);
    ~CdioDisc();
    CdioDisc(const CdioDisc&) = delete;
    CdioDisc& operator=(const CdioDisc&) = delete;

    // A .cue file is a CUE sheet; anything else is an image of another kind.
    static Source sourceOfImage(const std::string& path);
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

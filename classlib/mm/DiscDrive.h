#pragma once

#include "IException.h"
#include "IMMDiscToc.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

// A disc the drive cannot read and has already told the user about, with one
// line on standard error, so that its callers need not tell it again.
class DiscRefusedError : public IDeviceError {
public:
    using IDeviceError::IDeviceError;
};

// The drive under the CD-audio device: a CD drive's device node, a disc image,
// or a directory that acts as the drive's tray. Every operation may be called
// from any thread; implementations serialize access themselves. Failures are
// IDeviceError exceptions whose text names the drive and what failed.
class DiscDrive {
public:
    DiscDrive() = default;
    DiscDrive(const DiscDrive&) = delete;
    DiscDrive& operator=(const DiscDrive&) = delete;
    virtual ~DiscDrive() = default;

    // Opens the drive that `name` names: a device node (/dev/sr0), a disc image
    // (a .cue sheet; images of other kinds are refused), or a tray directory.
    // An empty name names the system's default CD drive.
    static std::unique_ptr<DiscDrive> open(const std::string& name);

    // What the user would recognise: the node, image or directory.
    virtual std::string description() const = 0;

    // Cheap enough to be asked every second. A drive made of files finds a
    // new image only once it has stayed unchanged from one look to the next.
    virtual bool isDiscPresent() = 0;

    // The table of contents of the disc in the drive; IDeviceError without a disc.
    virtual IMMDiscToc readToc() = 0;

    // Reads `count` raw CD-DA sectors (2352 bytes each: 588 stereo frames of
    // 16-bit little-endian samples) from `lba` into `out`. A CD drive answers
    // sectors it cannot read with silence, as a scratch sounds; a disc image
    // whose data file fails or has been cut short raises IDeviceError, and so
    // does a missing disc.
    virtual void readAudio(std::uint32_t lba, std::uint32_t count, std::byte* out) = 0;

    // Opens the tray. A tray directory stays empty until its content changes.
    virtual void eject() = 0;
    virtual void setDoorLocked(bool locked) = 0;
    virtual bool isDoorLocked() const = 0;
};

// A CD drive behind a device node. The drive keeps one file descriptor of its
// own (opened without waiting for a disc) for the cheap requests: drive status,
// media change, door lock and eject. The disc itself is read through a libcdio
// handle that is opened when a disc is first needed and dropped when the disc
// leaves. The handle is also dropped before the door is unlocked or the tray
// opened, because the kernel grants those only to the drive's sole opener; the
// next read opens it again.
// Threads: every public operation takes `mutex` for its whole run.
#include "DeviceNodeDrive.h"

#include "CdioDisc.h"
#include "DiscDrive.h"
#include "FileDescriptor.h"
#include "IException.h"

#include <fcntl.h>
#include <linux/cdrom.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <mutex>

namespace {

std::string errorText(int error)
{
    return std::strerror(error);
}

class DeviceNodeDrive final : public DiscDrive {
public:
    explicit DeviceNodeDrive(std::string path)
        : path(std::move(path)), control(::open(this->path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC))
    {
        if (control.get() < 0)
            throw IDeviceError("Cannot open the CD drive " + this->path + ": " + errorText(errno));
        if (::ioctl(control.get(), CDROM_DRIVE_STATUS, CDSL_CURRENT) < 0) {
            const int error = errno;
            if (error == ENOTTY || error == EINVAL || error == ENOSYS)
                throw IDeviceError(this->path + " is not a CD drive");
            throw IDeviceError("Cannot ask the CD drive " + this->path +
                               " for its status: " + errorText(error));
        }
        // Only clears the change flag, so that the first look does not take the
        // disc already in the drive for a new one; drives that cannot tell fail
        // here and are watched by their status alone.
        (void)::ioctl(control.get(), CDROM_MEDIA_CHANGED, CDSL_CURRENT);
    }

    std::string description() const override { return path; }

    bool isDiscPresent() override
    {
        std::lock_guard lock(mutex);
        if (!hasDisc()) {
            opened.reset();
            return false;
        }
        // A disc swapped between two looks: answer "no disc" once, then the new one.
        if (::ioctl(control.get(), CDROM_MEDIA_CHANGED, CDSL_CURRENT) > 0 && opened) {
            opened.reset();
            return false;
        }
        return true;
    }

    IMMDiscToc readToc() override
    {
        std::lock_guard lock(mutex);
        return disc().toc();
    }

    void readAudio(std::uint32_t lba, std::uint32_t count, std::byte* out) override
    {
        std::lock_guard lock(mutex);
        disc().readAudio(lba, count, out);
    }

    void eject() override
    {
        std::lock_guard lock(mutex);
        opened.reset();
        if (doorLocked)
            lockDoor(false);
        if (::ioctl(control.get(), CDROMEJECT) < 0)
            throw IDeviceError("Cannot eject the disc in " + path + ": " + errorText(errno));
    }

    void setDoorLocked(bool locked) override
    {
        std::lock_guard lock(mutex);
        if (locked == doorLocked)
            return;
        if (!locked)
            opened.reset();
        lockDoor(locked);
    }

    bool isDoorLocked() const override
    {
        std::lock_guard lock(mutex);
        return doorLocked;
    }

private:
    bool hasDisc()
    {
        const int status = ::ioctl(control.get(), CDROM_DRIVE_STATUS, CDSL_CURRENT);
        if (status < 0)
            throw IDeviceError("Cannot ask the CD drive " + path + " for its status: " + errorText(errno));
        if (status == CDS_DISC_OK)
            return true;
        if (status != CDS_NO_INFO)
            return false;
        // The driver cannot tell: a disc is there when its table of contents can be read.
        cdrom_tochdr header{};
        return opened || ::ioctl(control.get(), CDROMREADTOCHDR, &header) == 0;
    }

    CdioDisc& disc()
    {
        if (!opened) {
            if (!hasDisc())
                throw IDeviceError("There is no disc in " + path);
            opened = std::make_unique<CdioDisc>(path);
        }
        return *opened;
    }

    void lockDoor(bool locked)
    {
        if (::ioctl(control.get(), CDROM_LOCKDOOR, locked ? 1 : 0) < 0)
            throw IDeviceError("Cannot " + std::string(locked ? "lock" : "unlock") + " the door of " + path +
                               ": " + errorText(errno));
        doorLocked = locked;
    }

    const std::string path;
    FileDescriptor control;
    mutable std::mutex mutex;
    std::unique_ptr<CdioDisc> opened; // the disc in the drive, once read
    bool doorLocked = false;
};

} // namespace

std::unique_ptr<DiscDrive> openDeviceNodeDrive(const std::string& path)
{
    return std::make_unique<DeviceNodeDrive>(path);
}

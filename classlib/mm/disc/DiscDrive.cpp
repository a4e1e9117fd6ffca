/*
 * Turns a name into a drive. An empty name opens the default CD device, and fails when there is
 * none. Any other name is stat'ed, with links followed, and its file type picks a tray directory,
 * a device node or a disc image file; anything else throws IDeviceError.
 */
#include "DiscDrive.h"

#include "CdioDisc.h"
#include "DeviceNodeDrive.h"
#include "FileDrive.h"
#include "IException.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

std::unique_ptr<DiscDrive> DiscDrive::open(const std::string& name)
{
    if (name.empty()) {
        const std::string device = CdioDisc::defaultDevicePath();
        if (device.empty())
            throw IDeviceError("No CD drive found");
        return openDeviceNodeDrive(device);
    }
    struct stat status {};
    if (::stat(name.c_str(), &status) != 0)
        throw IDeviceError("Cannot find the CD drive, disc image or tray directory " + name + ": " +
                           std::strerror(errno));
    if (S_ISDIR(status.st_mode))
        return openTrayDirectoryDrive(name);
    // Block and character nodes alike are tried; the device node drive itself throws when the node
    // is not a CD drive.
    if (S_ISBLK(status.st_mode) || S_ISCHR(status.st_mode))
        return openDeviceNodeDrive(name);
    if (S_ISREG(status.st_mode))
        return openImageFileDrive(name);
    throw IDeviceError(name + " is neither a CD drive, a disc image nor a tray directory");
}

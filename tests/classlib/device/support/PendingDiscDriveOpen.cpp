// Stands in for the disc reader's DiscDrive::open until it is part of the build.
#include "DiscDrive.h"
#include "IException.h"

std::unique_ptr<DiscDrive> DiscDrive::open(const std::string& spec)
{
    throw IDeviceError("No disc reader in this build to open " + spec);
}

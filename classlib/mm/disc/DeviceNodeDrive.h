#pragma once

#include <memory>
#include <string>

class DiscDrive;

// The CD drive behind a device node such as /dev/sr0. IDeviceError naming the
// node when it cannot be opened or is not a CD drive.
std::unique_ptr<DiscDrive> openDeviceNodeDrive(const std::string& path);

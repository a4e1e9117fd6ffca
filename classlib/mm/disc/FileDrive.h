#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class DiscDrive;

// Milliseconds on a clock that never goes back, by which a drive made of
// files tells how long its image has stayed unchanged. Empty: the system's
// monotonic clock; tests put in one of their own.
using DriveClock = std::function<std::int64_t()>;

// Drives made of files. An image drive opens its image at once, so a damaged
// image is reported here; a tray drive opens the image it finds when asked for
// the disc. IDeviceError naming the path when that fails.
std::unique_ptr<DiscDrive> openImageFileDrive(const std::string& path, DriveClock clock = {});
std::unique_ptr<DiscDrive> openTrayDirectoryDrive(const std::string& path, DriveClock clock = {});

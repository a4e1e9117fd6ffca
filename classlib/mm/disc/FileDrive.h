#pragma once

#include <memory>
#include <string>

class DiscDrive;

// Drives made of files. An image drive opens its image at once, so a damaged
// image is reported here; a tray drive opens the image it finds when asked for
// the disc. IDeviceError naming the path when that fails.
std::unique_ptr<DiscDrive> openImageFileDrive(const std::string& path);
std::unique_ptr<DiscDrive> openTrayDirectoryDrive(const std::string& path);

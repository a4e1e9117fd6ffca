#pragma once

#include <string>

// What a drive made of files finds at one look: the image that is its disc,
// and two keys that change whenever what they cover changes.
struct DriveContent {
    std::string imagePath;  // empty when there is no image
    std::string discKey;    // covers the image and the files that belong to it
    std::string contentKey; // covers everything the drive looked at
};

// A disc image file: the image itself when the file exists. Both keys follow
// the file's identity, size and modification time; a .cue file's keys do not
// follow the data file it names.
DriveContent imageFileContent(const std::string& path);

// A directory that acts as a tray: the disc is the first *.cue file in byte
// order of the names, else the first *.toc or *.nrg file (images of other
// kinds, which are refused with an error that says so; a .bin is reached
// through its sheet). The disc key follows the image and the files named like
// it with another extension (its data), the content key the names, sizes and
// modification times of everything in the directory. IDeviceError when the
// directory cannot be read.
DriveContent trayDirectoryContent(const std::string& path);

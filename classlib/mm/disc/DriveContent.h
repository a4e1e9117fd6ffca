#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// What a drive made of files finds at one look: the image that is its disc,
// and keys that change whenever what they cover changes.
struct DriveContent {
    std::string imagePath;  // empty when there is no image
    std::string imageKey;   // covers the image file alone
    std::string discKey;    // covers the image and the files that belong to it
    std::string contentKey; // covers everything the drive looked at
};

// A disc image file: the image itself when the file exists. The keys follow
// the identity, size and modification time of the file and, for a .cue
// sheet, of the data file it may name (whether it is there or not).
DriveContent imageFileContent(const std::string& path);

// How a tray look reaches the files: the system's calls, unless a test puts
// in its own to count them or to set the clock.
class TrayFiles {
public:
    virtual ~TrayFiles() = default;
    // ::stat, links followed; false (errno set) when it fails.
    virtual bool status(const std::string& path, struct stat& out) const;
    // What a listing tells of an entry without a stat of its own: a regular
    // file, a symbolic link (which may lead to one, now or later), or
    // something else (a directory, a FIFO, a device, a socket).
    enum class EntryType { file, link, other };
    struct Entry {
        std::string name;
        EntryType type = EntryType::file;
    };
    // The entries of a directory but "." and ".."; IDeviceError naming it when it cannot be read.
    virtual std::vector<Entry> entries(const std::string& directory) const;
    // The wall clock that files are stamped by.
    virtual struct timespec now() const;
};

// A directory that acts as a tray, looked at again and again (every second).
// The disc is the first *.cue file in byte order of the names, else the first
// *.toc or *.nrg file (images of other kinds, which are refused with an error
// that says so; a .bin is reached through its sheet). The disc key follows the
// image and the files named like it with another extension (its data): their
// names, identities, sizes and modification times. The content key follows
// the directory's own stamp (identity, modification and change times) and the
// names in it, and the image-like files the look went through.
//
// The look keeps the last listing: while the directory's stamp is unchanged
// it only stats the files that decide the disc, so a tray crowded with other
// files costs no more than an empty one. Images that the listing shows to be
// no file nor a link (FIFOs or directories named *.cue, say) are left out of
// it: they cannot become a file without a change of the directory's stamp. A listing taken while the stamp is
// within a few seconds of the clock is not trusted (the stamp is coarse, so a
// change just after the listing may leave it as it was) and the next look
// lists again. IDeviceError when the directory cannot be read.
class TrayDirectoryLook {
public:
    explicit TrayDirectoryLook(std::shared_ptr<const TrayFiles> files = nullptr);

    DriveContent operator()(const std::string& path);

private:
    struct Stamp {
        dev_t device = 0;
        ino_t inode = 0;
        struct timespec modified {};
        struct timespec changed {};
        bool operator==(const Stamp& other) const;
    };

    void list(const std::string& path);

    std::shared_ptr<const TrayFiles> files;
    std::string listedPath;
    std::optional<Stamp> trusted; // the stamp of the last listing, when it may be kept
    // From the last listing, each in byte order of the names: the sheets
    // (*.cue), the other images (*.toc, *.nrg), and for each image's stem
    // every name with that stem.
    std::vector<std::string> sheets;
    std::vector<std::string> otherImages;
    std::map<std::string, std::vector<std::string>, std::less<>> namedLike;
    std::string namesKey; // changes with the set of names
};

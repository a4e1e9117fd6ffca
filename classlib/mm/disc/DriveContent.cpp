#include "DriveContent.h"

#include "CueSheet.h"
#include "IException.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <set>
#include <string_view>

namespace {

// How long after a change the directory's stamp may still miss a further
// change: the kernel stamps with a clock that moves in ticks, and some file
// systems keep whole seconds or even two.
constexpr std::int64_t kCoarseStampNs = 2'000'000'000;

// The parts of a file's status whose change means different content.
std::string keyOf(const struct stat& status)
{
    return std::to_string(status.st_dev) + ':' + std::to_string(status.st_ino) + ':' +
           std::to_string(status.st_mode) + ':' + std::to_string(status.st_size) + ':' +
           std::to_string(status.st_mtim.tv_sec) + '.' + std::to_string(status.st_mtim.tv_nsec);
}

std::int64_t nanoseconds(const struct timespec& time)
{
    return static_cast<std::int64_t>(time.tv_sec) * 1'000'000'000 + time.tv_nsec;
}

// Where a file name's extension begins (as std::filesystem sees it), or npos.
std::size_t extensionStart(std::string_view name)
{
    if (name == "..")
        return std::string_view::npos;
    const std::size_t dot = name.rfind('.');
    return dot == 0 ? std::string_view::npos : dot;
}

std::string_view stemOf(std::string_view name)
{
    return name.substr(0, extensionStart(name));
}

// The kind of image a name tells, by its extension in any case.
enum class Kind { sheet, otherImage, none };

Kind kindOf(std::string_view name)
{
    const std::size_t start = extensionStart(name);
    if (start == std::string_view::npos || name.size() - start != 4)
        return Kind::none;
    std::string extension(name.substr(start));
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (extension == ".cue")
        return Kind::sheet;
    return extension == ".toc" || extension == ".nrg" ? Kind::otherImage : Kind::none;
}

std::string joined(const std::string& directory, const std::string& name)
{
    return (std::filesystem::path(directory) / name).string();
}

// What the listing tells of an entry, or a stat of the entry itself where
// the file system leaves its type out.
TrayFiles::EntryType typeOf(DIR* stream, const dirent& entry)
{
    if (entry.d_type == DT_REG)
        return TrayFiles::EntryType::file;
    if (entry.d_type == DT_LNK)
        return TrayFiles::EntryType::link;
    if (entry.d_type != DT_UNKNOWN)
        return TrayFiles::EntryType::other;
    struct stat status {};
    if (::fstatat(::dirfd(stream), entry.d_name, &status, AT_SYMLINK_NOFOLLOW) != 0)
        return TrayFiles::EntryType::link; // gone already, or unknown: stat'ed at each look
    if (S_ISREG(status.st_mode))
        return TrayFiles::EntryType::file;
    return S_ISLNK(status.st_mode) ? TrayFiles::EntryType::link : TrayFiles::EntryType::other;
}

[[noreturn]] void cannotLookInto(const std::string& path, int error)
{
    throw IDeviceError("Cannot look into the tray directory " + path + ": " + std::strerror(error));
}

} // namespace

DriveContent imageFileContent(const std::string& path)
{
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode))
        return {};
    DriveContent content{path, keyOf(status), keyOf(status), {}};
    if (kindOf(std::filesystem::path(path).filename().string()) == Kind::sheet) {
        const std::string data = CueSheet::dataFilePathFor(path);
        struct stat dataStatus {};
        content.discKey += '\n' + (::stat(data.c_str(), &dataStatus) == 0 ? keyOf(dataStatus) : "none");
    }
    content.contentKey = content.discKey;
    return content;
}

bool TrayFiles::status(const std::string& path, struct stat& out) const
{
    return ::stat(path.c_str(), &out) == 0;
}

std::vector<TrayFiles::Entry> TrayFiles::entries(const std::string& directory) const
{
    DIR* stream = ::opendir(directory.c_str());
    if (stream == nullptr)
        cannotLookInto(directory, errno);
    std::vector<Entry> found;
    for (;;) {
        errno = 0;
        const dirent* entry = ::readdir(stream);
        if (entry == nullptr)
            break;
        if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0)
            continue;
        found.push_back({entry->d_name, typeOf(stream, *entry)});
    }
    const int error = errno;
    ::closedir(stream);
    if (error != 0)
        cannotLookInto(directory, error);
    return found;
}

struct timespec TrayFiles::now() const
{
    struct timespec time {};
    ::clock_gettime(CLOCK_REALTIME, &time);
    return time;
}

bool TrayDirectoryLook::Stamp::operator==(const Stamp& other) const
{
    return device == other.device && inode == other.inode &&
           nanoseconds(modified) == nanoseconds(other.modified) &&
           nanoseconds(changed) == nanoseconds(other.changed);
}

TrayDirectoryLook::TrayDirectoryLook(std::shared_ptr<const TrayFiles> files)
    : files(files ? std::move(files) : std::make_shared<const TrayFiles>())
{
}

void TrayDirectoryLook::list(const std::string& path)
{
    const std::vector<TrayFiles::Entry> entries = files->entries(path);

    // Only images and the files named like them are kept: a tray may hold
    // thousands of other files, and they can never be the disc. Nor can an
    // image that is neither a file nor a link, however many there are.
    std::vector<std::string> newSheets;
    std::vector<std::string> newOtherImages;
    std::set<std::string, std::less<>> imageStems;
    std::uint64_t namesSum = 0;
    for (const auto& [name, type] : entries) {
        // FNV-1a of each name, summed, so the order of the listing does not count.
        std::uint64_t hash = 14695981039346656037ull;
        for (unsigned char c : name)
            hash = (hash ^ c) * 1099511628211ull;
        namesSum += hash;
        if (type == TrayFiles::EntryType::other)
            continue;
        switch (kindOf(name)) {
        case Kind::sheet:
            newSheets.push_back(name);
            break;
        case Kind::otherImage:
            newOtherImages.push_back(name);
            break;
        case Kind::none:
            continue;
        }
        imageStems.emplace(stemOf(name));
    }
    std::map<std::string, std::vector<std::string>, std::less<>> newNamedLike;
    if (!imageStems.empty()) {
        for (const auto& [name, type] : entries) {
            const auto stem = imageStems.find(stemOf(name));
            if (stem != imageStems.end())
                newNamedLike[*stem].push_back(name);
        }
    }
    std::sort(newSheets.begin(), newSheets.end());
    std::sort(newOtherImages.begin(), newOtherImages.end());
    for (auto& [stem, alike] : newNamedLike)
        std::sort(alike.begin(), alike.end());

    sheets = std::move(newSheets);
    otherImages = std::move(newOtherImages);
    namedLike = std::move(newNamedLike);
    namesKey = std::to_string(entries.size()) + ':' + std::to_string(namesSum);
}

DriveContent TrayDirectoryLook::operator()(const std::string& path)
{
    struct stat directory {};
    if (!files->status(path, directory))
        cannotLookInto(path, errno);
    if (!S_ISDIR(directory.st_mode))
        cannotLookInto(path, ENOTDIR);
    const Stamp stamp{directory.st_dev, directory.st_ino, directory.st_mtim, directory.st_ctim};
    if (path != listedPath || !trusted || !(*trusted == stamp)) {
        const std::int64_t now = nanoseconds(files->now()); // before the listing, which a change may overtake
        trusted.reset();
        listedPath.clear();
        list(path);
        listedPath = path;
        if (std::max(nanoseconds(stamp.modified), nanoseconds(stamp.changed)) + kCoarseStampNs <= now)
            trusted = stamp;
    }

    // 1. The image: the first sheet that is a file, else the first other image.
    DriveContent content;
    content.contentKey = std::to_string(stamp.device) + ':' + std::to_string(stamp.inode) + ':' +
                         std::to_string(nanoseconds(stamp.modified)) + ':' +
                         std::to_string(nanoseconds(stamp.changed)) + ':' + namesKey + '\n';
    std::string image;
    struct stat imageStatus {};
    const auto choose = [&](const std::vector<std::string>& names) {
        for (const std::string& name : names) {
            struct stat status {};
            // An entry that is gone by now was removed while we looked; the next look will not see it.
            if (!files->status(joined(path, name), status))
                continue;
            content.contentKey += name + '\0' + keyOf(status) + '\n';
            if (S_ISREG(status.st_mode)) {
                image = name;
                imageStatus = status;
                return true;
            }
        }
        return false;
    };
    if (!choose(sheets) && !choose(otherImages))
        return content;

    // 2. The keys: the image alone, and the image and the files named like it.
    content.imageKey = image + '\0' + keyOf(imageStatus);
    const auto alike = namedLike.find(stemOf(image));
    for (const std::string& name : alike->second) {
        struct stat status = imageStatus;
        if (name != image && !files->status(joined(path, name), status))
            continue;
        content.discKey += name + '\0' + keyOf(status) + '\n';
    }
    content.contentKey += content.discKey;
    content.imagePath = joined(path, image);
    return content;
}

#include "DriveContent.h"

#include "IException.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <vector>

namespace {

// The parts of a file's status whose change means different content.
std::string keyOf(const struct stat& status)
{
    return std::to_string(status.st_dev) + ':' + std::to_string(status.st_ino) + ':' +
           std::to_string(status.st_mode) + ':' + std::to_string(status.st_size) + ':' +
           std::to_string(status.st_mtim.tv_sec) + '.' + std::to_string(status.st_mtim.tv_nsec);
}

std::string lowerExtension(const std::string& name)
{
    std::string extension = std::filesystem::path(name).extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension;
}

} // namespace

DriveContent imageFileContent(const std::string& path)
{
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode))
        return {};
    return {path, keyOf(status), keyOf(status)};
}

DriveContent trayDirectoryContent(const std::string& path)
{
    struct Entry {
        std::string name;
        struct stat status;
    };
    std::vector<Entry> entries;
    std::error_code error;
    for (auto it = std::filesystem::directory_iterator(path, error);
         !error && it != std::filesystem::directory_iterator(); it.increment(error)) {
        Entry entry{it->path().filename().string(), {}};
        // An entry that is gone by now was removed while we looked; the next look will not see it.
        if (::stat(it->path().c_str(), &entry.status) == 0)
            entries.push_back(std::move(entry));
    }
    if (error)
        throw IDeviceError("Cannot look into the tray directory " + path + ": " + error.message());
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.name < b.name; });

    // 1. The image: the first sheet, else the first other image.
    auto firstFile = [&](auto hasExtension) -> const Entry* {
        for (const Entry& entry : entries) {
            if (S_ISREG(entry.status.st_mode) && hasExtension(lowerExtension(entry.name)))
                return &entry;
        }
        return nullptr;
    };
    const Entry* image = firstFile([](const std::string& extension) { return extension == ".cue"; });
    if (image == nullptr)
        image = firstFile(
            [](const std::string& extension) { return extension == ".toc" || extension == ".nrg"; });

    // 2. The keys.
    DriveContent content;
    const std::string stem =
        image != nullptr ? std::filesystem::path(image->name).stem().string() : std::string{};
    for (const Entry& entry : entries) {
        const std::string entryKey = entry.name + '\0' + keyOf(entry.status) + '\n';
        content.contentKey += entryKey;
        if (image != nullptr && std::filesystem::path(entry.name).stem().string() == stem)
            content.discKey += entryKey;
    }
    if (image != nullptr)
        content.imagePath = (std::filesystem::path(path) / image->name).string();
    return content;
}

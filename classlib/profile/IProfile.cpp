// Reads take no lock: a write replaces the whole file by a rename, so a reader
// always sees either the old file or the new one. A profile object keeps the
// file as it last read or wrote it, checked and indexed, and reads it again
// only when its device, inode, size or modification time (in nanoseconds)
// differ from then. Every write renames a new file into place, and the object
// keeps the file it holds open, so its inode can't be taken by a later file.
//
// A profile whose name is a symbolic link (or a chain of them) is written where
// the links lead: the new file is made in the target's folder and renamed over
// the target, so the rename stays atomic and the links stay links.
//
// Writes from several profile objects (and processes) are serialized by an
// exclusive flock on the profile file itself (the target). The kernel drops such
// a lock with the last descriptor of the process that held it, so a writer that
// dies at any point leaves nothing that keeps the next writer out. A writer that
// waited on a file that was replaced meanwhile, or behind a link that was
// changed, holds the lock of a file no longer in place; it sees that the name
// now leads to another inode and locks that one. Under the lock a write reads
// the file again when it is not the one kept, changes the keys of its one
// application (the rest of the text is copied as it is), renames a new file
// into place, so no writer loses another's keys, and moves its index along.
#include "IProfile.h"

#include "IException.h"
#include "ProfileText.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>

namespace {

constexpr std::chrono::milliseconds kDefaultLockWait{5000};
// How long a waiting writer sleeps between tries: short at first, since most
// writes take a few milliseconds.
constexpr std::chrono::milliseconds kFirstLockRetry{1};
constexpr std::chrono::milliseconds kLongestLockRetry{20};
// As many links as the kernel follows in one name before it gives up (ELOOP).
constexpr int kMostLinks = 40;
// What mkostemp puts after "<target>." in the name of a temporary copy.
constexpr std::size_t kTemporarySuffix = 6;

IAccessError accessError(const std::string& text)
{
    return IAccessError(text, IException::Severity::recoverable);
}

std::string systemError(int error)
{
    return std::strerror(error);
}

std::string shownName(std::string_view name)
{
    return '"' + escapedProfileName(name) + '"';
}

std::string nativeName(const QString& path)
{
    return QFile::encodeName(QDir::toNativeSeparators(path)).toStdString();
}

std::string checkedKey(const char* key)
{
    if (!key || !*key)
        throw IInvalidParameter("A profile key needs a name");
    return key;
}

// What tells one version of the file from another without reading it.
struct FileStamp {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    std::int64_t modifiedNs = 0;

    bool operator==(const FileStamp&) const = default;
};

FileStamp stampOf(const struct stat& info)
{
    return {info.st_dev, info.st_ino, info.st_size,
            static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec};
}

bool sameFile(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// What a file that is no regular one is, for error texts.
std::string kindOf(mode_t mode)
{
    if (S_ISFIFO(mode))
        return "a FIFO";
    if (S_ISCHR(mode))
        return "a character device";
    if (S_ISBLK(mode))
        return "a block device";
    if (S_ISSOCK(mode))
        return "a socket";
    if (S_ISDIR(mode))
        return "a folder";
    return "no regular file";
}

// Opening never waits: without O_NONBLOCK, opening a FIFO waits for a writer,
// for ever if none comes. Callers make sure first that what they open is a
// regular file, since opening a device may act on it; the status that comes
// back tells what was opened in the end. -1 with errno set when it fails.
int openWithoutWaiting(const std::string& name, int flags, struct stat& info)
{
    const int fd = ::open(name.c_str(), flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
    if (fd >= 0 && ::fstat(fd, &info) != 0) {
        const int error = errno;
        ::close(fd);
        errno = error;
        return -1;
    }
    return fd;
}

// Whether `name`, in the folder of `target`, is a temporary copy that a write
// of `target` made: "<target's name>." and the six letters and digits of mkostemp.
bool isTemporaryCopyName(std::string_view name, std::string_view targetName)
{
    if (name.size() != targetName.size() + 1 + kTemporarySuffix || !name.starts_with(targetName) ||
        name[targetName.size()] != '.')
        return false;
    const std::string_view suffix = name.substr(targetName.size() + 1);
    return std::all_of(suffix.begin(), suffix.end(), [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    });
}

// The folder of an absolute name, as the kernel would reach it: a ".." in a
// link's text is left for the kernel, which takes it from where the link lies.
std::string folderOf(const std::string& name)
{
    const std::size_t slash = name.rfind('/');
    return slash == 0 || slash == std::string::npos ? std::string("/") : name.substr(0, slash);
}

// False, with errno set, when the link can't be read.
bool readLink(const std::string& link, std::string& text)
{
    std::string buffer(256, '\0');
    for (;;) {
        const ssize_t size = ::readlink(link.c_str(), buffer.data(), buffer.size());
        if (size < 0)
            return false;
        if (static_cast<std::size_t>(size) < buffer.size()) {
            text.assign(buffer.data(), static_cast<std::size_t>(size));
            return true;
        }
        buffer.resize(buffer.size() * 2);
    }
}

// Why this process may not change the file or folder `name`, or empty when
// it may. The kernel is asked first. It lets root change anything, so a file
// or folder that grants no one the right to write counts as read-only for root
// as well: someone made it so on purpose, and replacing it would undo that.
std::string writeRefusal(const std::string& name, const struct stat& info)
{
    if (::faccessat(AT_FDCWD, name.c_str(), W_OK, AT_EACCESS) != 0)
        return systemError(errno);
    if ((info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0)
        return "its permissions let no one write it";
    return {};
}

std::string resolvedFolders(const std::string& name)
{
    const std::string folder = folderOf(name);
    const std::string last = name.substr(name.rfind('/') + 1);
    std::string resolved;
    if (char* real = ::realpath(folder.c_str(), nullptr)) {
        resolved = real;
        std::free(real);
    } else if (folder != name) {
        resolved = resolvedFolders(folder);
    }
    return resolved == "/" ? resolved + last : resolved + '/' + last;
}

// A name with the links and the ".." of its folders resolved as far as
// the folders exist, as the user finds it ("run/../settings/VORML.INI"
// lies in "settings").
std::string shownPath(const std::string& name)
{
    return nativeName(QFile::decodeName(resolvedFolders(name).c_str()));
}

class Descriptor {
public:
    explicit Descriptor(int fd = -1) : fd(fd) {}
    Descriptor(Descriptor&& other) noexcept : fd(std::exchange(other.fd, -1)) {}
    Descriptor& operator=(Descriptor&& other) noexcept
    {
        if (this != &other) {
            if (fd >= 0)
                ::close(fd);
            fd = std::exchange(other.fd, -1);
        }
        return *this;
    }
    ~Descriptor()
    {
        if (fd >= 0)
            ::close(fd);
    }
    int get() const { return fd; }

private:
    int fd;
};

} // namespace

struct IProfile::Impl {
    std::string givenName;
    std::string path;        // absolute, so a change of the current directory can't move the file
    std::string displayName; // the absolute path, for error texts
    std::string defaultApplication;
    std::chrono::milliseconds lockWait = kDefaultLockWait;

    // The file as this object last read or wrote it.
    struct Snapshot {
        bool valid = false;
        bool exists = false;
        FileStamp stamp;
        Descriptor file; // kept open, so no other file can come to have its inode
        std::string bytes;
        ProfileIndex index;
    };
    mutable std::mutex mutex; // guards the snapshot
    mutable Snapshot snapshot;
    std::string nextText; // its memory is reused from write to write
    // The empty file this object made to lock it, until something is written
    // into it: a first write that fails takes it away again, so that no empty
    // profile is left to be read as one that lost its keys.
    std::optional<std::pair<dev_t, ino_t>> madeEmpty;
    bool copiesSwept = false; // the stale temporary copies beside the target

    // The file a write replaces, open and locked.
    struct Locked {
        Descriptor file;
        std::string target; // the profile's name with its links followed
        struct stat info {};
    };

    std::string application(const char* name) const
    {
        if (name && !*name)
            throw IInvalidParameter("A profile application needs a name");
        if (name)
            return name;
        if (defaultApplication.empty())
            throw IInvalidRequest("No application was named for the profile file \"" + displayName +
                                  "\", and it has no default application");
        return defaultApplication;
    }

    // "The profile file "name"", and where a link leads when the write goes elsewhere.
    std::string theFile(const std::string& target) const
    {
        std::string text = "The profile file \"" + displayName + "\"";
        if (target != path)
            text += ", a link to \"" + shownPath(target) + "\",";
        return text;
    }

    IAccessError readError(int error) const
    {
        return accessError("The profile file \"" + displayName + "\" can't be read: " + systemError(error));
    }

    IAccessError noRegularFile(const std::string& target, mode_t mode) const
    {
        return accessError(theFile(target) + " is " + kindOf(mode) +
                           ", not a regular file, so it is neither read nor written");
    }

    IAccessError writeError(const std::string& target, const std::string& reason) const
    {
        return accessError(theFile(target) + " can't be written (" + reason +
                           "); it keeps what it held before");
    }

    void forget() const
    {
        snapshot.valid = false;
        snapshot.exists = false;
        snapshot.file = Descriptor();
        snapshot.bytes.clear();
        snapshot.index = ProfileIndex();
    }

    // Reads and indexes the open file `file` into the snapshot. On damage the
    // snapshot holds nothing valid, so every later read and write raises
    // again until the file is mended.
    void load(Descriptor file) const
    {
        forget();
        struct stat info {};
        if (::fstat(file.get(), &info) != 0)
            throw readError(errno);
        // Read through a small buffer rather than into a string sized first: that
        // would fill the memory of a large file with zeros before the read fills it.
        std::string& bytes = snapshot.bytes;
        bytes.reserve(static_cast<std::size_t>(std::max<off_t>(info.st_size, 0)));
        char buffer[65536];
        for (;;) {
            const ssize_t count =
                ::pread(file.get(), buffer, sizeof buffer, static_cast<off_t>(bytes.size()));
            if (count < 0 && errno == EINTR)
                continue;
            if (count < 0) {
                bytes.clear();
                throw readError(errno);
            }
            if (count == 0)
                break;
            bytes.append(buffer, static_cast<std::size_t>(count));
        }
        snapshot.index = indexProfileText(bytes, displayName);
        snapshot.stamp = stampOf(info);
        snapshot.file = std::move(file);
        snapshot.exists = true;
        snapshot.valid = true;
    }

    // The file as it is now, read again only when it changed; an absent file
    // holds nothing. Called with the mutex held.
    const Snapshot& current() const
    {
        struct stat info {};
        const bool found = ::stat(path.c_str(), &info) == 0;
        if (found && snapshot.valid && snapshot.exists && snapshot.stamp == stampOf(info))
            return snapshot;
        Descriptor file;
        if (found) {
            if (!S_ISREG(info.st_mode)) {
                forget();
                throw noRegularFile(path, info.st_mode);
            }
            file = Descriptor(openWithoutWaiting(path, O_RDONLY, info));
        }
        if (file.get() < 0) {
            if (errno != ENOENT)
                throw readError(errno);
            forget();
            snapshot.valid = true;
            return snapshot;
        }
        if (!S_ISREG(info.st_mode)) {
            forget();
            throw noRegularFile(path, info.st_mode);
        }
        load(std::move(file));
        return snapshot;
    }

    std::string_view body(const ProfileIndex::Application& application) const
    {
        return std::string_view(snapshot.bytes)
            .substr(application.bodyBegin, application.end - application.bodyBegin);
    }

    const ProfileIndex::Application* find(const std::string& application) const
    {
        const std::size_t position = current().index.find(application);
        return position == ProfileIndex::npos ? nullptr : &snapshot.index.applications[position];
    }

    // The profile's name with every symbolic link on it followed, a relative
    // link from the link's own folder, so that a write replaces the file the
    // link leads to and the link stays. A link that leads to no file yet leads
    // to the file that is to be created.
    std::string target() const
    {
        // A name the kernel can't follow (too many links on the way, folders
        // included) leads nowhere, whatever a walk of its last links finds.
        struct stat named {};
        if (::stat(path.c_str(), &named) != 0 && errno != ENOENT)
            throw writeError(path, systemError(errno));
        std::string name = path;
        for (int links = 0;; ++links) {
            struct stat info {};
            if (::lstat(name.c_str(), &info) != 0) {
                if (errno == ENOENT)
                    return name;
                throw writeError(name, systemError(errno));
            }
            if (!S_ISLNK(info.st_mode))
                return name;
            if (links == kMostLinks)
                throw writeError(path, systemError(ELOOP));
            std::string leadsTo;
            if (!readLink(name, leadsTo))
                throw writeError(name, "its link can't be read: " + systemError(errno));
            name = leadsTo.starts_with('/') ? std::move(leadsTo) : folderOf(name) + '/' + leadsTo;
        }
    }

    // The folder a new file is made in must exist and be writable by the rule
    // of writeRefusal.
    void checkFolder(const std::string& target) const
    {
        const std::string folder = folderOf(target);
        const std::string shownFolder = '"' + shownPath(folder) + '"';
        struct stat info {};
        if (::stat(folder.c_str(), &info) != 0) {
            const int error = errno;
            throw writeError(target, "its folder " + shownFolder +
                                         (error == ENOENT ? " does not exist"
                                                          : " can't be reached: " + systemError(error)));
        }
        if (const std::string refused = writeRefusal(folder, info); !refused.empty())
            throw writeError(target, "its folder " + shownFolder + " is not writable: " + refused +
                                         ", so no new file can be made in it");
    }

    // An exclusive lock on the file the profile's name leads to, held until
    // the descriptor closes. Opening creates the file when it is absent, as
    // the first write would. Only a regular file, or none, is opened. Every
    // wait and every new try ends at the same deadline.
    Locked lock()
    {
        const auto deadline = std::chrono::steady_clock::now() + lockWait;
        auto retry = kFirstLockRetry;
        const auto waitOrGiveUp = [&](const std::string& target, const std::string& why) {
            if (std::chrono::steady_clock::now() >= deadline)
                throw accessError(theFile(target) + " " + why + " for " + std::to_string(lockWait.count()) +
                                  " ms. Nothing was written");
            std::this_thread::sleep_for(retry);
            retry = std::min(retry * 2, kLongestLockRetry);
        };
        for (;;) {
            Locked locked;
            locked.target = target();
            struct stat existing {};
            bool making = false;
            if (::lstat(locked.target.c_str(), &existing) != 0) {
                if (errno != ENOENT)
                    throw writeError(locked.target, "it can't be reached: " + systemError(errno));
                checkFolder(locked.target);
                making = true;
            } else if (!S_ISREG(existing.st_mode)) {
                throw noRegularFile(locked.target, existing.st_mode);
            }
            locked.file = Descriptor(
                openWithoutWaiting(locked.target, O_RDONLY | (making ? O_CREAT | O_EXCL : 0), locked.info));
            if (locked.file.get() < 0) {
                if (making && errno == EEXIST) {
                    waitOrGiveUp(locked.target, "kept being made and taken away by another program");
                    continue;
                }
                throw writeError(locked.target, "it can't be opened: " + systemError(errno));
            }
            if (!S_ISREG(locked.info.st_mode))
                throw noRegularFile(locked.target, locked.info.st_mode);
            if (making)
                madeEmpty = std::pair(locked.info.st_dev, locked.info.st_ino);
            while (::flock(locked.file.get(), LOCK_EX | LOCK_NB) != 0) {
                if (errno == EINTR)
                    continue;
                if (errno != EWOULDBLOCK)
                    throw writeError(locked.target, "it can't be locked: " + systemError(errno));
                waitOrGiveUp(locked.target, "is being written by another program or profile: its write lock "
                                            "was not released");
            }
            if (::fstat(locked.file.get(), &locked.info) != 0)
                throw readError(errno);
            // Both the name, through its links, and the target must still lead
            // to the locked file; a file replaced or removed, or a link changed,
            // while this writer waited: lock what is in place now. A name that
            // no longer leads anywhere but for a missing file never will.
            struct stat named {};
            if (::stat(path.c_str(), &named) != 0 && errno != ENOENT)
                throw writeError(path, systemError(errno));
            struct stat targetNamed {};
            if (sameFile(named, locked.info) && ::lstat(locked.target.c_str(), &targetNamed) == 0 &&
                sameFile(targetNamed, locked.info))
                return locked;
            waitOrGiveUp(locked.target, "kept being replaced while this program waited to write it");
        }
    }

    // A failed first write into the empty file this object made: the file
    // goes again, as long as it is still that empty file in its place.
    void takeAwayMadeEmpty(const Locked& locked)
    {
        struct stat now {};
        struct stat inPlace {};
        if (!madeEmpty || *madeEmpty != std::pair(locked.info.st_dev, locked.info.st_ino) ||
            ::fstat(locked.file.get(), &now) != 0 || now.st_size != 0 ||
            ::lstat(locked.target.c_str(), &inPlace) != 0 || !sameFile(inPlace, now))
            return;
        // Nothing more can be done about a file that won't go: the write's own error is the one told.
        if (::unlink(locked.target.c_str()) == 0) {
            madeEmpty.reset();
            forget();
        }
    }

    // Temporary copies beside the target that a writer killed mid-write left
    // behind. Under the lock of the file in place no other writer has one in
    // progress: a writer makes its copy only while it holds that lock. Only
    // regular files of this process's owner or the target's are taken.
    void sweepTemporaryCopies(const Locked& locked)
    {
        copiesSwept = true;
        const std::string folder = folderOf(locked.target);
        const std::string targetName = locked.target.substr(locked.target.rfind('/') + 1);
        DIR* listing = ::opendir(folder.c_str());
        if (listing == nullptr)
            return; // the write itself tells what is wrong with the folder
        while (const dirent* entry = ::readdir(listing)) {
            struct stat info {};
            if (!isTemporaryCopyName(entry->d_name, targetName) ||
                ::fstatat(::dirfd(listing), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0 ||
                !S_ISREG(info.st_mode) || (info.st_uid != ::geteuid() && info.st_uid != locked.info.st_uid))
                continue;
            // A copy that won't go is left; it takes nothing from this write.
            (void)::unlinkat(::dirfd(listing), entry->d_name, 0);
        }
        ::closedir(listing);
    }

    // Writes a temporary file beside the target, with the target's permissions,
    // and renames it over the target, so the file is never seen half written
    // and a failure leaves the old one. Keeps the new file in the snapshot.
    void replace(const Locked& locked, const std::string& text)
    {
        if (const std::string refused = writeRefusal(locked.target, locked.info); !refused.empty())
            throw accessError(theFile(locked.target) + " is not writable: " + refused +
                              "; it keeps what it held before");
        checkFolder(locked.target);
        if (!copiesSwept)
            sweepTemporaryCopies(locked);
        std::string temporary = locked.target + ".XXXXXX";
        Descriptor file(::mkostemp(temporary.data(), O_CLOEXEC));
        if (file.get() < 0)
            throw writeError(locked.target, "no temporary file beside it: " + systemError(errno));
        const auto fail = [&](int error) {
            ::unlink(temporary.c_str());
            return writeError(locked.target, systemError(error));
        };
        // The new file takes the place of the old one with its owner, group
        // and mode, so that whoever could read it before still can (root
        // writing another user's file, a group's shared file). The owner first:
        // changing it clears the set-id bits that the mode then sets again.
        struct stat made {};
        if (::fstat(file.get(), &made) != 0)
            throw fail(errno);
        if ((made.st_uid != locked.info.st_uid || made.st_gid != locked.info.st_gid) &&
            ::fchown(file.get(), locked.info.st_uid, locked.info.st_gid) != 0) {
            const int error = errno;
            ::unlink(temporary.c_str());
            throw writeError(locked.target, "its owner and group can't be kept: " + systemError(error));
        }
        if (::fchmod(file.get(), locked.info.st_mode & 07777) != 0)
            throw fail(errno);
        std::size_t written = 0;
        while (written < text.size()) {
            const ssize_t count = ::write(file.get(), text.data() + written, text.size() - written);
            if (count < 0 && errno == EINTR)
                continue;
            if (count < 0)
                throw fail(errno);
            written += static_cast<std::size_t>(count);
        }
        // On disk before the rename, so that even a power loss finds the old file or the new one.
        if (::fsync(file.get()) != 0)
            throw fail(errno);
        struct stat info {};
        if (::fstat(file.get(), &info) != 0)
            throw fail(errno);
        if (::rename(temporary.c_str(), locked.target.c_str()) != 0)
            throw fail(errno);
        snapshot.stamp = stampOf(info);
        snapshot.file = std::move(file);
        madeEmpty.reset();
    }

    // Where the application that a write changed lies in the new text.
    struct Edit {
        std::size_t position = ProfileIndex::npos; // in the index; npos for a new one at the end
        ProfileIndex::Application written;
    };

    // Into `text`: the snapshot's text with the keys of `application` changed,
    // the other applications copied as they are. Nothing when that changes nothing.
    std::optional<Edit> changedText(const std::string& application,
                                    const std::vector<std::pair<std::string, IString>>& elements,
                                    std::string& text) const
    {
        const std::string& bytes = snapshot.bytes;
        Edit edit;
        edit.position = snapshot.index.find(application);
        std::vector<std::pair<std::string, IString>> entries;
        if (edit.position != ProfileIndex::npos)
            entries = profileEntries(body(snapshot.index.applications[edit.position]));
        for (const auto& element : elements) {
            const auto entry = std::find_if(entries.begin(), entries.end(), [&](const auto& stored) {
                return stored.first == element.first;
            });
            if (entry != entries.end())
                entry->second = element.second;
            else
                entries.push_back(element);
        }
        std::string block = profileApplicationText(application, entries);
        const std::size_t headerSize = block.find('\n') + 1;

        // A blank line between two applications.
        text.clear();
        if (edit.position == ProfileIndex::npos) {
            text = bytes;
            if (!text.empty() && text.back() != '\n')
                text += '\n';
            if (!snapshot.index.applications.empty())
                text += '\n';
        } else {
            const ProfileIndex::Application& old = snapshot.index.applications[edit.position];
            if (old.end < bytes.size())
                block += '\n';
            if (std::string_view(bytes).substr(old.begin, old.end - old.begin) == block)
                return std::nullopt;
            text.append(bytes, 0, old.begin);
        }
        const std::size_t begin = text.size();
        edit.written = {application, begin, begin + headerSize, begin + block.size()};
        text += block;
        if (edit.position != ProfileIndex::npos)
            text.append(bytes, snapshot.index.applications[edit.position].end);
        return edit;
    }

    // Moves the index along with an edit of its text. Indexing the whole text
    // again would be plainer, but it doubles what a write to a large file
    // costs: the applications before the edit stay where they are, and those
    // after it move by the change in length.
    void follow(const Edit& edit)
    {
        auto& applications = snapshot.index.applications;
        if (edit.position == ProfileIndex::npos) {
            // The blank line before the new application ends the one before it.
            if (!applications.empty())
                applications.back().end = edit.written.begin;
            snapshot.index.add(edit.written);
            return;
        }
        const std::size_t oldEnd = applications[edit.position].end;
        applications[edit.position] = edit.written;
        for (std::size_t later = edit.position + 1; later < applications.size(); ++later) {
            for (std::size_t* offset :
                 {&applications[later].begin, &applications[later].bodyBegin, &applications[later].end})
                *offset = *offset - oldEnd + edit.written.end;
        }
    }

    // Under the lock: the file as it is now, the keys of `application` changed
    // in it, and the result renamed into place. Nothing is written when the
    // file can't be read, is damaged or can't be written, or when nothing changes.
    void update(const std::string& application, const std::vector<std::pair<std::string, IString>>& elements)
    {
        const std::lock_guard guard(mutex);
        const Locked locked = lock();
        if (!(snapshot.valid && snapshot.exists && snapshot.stamp == stampOf(locked.info))) {
            // Under the lock the target leads to the locked file: no writer can replace it.
            struct stat info {};
            Descriptor file(openWithoutWaiting(locked.target, O_RDONLY, info));
            if (file.get() < 0)
                throw readError(errno);
            load(std::move(file));
        }
        if (elements.empty())
            return;
        const std::optional<Edit> edit = changedText(application, elements, nextText);
        if (!edit)
            return;
        try {
            replace(locked, nextText);
        } catch (...) {
            takeAwayMadeEmpty(locked);
            throw;
        }
        std::swap(snapshot.bytes, nextText);
        follow(*edit);
    }
};

IProfile::IProfile(const char* fileName) : impl(std::make_unique<Impl>())
{
    if (!fileName || !*fileName)
        throw IInvalidParameter("A profile needs a file name");
    impl->givenName = fileName;
    const QString path = QFileInfo(QFile::decodeName(fileName)).absoluteFilePath();
    impl->path = QFile::encodeName(path).toStdString();
    impl->displayName = nativeName(path);

    const QFileInfo info(path);
    if (info.exists()) {
        // Reading now reports a damaged or unreadable file at once, not at the first key.
        const std::lock_guard guard(impl->mutex);
        impl->current();
        return;
    }
    if (!info.dir().exists())
        throw accessError("The profile file \"" + impl->displayName + "\" can't be created: its folder \"" +
                          nativeName(info.absolutePath()) + "\" does not exist");
    // Locking creates the file; another program may have created it meanwhile,
    // and then what it wrote stays.
    impl->update(std::string(), {});
}

IProfile::~IProfile() = default;

IProfile& IProfile::setDefaultApplicationName(const char* application)
{
    if (!application || !*application)
        throw IInvalidParameter("A profile application needs a name");
    impl->defaultApplication = application;
    return *this;
}

std::string IProfile::defaultApplicationName() const
{
    return impl->defaultApplication;
}

IProfile& IProfile::addOrReplaceElementWithKey(const char* key, const IString& data, const char* application)
{
    return addOrReplaceElementsWithKeys({{checkedKey(key), data}}, application);
}

IProfile& IProfile::addOrReplaceElementsWithKeys(const std::vector<std::pair<std::string, IString>>& elements,
                                                 const char* application)
{
    for (const auto& element : elements)
        checkedKey(element.first.c_str());
    const std::string applicationName = impl->application(application);
    impl->update(applicationName, elements);
    return *this;
}

IString IProfile::elementWithKey(const char* key, const char* application) const
{
    const std::string keyName = checkedKey(key);
    const std::string applicationName = impl->application(application);
    const std::lock_guard guard(impl->mutex);
    const ProfileIndex::Application* found = impl->find(applicationName);
    if (!found)
        throw accessError("The profile file \"" + impl->displayName + "\" has no application " +
                          shownName(applicationName) + ", so its key " + shownName(keyName) +
                          " can't be read");
    std::optional<IString> value = profileValue(impl->body(*found), keyName);
    if (!value)
        throw accessError("The key " + shownName(keyName) + " is not in the application " +
                          shownName(applicationName) + " of the profile file \"" + impl->displayName + "\"");
    return std::move(*value);
}

bool IProfile::containsKeyName(const char* key, const char* application) const
{
    const std::string keyName = checkedKey(key);
    const std::string applicationName = impl->application(application);
    const std::lock_guard guard(impl->mutex);
    const ProfileIndex::Application* found = impl->find(applicationName);
    return found && profileValue(impl->body(*found), keyName);
}

bool IProfile::containsApplication(const char* application) const
{
    const std::string applicationName = impl->application(application);
    const std::lock_guard guard(impl->mutex);
    return impl->find(applicationName) != nullptr;
}

std::vector<std::string> IProfile::applicationNames() const
{
    const std::lock_guard guard(impl->mutex);
    std::vector<std::string> names;
    for (const auto& application : impl->current().index.applications)
        names.push_back(application.name);
    return names;
}

std::vector<std::string> IProfile::keyNames(const char* application) const
{
    const std::string applicationName = impl->application(application);
    const std::lock_guard guard(impl->mutex);
    const ProfileIndex::Application* found = impl->find(applicationName);
    return found ? profileKeyNames(impl->body(*found)) : std::vector<std::string>();
}

std::string IProfile::fileName() const
{
    return impl->givenName;
}

bool IProfile::fileExists(const char* fileName)
{
    struct stat info {};
    if (!fileName || ::stat(fileName, &info) != 0)
        return false;
    if (!S_ISREG(info.st_mode))
        return true;
    return Descriptor(openWithoutWaiting(fileName, O_RDONLY, info)).get() >= 0;
}

IProfile& IProfile::setLockWait(std::chrono::milliseconds wait)
{
    impl->lockWait = wait;
    return *this;
}

#pragma once

#include "IString.h"

#include <chrono>
#include <memory>
#include <string>
#include <utility>
#include <vector>

// A profile file: named applications holding keys, each with a value of bytes
// of any length (zero bytes included). An absent key and an empty value are
// different things. Every write goes to the file at once and atomically; a
// damaged file raises IAccessError and is never emptied or overwritten, and so
// does a file this process may not write (for root too: a file or folder that
// grants no one write permission is left as it is). A profile whose name is a
// symbolic link writes the file the link leads to, and the link stays.
// Only a regular file (or a missing one, which a write creates) is ever opened,
// read or replaced, through links or not; anything else is an IAccessError.
// The file that replaces the old one keeps its owner, group and mode. A first
// write that fails into the empty file this profile made takes it away again,
// and a write removes the temporary copies that killed writers left beside the
// file. No wait lasts longer than the lock wait.
// Several profile objects, in this process or in others, may use the same file:
// a write locks the file, reads it again and changes only its own keys, and
// every read sees the file as it is now (the file is read and parsed again
// only when it has changed). All errors of the file are recoverable
// IAccessErrors whose text names the file.
//
// The write lock is an exclusive flock(2) on the profile file itself (for a
// link, on the file it leads to); another program that holds it keeps this
// one's writes out. The kernel releases it when its holder ends, however it ends.
class IProfile {
public:
    // Opens the file, creating it when absent; IAccessError when it can't.
    explicit IProfile(const char* fileName);
    IProfile(const IProfile&) = delete;
    IProfile& operator=(const IProfile&) = delete;
    ~IProfile();

    // Used by every operation that is given no application name.
    IProfile& setDefaultApplicationName(const char* application);
    std::string defaultApplicationName() const;

    IProfile& addOrReplaceElementWithKey(const char* key, const IString& data,
                                         const char* application = nullptr);
    // All the keys of one application in one replacement of the file: either
    // every one of them is written or none is.
    IProfile& addOrReplaceElementsWithKeys(const std::vector<std::pair<std::string, IString>>& elements,
                                           const char* application = nullptr);
    // A recoverable IAccessError when the key or the application is absent.
    IString elementWithKey(const char* key, const char* application = nullptr) const;

    bool containsKeyName(const char* key, const char* application = nullptr) const;
    bool containsApplication(const char* application) const;
    std::vector<std::string> applicationNames() const;
    // Empty for an absent application.
    std::vector<std::string> keyNames(const char* application = nullptr) const;

    // As it was given when the profile was opened.
    std::string fileName() const;

    // Whether there is a file `fileName` to be opened as a profile, tested as
    // opening it for reading would, but without waiting and without opening
    // anything that is no regular file (opening a FIFO waits for a writer,
    // opening a device may act on it): a regular file counts when it can be
    // opened for reading; anything else that is there counts, for the profile
    // to refuse by name.
    static bool fileExists(const char* fileName);

    // How long a write waits for another writer of the same file before it
    // gives up with an IAccessError; five seconds unless set.
    IProfile& setLockWait(std::chrono::milliseconds wait);

private:
    struct Impl;
    std::unique_ptr<Impl> impl;
};

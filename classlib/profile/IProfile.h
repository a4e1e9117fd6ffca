#pragma once

#include "IString.h"

#include <memory>
#include <string>
#include <vector>

// A profile file: named applications holding keys, each with a value of bytes
// of any length (zero bytes included). An absent key and an empty value are
// different things. Every write goes to the file at once and atomically; a
// damaged file raises IAccessError and is never emptied or overwritten.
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
    // A recoverable IAccessError when the key or the application is absent.
    IString elementWithKey(const char* key, const char* application = nullptr) const;

    bool containsKeyName(const char* key, const char* application = nullptr) const;
    bool containsApplication(const char* application) const;
    std::vector<std::string> applicationNames() const;
    std::vector<std::string> keyNames(const char* application = nullptr) const;

    std::string fileName() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl;
};

// Reads take no lock: a write replaces the whole file by a rename, so a reader
// always sees either the old file or the new one. Writes from several profile
// objects (and processes) are serialized by a lock file next to the profile;
// under it a write reads the file again, changes its one key and renames a new
// file into place, so no writer loses another's keys.
#include "IProfile.h"

#include "IException.h"
#include "ProfileText.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSaveFile>

#include <algorithm>

namespace {

constexpr std::chrono::milliseconds kDefaultLockWait{5000};

IAccessError accessError(const std::string& text)
{
    return IAccessError(text, IException::Severity::recoverable);
}

std::string shownName(std::string_view name)
{
    return '"' + escapedProfileName(name) + '"';
}

std::string nativeName(const QString& path)
{
    return QFile::encodeName(QDir::toNativeSeparators(path)).toStdString();
}

// For contents and const contents alike.
template <typename Contents> auto findApplication(Contents& contents, std::string_view name)
{
    auto it = std::find_if(contents.begin(), contents.end(),
                           [&](const ProfileApplication& a) { return a.name == name; });
    return it == contents.end() ? nullptr : &*it;
}

const IString* findValue(const ProfileApplication& application, std::string_view key)
{
    for (const auto& [entryKey, value] : application.entries) {
        if (entryKey == key)
            return &value;
    }
    return nullptr;
}

void setValue(ProfileContents& contents, const std::string& application, const std::string& key,
              const IString& value)
{
    ProfileApplication* target = findApplication(contents, application);
    if (!target)
        target = &contents.emplace_back(ProfileApplication{application, {}});
    for (auto& entry : target->entries) {
        if (entry.first == key) {
            entry.second = value;
            return;
        }
    }
    target->entries.emplace_back(key, value);
}

std::string checkedKey(const char* key)
{
    if (!key || !*key)
        throw IInvalidParameter("A profile key needs a name");
    return key;
}

} // namespace

struct IProfile::Impl {
    std::string givenName;
    QString path;            // absolute, so a change of the current directory can't move the file
    std::string displayName; // the absolute path, for error texts
    std::string defaultApplication;
    std::chrono::milliseconds lockWait = kDefaultLockWait;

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

    // The file as it is now; an absent file holds nothing.
    ProfileContents read() const
    {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            if (!QFileInfo::exists(path))
                return {};
            throw accessError("The profile file \"" + displayName +
                              "\" can't be read: " + file.errorString().toStdString());
        }
        const QByteArray bytes = file.readAll();
        if (file.error() != QFileDevice::NoError)
            throw accessError("The profile file \"" + displayName +
                              "\" can't be read: " + file.errorString().toStdString());
        return parseProfileText(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())),
                                displayName);
    }

    // Writes a temporary file beside the profile and renames it over the profile,
    // so the file is never seen half written and a failure leaves the old one.
    void write(const ProfileContents& contents) const
    {
        const std::string text = profileText(contents);
        QSaveFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            throw accessError("The profile file \"" + displayName +
                              "\" can't be written: " + file.errorString().toStdString());
        const auto size = static_cast<qint64>(text.size());
        if (file.write(text.data(), size) != size || !file.commit())
            throw accessError("The profile file \"" + displayName + "\" can't be written (" +
                              file.errorString().toStdString() + "); it keeps what it held before");
    }

    // Runs `change` on the file's current contents and writes the result, all
    // under the lock. Nothing is written when reading or `change` fails.
    template <typename Change> void update(Change&& change)
    {
        QLockFile lock(path + QStringLiteral(".lock"));
        if (!lock.tryLock(lockWait))
            throw lockError(lock);
        ProfileContents contents = read();
        change(contents);
        write(contents);
    }

    IAccessError lockError(const QLockFile& lock) const
    {
        const std::string lockName = '"' + displayName + ".lock\"";
        switch (lock.error()) {
        case QLockFile::LockFailedError:
            return accessError("The profile file \"" + displayName +
                               "\" is being written by another program or profile: its lock file " +
                               lockName + " was not released within " + std::to_string(lockWait.count()) +
                               " ms. Nothing was written");
        case QLockFile::PermissionError:
            return accessError("The profile file \"" + displayName + "\" can't be written: its lock file " +
                               lockName + " can't be created (no permission)");
        default:
            return accessError("The profile file \"" + displayName + "\" can't be written: its lock file " +
                               lockName + " can't be created");
        }
    }
};

IProfile::IProfile(const char* fileName) : impl(std::make_unique<Impl>())
{
    if (!fileName || !*fileName)
        throw IInvalidParameter("A profile needs a file name");
    impl->givenName = fileName;
    impl->path = QFileInfo(QFile::decodeName(fileName)).absoluteFilePath();
    impl->displayName = nativeName(impl->path);

    const QFileInfo info(impl->path);
    if (info.exists()) {
        // Reading now reports a damaged or unreadable file at once, not at the first key.
        impl->read();
        return;
    }
    if (!info.dir().exists())
        throw accessError("The profile file \"" + impl->displayName + "\" can't be created: its folder \"" +
                          nativeName(info.absolutePath()) + "\" does not exist");
    // Another program may create the file meanwhile; the update keeps what it wrote.
    impl->update([](ProfileContents&) {});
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
    const std::string keyName = checkedKey(key);
    const std::string applicationName = impl->application(application);
    impl->update([&](ProfileContents& contents) { setValue(contents, applicationName, keyName, data); });
    return *this;
}

IString IProfile::elementWithKey(const char* key, const char* application) const
{
    const std::string keyName = checkedKey(key);
    const std::string applicationName = impl->application(application);
    const ProfileContents contents = impl->read();
    const ProfileApplication* found = findApplication(contents, applicationName);
    if (!found)
        throw accessError("The profile file \"" + impl->displayName + "\" has no application " +
                          shownName(applicationName) + ", so its key " + shownName(keyName) +
                          " can't be read");
    const IString* value = findValue(*found, keyName);
    if (!value)
        throw accessError("The key " + shownName(keyName) + " is not in the application " +
                          shownName(applicationName) + " of the profile file \"" + impl->displayName + "\"");
    return *value;
}

bool IProfile::containsKeyName(const char* key, const char* application) const
{
    const std::string keyName = checkedKey(key);
    const std::string applicationName = impl->application(application);
    const ProfileContents contents = impl->read();
    const ProfileApplication* found = findApplication(contents, applicationName);
    return found && findValue(*found, keyName);
}

bool IProfile::containsApplication(const char* application) const
{
    const std::string applicationName = impl->application(application);
    const ProfileContents contents = impl->read();
    return findApplication(contents, applicationName) != nullptr;
}

std::vector<std::string> IProfile::applicationNames() const
{
    std::vector<std::string> names;
    for (const auto& application : impl->read())
        names.push_back(application.name);
    return names;
}

std::vector<std::string> IProfile::keyNames(const char* application) const
{
    const std::string applicationName = impl->application(application);
    const ProfileContents contents = impl->read();
    std::vector<std::string> names;
    if (const ProfileApplication* found = findApplication(contents, applicationName)) {
        for (const auto& entry : found->entries)
            names.push_back(entry.first);
    }
    return names;
}

std::string IProfile::fileName() const
{
    return impl->givenName;
}

IProfile& IProfile::setLockWait(std::chrono::milliseconds wait)
{
    impl->lockWait = wait;
    return *this;
}

#include "IException.h"
#include "IProfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSysInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <grp.h>
#include <pwd.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>

#include <iostream>
#include <optional>
#include <string>
#include <utility>
#include <vector>

using namespace std::string_literals;

namespace {

class ProfileTest : public testing::Test {
protected:
    std::string path(const char* name = "VORML.INI") const { return dir.filePath(name).toStdString(); }

    std::string fileBytes(const char* name = "VORML.INI") const
    {
        QFile file(dir.filePath(name));
        if (!file.open(QIODevice::ReadOnly))
            return "<unreadable>";
        const QByteArray bytes = file.readAll();
        return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
    }

    void writeFile(const std::string& bytes, const char* name = "VORML.INI") const
    {
        QFile file(dir.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(file.write(bytes.data(), static_cast<qint64>(bytes.size())),
                  static_cast<qint64>(bytes.size()));
    }

    QStringList directoryEntries(const char* folder = ".") const
    {
        return QDir(dir.filePath(folder))
            .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    }

    void makeFolder(const char* name) const { ASSERT_TRUE(QDir(dir.path()).mkpath(name)) << name; }

    // A symbolic link `name` holding `leadsTo`, where "@" at its start stands
    // for the test's folder.
    void makeLink(const char* name, const std::string& leadsTo) const
    {
        ASSERT_EQ(::symlink(linkTextOf(leadsTo).c_str(), path(name).c_str()), 0) << name;
    }

    std::string linkTextOf(const std::string& leadsTo) const
    {
        return leadsTo.starts_with('@') ? dir.path().toStdString() + leadsTo.substr(1) : leadsTo;
    }

    // What the link `name` holds, or "<no link>".
    std::string linkText(const char* name) const
    {
        char text[4096];
        const ssize_t size = ::readlink(path(name).c_str(), text, sizeof text);
        return size < 0 ? "<no link>" : std::string(text, static_cast<std::size_t>(size));
    }

    mode_t modeOf(const char* name) const
    {
        struct stat info {};
        return ::lstat(path(name).c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
    }

    void setMode(const char* name, mode_t mode) const
    {
        ASSERT_EQ(::chmod(path(name).c_str(), mode), 0) << name;
    }

    QTemporaryDir dir;
};

// The text of the IAccessError that `operation` raises; a failure when it raises none.
template <typename Operation> std::string accessErrorText(Operation&& operation)
{
    try {
        operation();
    } catch (const IAccessError& error) {
        EXPECT_TRUE(error.isRecoverable()) << error.text();
        return error.text();
    }
    ADD_FAILURE() << "no IAccessError";
    return {};
}

void expectMentions(const std::string& text, const std::vector<std::string>& parts)
{
    for (const auto& part : parts)
        EXPECT_NE(text.find(part), std::string::npos) << "\"" << part << "\" is not in: " << text;
}

std::string allByteValues()
{
    std::string bytes;
    for (int b = 0; b < 256; ++b)
        bytes += static_cast<char>(b);
    return bytes;
}

} // namespace

TEST_F(ProfileTest, ValuesComeBackByteForByte)
{
    struct Row {
        const char* key;
        std::string value;
    };
    const Row rows[] = {
        {"empty", ""},
        {"zero", "\0"s},
        {"volume", "d\0\0\0"s},
        {"all bytes", allByteValues()},
        {"blanks", "  two blanks around  "},
        {"look-alikes", "[Kestrune]\nvolume=\\x41\r\n"},
        {"long", std::string(70000, '\xAA') + "\0end"s},
    };
    {
        IProfile profile(path().c_str());
        profile.setDefaultApplicationName("Kestrune");
        for (const Row& row : rows)
            profile.addOrReplaceElementWithKey(row.key, row.value);
        for (const Row& row : rows) {
            SCOPED_TRACE(row.key);
            EXPECT_EQ(profile.elementWithKey(row.key), row.value);
        }
    }
    IProfile reopened(path().c_str());
    for (const Row& row : rows) {
        SCOPED_TRACE(row.key);
        const IString value = reopened.elementWithKey(row.key, "Kestrune");
        EXPECT_EQ(value.size(), row.value.size());
        EXPECT_EQ(value, row.value);
    }
}

TEST_F(ProfileTest, AbsentKeyIsNotAnEmptyValue)
{
    IProfile profile(path().c_str());
    profile.setDefaultApplicationName("Kestrune");
    profile.addOrReplaceElementWithKey("FrameRect", "");

    EXPECT_TRUE(profile.containsKeyName("FrameRect"));
    EXPECT_EQ(profile.elementWithKey("FrameRect"), "");
    EXPECT_FALSE(profile.containsKeyName("volume"));
    EXPECT_FALSE(profile.containsKeyName("volume", "Other"));

    const std::string absentKey = accessErrorText([&] { (void)profile.elementWithKey("volume"); });
    expectMentions(absentKey, {"\"volume\"", "\"Kestrune\"", path()});
    const std::string absentApplication =
        accessErrorText([&] { (void)profile.elementWithKey("volume", "Other"); });
    expectMentions(absentApplication, {"\"volume\"", "\"Other\"", path()});
}

TEST_F(ProfileTest, ApplicationsKeepTheirOwnKeysInOrder)
{
    IProfile profile(path().c_str());
    profile.setDefaultApplicationName("Kestrune");
    profile.addOrReplaceElementWithKey("volume", "first");
    profile.addOrReplaceElementWithKey("1", "one", "IMMAudioCD0a00b203");
    profile.addOrReplaceElementWithKey("volume", "other", "IMMAudioCD0a00b203");
    profile.addOrReplaceElementWithKey("endTimeInTrack", "end");
    profile.addOrReplaceElementWithKey("volume", "replaced", "Kestrune");

    EXPECT_EQ(profile.elementWithKey("volume"), "replaced");
    EXPECT_EQ(profile.elementWithKey("volume", "IMMAudioCD0a00b203"), "other");
    EXPECT_FALSE(profile.containsKeyName("1"));
    EXPECT_TRUE(profile.containsApplication("IMMAudioCD0a00b203"));
    EXPECT_FALSE(profile.containsApplication("IMMAudioCD"));
    EXPECT_EQ(profile.applicationNames(), (std::vector<std::string>{"Kestrune", "IMMAudioCD0a00b203"}));
    EXPECT_EQ(profile.keyNames(), (std::vector<std::string>{"volume", "endTimeInTrack"}));
    EXPECT_EQ(profile.keyNames("IMMAudioCD0a00b203"), (std::vector<std::string>{"1", "volume"}));
    EXPECT_TRUE(profile.keyNames("Other").empty());
}

TEST_F(ProfileTest, NoApplicationNamedAndNoDefaultIsRefused)
{
    IProfile profile(path().c_str());
    EXPECT_THROW(profile.addOrReplaceElementWithKey("volume", "x"), IInvalidRequest);
    EXPECT_THROW((void)profile.elementWithKey("volume"), IInvalidRequest);
    EXPECT_EQ(fileBytes(), "");
}

TEST_F(ProfileTest, OpeningCreatesAnEmptyFile)
{
    IProfile profile(path().c_str());
    EXPECT_EQ(directoryEntries(), QStringList{"VORML.INI"});
    EXPECT_EQ(fileBytes(), "");
    EXPECT_TRUE(profile.applicationNames().empty());
}

TEST_F(ProfileTest, OpeningWhatIsNoProfileFileFailsWithItsName)
{
    const std::string missingFolder = path("missing/VORML.INI");
    expectMentions(accessErrorText([&] { IProfile profile(missingFolder.c_str()); }), {missingFolder});
    EXPECT_FALSE(QDir(dir.filePath("missing")).exists());

    ASSERT_TRUE(QDir(dir.path()).mkdir("folder"));
    const std::string folder = path("folder");
    expectMentions(accessErrorText([&] { IProfile profile(folder.c_str()); }), {folder});
}

TEST_F(ProfileTest, WritesLeaveNoOtherFiles)
{
    IProfile profile(path().c_str());
    for (int i = 0; i < 5; ++i)
        profile.addOrReplaceElementWithKey(("key" + std::to_string(i)).c_str(), "value", "Kestrune");
    EXPECT_EQ(directoryEntries(), QStringList{"VORML.INI"});
}

// Another program in the middle of a write keeps this one's writes out for as
// long as it lives; killed, it leaves nothing that blocks the next write.
TEST_F(ProfileTest, ALiveWriterKeepsWritesOutAndAKilledOneDoesNot)
{
    IProfile profile(path().c_str());
    profile.setDefaultApplicationName("Kestrune");
    profile.addOrReplaceElementWithKey("volume", "old");
    const std::string before = fileBytes();

    QProcess writer;
    writer.start(KESTRUNE_PROFILE_WRITER, {"hold", QString::fromStdString(path())});
    ASSERT_TRUE(writer.waitForStarted());
    ASSERT_TRUE(writer.waitForReadyRead(30000));
    ASSERT_EQ(writer.readLine().trimmed().toStdString(), "locked");

    profile.setLockWait(std::chrono::milliseconds(50));
    const std::string text = accessErrorText([&] { profile.addOrReplaceElementWithKey("volume", "new"); });
    expectMentions(text, {path(), "lock"});
    EXPECT_EQ(fileBytes(), before);
    EXPECT_EQ(profile.elementWithKey("volume"), "old") << "reading takes no lock";

    writer.kill();
    ASSERT_TRUE(writer.waitForFinished(30000));
    profile.setLockWait(std::chrono::milliseconds(5000));
    profile.addOrReplaceElementWithKey("volume", "new");
    EXPECT_EQ(profile.elementWithKey("volume"), "new");
}

// What a writer that used a lock file of its own leaves when it is killed: the
// file empty (killed before it wrote its process id) or naming a dead process.
TEST_F(ProfileTest, LockFilesLeftByKilledWritersDoNotBlock)
{
    QProcess ended;
    ended.start(KESTRUNE_PROFILE_WRITER, {});
    ASSERT_TRUE(ended.waitForFinished(30000));
    const std::string deadPid = std::to_string(ended.processId());

    struct Row {
        const char* name;
        std::string lockBytes;
    };
    const Row rows[] = {
        {"empty", ""},
        {"dead process", deadPid + "\nprofile_writer\n" + QSysInfo::machineHostName().toStdString() + "\n"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        writeFile(row.lockBytes, "VORML.INI.lock");
        IProfile profile(path().c_str());
        profile.setDefaultApplicationName("Kestrune");
        profile.addOrReplaceElementWithKey("volume", row.name);
        EXPECT_EQ(IProfile(path().c_str()).elementWithKey("volume", "Kestrune"), row.name);
    }
}

// A writer killed mid-write leaves its temporary copy beside the file, named
// "<file>." and six letters and digits. The next write takes away such regular
// files of its own, and nothing that only looks like one.
TEST_F(ProfileTest, AWriteRemovesTheTemporaryCopiesThatKilledWritersLeft)
{
    writeFile("[Kestrune]\nvolume=old\n");
    for (const char* copy : {"VORML.INI.a1B2c3", "VORML.INI.ZZZZZZ", "VORML.INI.000000"})
        writeFile("[Kestrune]\nvolume=half", copy);
    for (const char* lookAlike : {"VORML.INI.abcde", "VORML.INI.abcdefg", "VORML.INI.abc-ef",
                                  "VORML.INIxabcdef", "OTHER.INI.abcdef", "VORML.INI.bak"})
        writeFile("someone else's", lookAlike);
    makeFolder("VORML.INI.folder");
    writeFile("linked", "elsewhere");
    makeLink("VORML.INI.link12", "elsewhere");
    const bool asRoot = ::geteuid() == 0;
    if (asRoot) {
        writeFile("another user's", "VORML.INI.nobody");
        ASSERT_EQ(::chown(path("VORML.INI.nobody").c_str(), 65534, 65534), 0);
    }

    IProfile profile(path().c_str());
    profile.addOrReplaceElementWithKey("volume", "new", "Kestrune");

    QStringList expected = {"VORML.INI",        "VORML.INI.abcde",  "VORML.INI.abcdefg", "VORML.INI.abc-ef",
                            "VORML.INIxabcdef", "OTHER.INI.abcdef", "VORML.INI.bak",     "VORML.INI.folder",
                            "elsewhere",        "VORML.INI.link12"};
    if (asRoot)
        expected.append("VORML.INI.nobody");
    expected.sort();
    QStringList left = directoryEntries();
    left.sort();
    EXPECT_EQ(left.join(' ').toStdString(), expected.join(' ').toStdString());
    EXPECT_EQ(fileBytes("elsewhere"), "linked");
    EXPECT_EQ(profile.elementWithKey("volume", "Kestrune"), "new");
}

// A batch is one replacement: all its keys are written, or none is.
TEST_F(ProfileTest, ABatchWritesAllItsKeysOrNone)
{
    IProfile profile(path().c_str());
    profile.addOrReplaceElementWithKey("1", "kept", "IMMAudioCD1f02c40c");
    profile.addOrReplaceElementWithKey("2", "old", "IMMAudioCD0a00b203");
    const std::vector<std::pair<std::string, IString>> batch = {
        {"IMMAudioCDDiscTitle", "Disc"}, {"1", "one"}, {"2", ""}, {"3", "three\0"s}};

    profile.addOrReplaceElementsWithKeys(batch, "IMMAudioCD0a00b203");
    IProfile reader(path().c_str());
    EXPECT_EQ(reader.keyNames("IMMAudioCD0a00b203"),
              (std::vector<std::string>{"2", "IMMAudioCDDiscTitle", "1", "3"}));
    for (const auto& [key, value] : batch)
        EXPECT_EQ(reader.elementWithKey(key.c_str(), "IMMAudioCD0a00b203"), value) << key;
    EXPECT_EQ(reader.elementWithKey("1", "IMMAudioCD1f02c40c"), "kept");

    const std::string before = fileBytes();
    EXPECT_THROW(profile.addOrReplaceElementsWithKeys({{"4", "four"}, {"", "no name"}}, "IMMAudioCD0a00b203"),
                 IInvalidParameter);
    writeFile(before + "damage\n");
    expectMentions(accessErrorText([&] { profile.addOrReplaceElementsWithKeys(batch, "Other"); }),
                   {path(), "damaged"});
    EXPECT_EQ(fileBytes(), before + "damage\n");
    EXPECT_EQ(directoryEntries(), QStringList{"VORML.INI"});
}

// A profile keeps what it read, but never past a change by someone else.
TEST_F(ProfileTest, ChangesByOthersAreSeenAtTheNextRead)
{
    IProfile profile(path().c_str());
    profile.setDefaultApplicationName("Kestrune");
    profile.addOrReplaceElementWithKey("volume", "aaaa");
    ASSERT_EQ(profile.elementWithKey("volume"), "aaaa");

    IProfile other(path().c_str());
    other.addOrReplaceElementWithKey("volume", "bbbb", "Kestrune"); // the same size
    EXPECT_EQ(profile.elementWithKey("volume"), "bbbb");

    writeFile("[Kestrune]\nvolume=edited in place\n"); // the same inode
    EXPECT_EQ(profile.elementWithKey("volume"), "edited in place");

    ASSERT_TRUE(QFile::remove(dir.filePath("VORML.INI")));
    EXPECT_FALSE(profile.containsKeyName("volume"));
    profile.addOrReplaceElementWithKey("volume", "again");
    EXPECT_EQ(other.keyNames("Kestrune"), std::vector<std::string>{"volume"});
}

TEST_F(ProfileTest, DamagedFileIsReportedAndLeftAsItIs)
{
    struct Row {
        const char* name;
        std::string bytes;
        const char* line;
    };
    const Row rows[] = {
        {"garbage", "\177ELF\x01\x02\x00\x00 binary"s, "line 1"},
        {"truncated escape", "[Kestrune]\nvolume=d\\x00\\x0", "line 2"},
        {"key before any application", "\nvolume=d\n[Kestrune]\n", "line 2"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        writeFile(row.bytes);
        expectMentions(accessErrorText([&] { IProfile profile(path().c_str()); }),
                       {path(), "damaged", row.line});
        EXPECT_EQ(fileBytes(), row.bytes);
    }
}

TEST_F(ProfileTest, DamageFoundAfterOpeningStopsReadsAndWrites)
{
    IProfile profile(path().c_str());
    profile.setDefaultApplicationName("Kestrune");
    profile.addOrReplaceElementWithKey("volume", "d\0\0\0"s);
    const std::string damaged = fileBytes() + "startTimeInTrack\n";
    writeFile(damaged);

    expectMentions(accessErrorText([&] { profile.addOrReplaceElementWithKey("endTimeInTrack", "x"); }),
                   {path(), "damaged", "line 3"});
    expectMentions(accessErrorText([&] { (void)profile.elementWithKey("volume"); }), {"damaged"});
    expectMentions(accessErrorText([&] { (void)profile.containsKeyName("volume"); }), {"damaged"});
    EXPECT_EQ(fileBytes(), damaged);
    EXPECT_EQ(directoryEntries(), QStringList{"VORML.INI"});
}

TEST_F(ProfileTest, TwoProfilesOnOneFileKeepEachOthersKeys)
{
    IProfile first(path().c_str());
    IProfile second(path().c_str());
    constexpr int kRounds = 20;
    for (int i = 0; i < kRounds; ++i) {
        const std::string n = std::to_string(i);
        first.addOrReplaceElementWithKey(("first" + n).c_str(), n, "Kestrune");
        EXPECT_EQ(second.elementWithKey(("first" + n).c_str(), "Kestrune"), n);
        second.addOrReplaceElementWithKey(("second" + n).c_str(), n, "Kestrune");
    }
    for (const IProfile* profile : {&first, &second}) {
        for (int i = 0; i < kRounds; ++i) {
            const std::string n = std::to_string(i);
            EXPECT_EQ(profile->elementWithKey(("first" + n).c_str(), "Kestrune"), n);
            EXPECT_EQ(profile->elementWithKey(("second" + n).c_str(), "Kestrune"), n);
        }
    }
}

TEST_F(ProfileTest, AnotherProgramWritingAtTheSameTimeLosesNothing)
{
    constexpr int kKeys = 150;
    IProfile profile(path().c_str());
    QProcess writer;
    writer.start(KESTRUNE_PROFILE_WRITER,
                 {QString::fromStdString(path()), "Child", "child", QString::number(kKeys)});
    ASSERT_TRUE(writer.waitForStarted());
    for (int i = 0; i < kKeys; ++i) {
        const std::string n = std::to_string(i);
        profile.addOrReplaceElementWithKey(("parent" + n).c_str(), "value " + n, "Parent");
    }
    ASSERT_TRUE(writer.waitForFinished(60000));
    ASSERT_EQ(writer.exitStatus(), QProcess::NormalExit);
    ASSERT_EQ(writer.exitCode(), 0) << writer.readAllStandardError().toStdString();

    EXPECT_EQ(profile.keyNames("Parent").size(), static_cast<std::size_t>(kKeys));
    EXPECT_EQ(profile.keyNames("Child").size(), static_cast<std::size_t>(kKeys));
    for (int i = 0; i < kKeys; ++i) {
        const std::string n = std::to_string(i);
        EXPECT_EQ(profile.elementWithKey(("parent" + n).c_str(), "Parent"), "value " + n);
        EXPECT_EQ(profile.elementWithKey(("child" + n).c_str(), "Child"), "value " + n);
    }
    EXPECT_EQ(directoryEntries(), QStringList{"VORML.INI"});
}

// A write rewrites its own application and copies the rest of the file as it
// is, hand edits included.
TEST_F(ProfileTest, AWriteLeavesTheOtherApplicationsTextAsItIs)
{
    const std::string handEdited = "\r\n  [ First ]  \r\n\tkey = one\\x21 \r\n\n\n"
                                   "[Second]\r\nkey=two\\x3d\r\n\n"
                                   "[Third]\nlast=no newline";
    writeFile(handEdited);
    IProfile profile(path().c_str());

    profile.addOrReplaceElementWithKey("added", "2", "Second");
    EXPECT_EQ(fileBytes(), "\r\n  [ First ]  \r\n\tkey = one\\x21 \r\n\n\n"
                           "[Second]\nkey=two=\nadded=2\n\n"
                           "[Third]\nlast=no newline");
    profile.addOrReplaceElementWithKey("key", "4", "Fourth");
    EXPECT_EQ(fileBytes(), "\r\n  [ First ]  \r\n\tkey = one\\x21 \r\n\n\n"
                           "[Second]\nkey=two=\nadded=2\n\n"
                           "[Third]\nlast=no newline\n\n"
                           "[Fourth]\nkey=4\n");
}

// A profile that wrote finds its keys without reading the file again; what it
// finds must be what a fresh reading of the file finds.
TEST_F(ProfileTest, WritesInTurnReadTheSameAsTheFileReadAfresh)
{
    struct Write {
        const char* application;
        const char* key;
        std::string value;
    };
    const Write writes[] = {
        {"A", "1", "first"},    {"B", "1", "b"}, {"C", "x", ""},      {"A", "2", std::string(300, 'a')},
        {"B", "1", "bb\nline"}, {"A", "1", ""},  {"C", "y", "\0\0"s}, {"B", "[k]", "= v ="},
        {"A", "1", "again"},
    };
    // The same writes into an empty file and into a hand-edited one whose
    // applications are padded with blanks and blank lines and whose last line has no end.
    for (const std::string& start :
         {""s, "\r\n  [ B ]  \r\n\tkey = one\\x21 \r\n\n\n[Z]\r\nz=1\n\n\n[C]\nlast=no newline"s}) {
        SCOPED_TRACE(start.empty() ? "empty file" : "hand-edited file");
        writeFile(start);
        IProfile profile(path().c_str());
        for (const Write& write : writes) {
            SCOPED_TRACE(std::string(write.application) + "/" + write.key);
            profile.addOrReplaceElementWithKey(write.key, write.value, write.application);
            IProfile fresh(path().c_str());
            ASSERT_EQ(profile.applicationNames(), fresh.applicationNames());
            for (const std::string& application : fresh.applicationNames()) {
                ASSERT_EQ(profile.keyNames(application.c_str()), fresh.keyNames(application.c_str()));
                for (const std::string& key : fresh.keyNames(application.c_str()))
                    EXPECT_EQ(profile.elementWithKey(key.c_str(), application.c_str()),
                              fresh.elementWithKey(key.c_str(), application.c_str()));
            }
        }
        EXPECT_EQ(profile.elementWithKey("1", "A"), "again");
        EXPECT_EQ(profile.elementWithKey("[k]", "B"), "= v =");
    }
}

// Settings kept in one folder and linked into place: a write replaces the file
// the links lead to (beside it, with its owner, group and permissions) and
// leaves every link as it was. A relative link leads on from the folder the
// link lies in. Root writing another user's file leaves it that user's.
TEST_F(ProfileTest, AWriteThroughLinksReplacesTheFileTheyLeadTo)
{
    struct Link {
        const char* name;
        const char* leadsTo; // "@" stands for the test's folder
    };
    struct Row {
        const char* name;
        std::vector<Link> links; // made in this order
        const char* target;      // the file "run/VORML.INI" leads to
        bool targetExists;
        bool othersFile = false; // the target belongs to the user 65534, who alone may read it
    };
    const Row rows[] = {
        {"absolute link to another folder",
         {{"run/VORML.INI", "@/settings/VORML.INI"}},
         "settings/VORML.INI",
         true},
        {"relative link", {{"run/VORML.INI", "../settings/kestrune.ini"}}, "settings/kestrune.ini", true},
        {"chain of links",
         {{"run/VORML.INI", "../links/current"},
          {"links/current", "v2"},
          {"links/v2", "@/settings/kestrune.ini"}},
         "settings/kestrune.ini",
         true},
        // ".." is taken from where the link really lies, not from the name it was reached by.
        {"relative link in a linked folder",
         {{"run", "deep/inner"}, {"deep/inner/VORML.INI", "../kestrune.ini"}},
         "deep/kestrune.ini",
         true},
        {"link to a file not made yet",
         {{"run/VORML.INI", "../settings/new.ini"}},
         "settings/new.ini",
         false},
        {"another user's file", {}, "run/VORML.INI", true, true},
        {"link to another user's file",
         {{"run/VORML.INI", "../settings/kestrune.ini"}},
         "settings/kestrune.ini",
         true,
         true},
    };
    constexpr uid_t kOtherUser = 65534;
    constexpr gid_t kOtherGroup = 65534;
    const std::string other = "\r\n  [ Other ]  \r\n\tkey = kept\\x21 \r\n";
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ASSERT_TRUE(dir.isValid());
        if (row.othersFile && ::geteuid() != 0) {
            std::cout << "[  SKIPPED ] row \"" << row.name << "\": only root writes another user's file\n";
            continue;
        }
        for (const char* folder : {"deep/inner", "settings", "links"})
            makeFolder(folder);
        if (row.links.empty())
            makeFolder("run");
        for (const Link& link : row.links) {
            if (const QString folder = QFileInfo(link.name).path(); folder != ".")
                makeFolder(folder.toUtf8().constData());
            makeLink(link.name, link.leadsTo);
        }
        const mode_t targetMode = row.othersFile ? 0600 : 0640;
        if (row.targetExists) {
            writeFile(other, row.target);
            setMode(row.target, targetMode);
            if (row.othersFile) {
                ASSERT_EQ(::chown(path(row.target).c_str(), kOtherUser, kOtherGroup), 0);
            }
        }
        const QStringList targetFolder = directoryEntries(QFileInfo(row.target).path().toUtf8().constData());

        {
            IProfile profile(path("run/VORML.INI").c_str());
            profile.setDefaultApplicationName("Kestrune");
            profile.addOrReplaceElementsWithKeys({{"volume", "d\0\0\0"s}, {"FrameRect", "rect"}});
            EXPECT_EQ(profile.elementWithKey("volume"), "d\0\0\0"s);
        }

        for (const Link& link : row.links)
            EXPECT_EQ(linkText(link.name), linkTextOf(link.leadsTo)) << link.name;
        const std::string written = fileBytes(row.target);
        if (row.targetExists) {
            EXPECT_EQ(written.substr(0, other.size()), other) << "the other application byte for byte";
            EXPECT_EQ(modeOf(row.target), targetMode);
            struct stat info {};
            ASSERT_EQ(::stat(path(row.target).c_str(), &info), 0);
            EXPECT_EQ(info.st_uid, row.othersFile ? kOtherUser : ::geteuid());
            EXPECT_EQ(info.st_gid, row.othersFile ? kOtherGroup : ::getegid());
            EXPECT_EQ(directoryEntries(QFileInfo(row.target).path().toUtf8().constData()), targetFolder);
        } else {
            EXPECT_EQ(written, "[Kestrune]\nvolume=d\\x00\\x00\\x00\nFrameRect=rect\n");
        }
        const IProfile fromTheTarget(path(row.target).c_str());
        EXPECT_EQ(fromTheTarget.elementWithKey("FrameRect", "Kestrune"), "rect");
        if (row.targetExists) {
            EXPECT_EQ(fromTheTarget.elementWithKey("key", "Other"), "kept!");
        }
        EXPECT_EQ(directoryEntries("run"), QStringList{"VORML.INI"}) << "nothing is left beside the link";

        // A clean folder for the next row.
        for (const char* name : {"run", "deep", "settings", "links"})
            ASSERT_TRUE(QFileInfo(dir.filePath(name)).isSymLink()
                            ? QFile::remove(dir.filePath(name))
                            : QDir(dir.filePath(name)).removeRecursively());
    }
}

// A small file system filled to the last byte, mounted for as long as the
// object lives; unavailable to a user who may not mount one.
class FullDisk {
public:
    explicit FullDisk(const std::string& folder) : folder(folder)
    {
        if (::mount("tmpfs", folder.c_str(), "tmpfs", 0, "size=64k") != 0) {
            failure = std::strerror(errno);
            return;
        }
        mounted = true;
        std::ofstream filler(folder + "/filler", std::ios::binary);
        const std::string block(4096, 'x');
        while (filler.write(block.data(), static_cast<std::streamsize>(block.size())) && filler.flush()) {
        }
    }
    ~FullDisk()
    {
        if (mounted)
            ::umount2(folder.c_str(), MNT_DETACH);
    }
    FullDisk(const FullDisk&) = delete;
    FullDisk& operator=(const FullDisk&) = delete;

    // Why no disk could be mounted, or empty.
    const std::string& unavailable() const { return failure; }

private:
    std::string folder;
    std::string failure;
    bool mounted = false;
};

// What this process may not write, or what can't be reached, is reported by
// name and left exactly as it was. The rows hold for root as well: a file or a
// folder that grants no one write permission was made read-only on purpose.
// What is no regular file is neither opened (a FIFO would keep the open
// waiting for a writer) nor replaced, also at the end of links. A first write
// that finds the disk full leaves no empty profile behind.
TEST_F(ProfileTest, WhatCanNotBeWrittenIsReportedAndLeftAsItIs)
{
    struct Link {
        std::string name;
        std::string leadsTo;
    };
    enum class Kind { profile, fifo, device };
    struct Row {
        const char* name;
        std::vector<Link> links;
        const char* file; // holds a profile (or is made a FIFO or a device) before the write, when not null
        mode_t fileMode;
        mode_t folderMode; // of "run"
        std::vector<std::string> mentioned;
        Kind kind = Kind::profile;
        bool fullDisk = false; // "run" on a full file system
    };
    // A chain of 25 links, each reached through a link to its own folder: 50
    // links in all, more than the kernel follows in one name, though no walk
    // of the chain alone meets that many.
    std::vector<Link> longChain = {{"run/VORML.INI", "../settings/here/l1"}, {"settings/here", "."}};
    for (int i = 1; i < 25; ++i)
        longChain.push_back({"settings/l" + std::to_string(i), "here/l" + std::to_string(i + 1)});
    longChain.push_back({"settings/l25", "here/VORML.INI"});

    const std::string before = "[Kestrune]\nvolume=d\\x00\\x00\\x00\n";
    const Row rows[] = {
        {"read-only file", {}, "run/VORML.INI", 0444, 0755, {"not writable"}},
        {"read-only folder", {}, "run/VORML.INI", 0644, 0555, {"folder", "/run\"", "not writable"}},
        {"link to a read-only file",
         {{"run/VORML.INI", "../settings/VORML.INI"}},
         "settings/VORML.INI",
         0444,
         0755,
         {"a link to", "settings/VORML.INI\"", "not writable"}},
        {"link to a file in a folder that does not exist",
         {{"run/VORML.INI", "../missing/VORML.INI"}},
         nullptr,
         0,
         0755,
         {"/missing\"", "does not exist"}},
        {"links in a loop",
         {{"run/VORML.INI", "loop"}, {"run/loop", "VORML.INI"}},
         nullptr,
         0,
         0755,
         {"symbolic links"}},
        {"a chain of links longer than the kernel follows",
         longChain,
         "settings/VORML.INI",
         0644,
         0755,
         {"Too many levels of symbolic links"}},
        {"FIFO", {}, "run/VORML.INI", 0644, 0755, {"is a FIFO, not a regular file"}, Kind::fifo},
        {"link to a FIFO",
         {{"run/VORML.INI", "../settings/VORML.INI"}},
         "settings/VORML.INI",
         0644,
         0755,
         {"is a FIFO, not a regular file"},
         Kind::fifo},
        {"device",
         {},
         "run/VORML.INI",
         0666,
         0755,
         {"is a character device, not a regular file"},
         Kind::device},
        {"link to a device",
         {{"run/VORML.INI", "../settings/null"}},
         "settings/null",
         0666,
         0755,
         {"is a character device, not a regular file"},
         Kind::device},
        {"no profile yet on a full disk",
         {},
         nullptr,
         0,
         0755,
         {"No space left on device"},
         Kind::profile,
         true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        makeFolder("run");
        makeFolder("settings");
        std::optional<FullDisk> fullDisk;
        if (row.fullDisk) {
            fullDisk.emplace(path("run"));
            if (!fullDisk->unavailable().empty()) {
                std::cout << "[  SKIPPED ] row \"" << row.name
                          << "\": no file system can be mounted here: " << fullDisk->unavailable() << "\n";
                fullDisk.reset();
                ASSERT_TRUE(QDir(dir.filePath("run")).removeRecursively());
                ASSERT_TRUE(QDir(dir.filePath("settings")).removeRecursively());
                continue;
            }
        }
        for (const Link& link : row.links)
            makeLink(link.name.c_str(), link.leadsTo);
        if (row.file) {
            switch (row.kind) {
            case Kind::profile:
                writeFile(before, row.file);
                break;
            case Kind::fifo:
                ASSERT_EQ(::mkfifo(path(row.file).c_str(), row.fileMode), 0) << std::strerror(errno);
                break;
            case Kind::device:
                // The kernel's null device, made here and not used by anything else.
                ASSERT_EQ(::mknod(path(row.file).c_str(), S_IFCHR | row.fileMode, makedev(1, 3)), 0)
                    << std::strerror(errno);
                break;
            }
            setMode(row.file, row.fileMode);
        }
        setMode("run", row.folderMode);
        const QStringList runFolder = directoryEntries("run");
        const QStringList settingsFolder = directoryEntries("settings");

        const std::string text = accessErrorText([&] {
            IProfile profile(path("run/VORML.INI").c_str());
            profile.addOrReplaceElementWithKey("volume", "new", "Kestrune");
        });
        std::vector<std::string> mentioned = row.mentioned;
        mentioned.push_back(path("run/VORML.INI"));
        expectMentions(text, mentioned);

        if (row.file) {
            struct stat info {};
            ASSERT_EQ(::lstat(path(row.file).c_str(), &info), 0);
            EXPECT_EQ(info.st_mode & 07777, row.fileMode);
            switch (row.kind) {
            case Kind::profile:
                EXPECT_EQ(fileBytes(row.file), before);
                EXPECT_EQ(IProfile(path(row.file).c_str()).elementWithKey("volume", "Kestrune"), "d\0\0\0"s)
                    << "it still reads";
                break;
            case Kind::fifo:
                EXPECT_TRUE(S_ISFIFO(info.st_mode)) << "the FIFO was replaced";
                break;
            case Kind::device:
                EXPECT_TRUE(S_ISCHR(info.st_mode) && info.st_rdev == makedev(1, 3))
                    << "the device was replaced";
                break;
            }
        }
        for (const Link& link : row.links)
            EXPECT_EQ(linkText(link.name.c_str()), link.leadsTo);
        EXPECT_EQ(directoryEntries("run"), runFolder);
        EXPECT_EQ(directoryEntries("settings"), settingsFolder);

        setMode("run", 0755);
        fullDisk.reset();
        ASSERT_TRUE(QDir(dir.filePath("run")).removeRecursively());
        ASSERT_TRUE(QDir(dir.filePath("settings")).removeRecursively());
    }
}

// Run as root, the rows above meet the rule for root; here another program,
// started as the unprivileged user "nobody", writes what the kernel keeps it
// from writing: a read-only file of its own, and its file in a folder of root's.
TEST_F(ProfileTest, AnUnprivilegedWriterCanNotReplaceWhatItMayNotWrite)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "not run as root: the tests above already write as an unprivileged user";
    const struct passwd* nobody = ::getpwnam("nobody");
    if (nobody == nullptr)
        GTEST_SKIP() << "this system has no user \"nobody\" to write as";
    const uid_t uid = nobody->pw_uid;
    const gid_t gid = nobody->pw_gid;

    struct Row {
        const char* name;
        mode_t fileMode;
        bool folderIsNobodys;
        std::vector<std::string> mentioned;
    };
    const Row rows[] = {
        {"its own read-only file", 0444, true, {"not writable", "Permission denied"}},
        {"its own file in a folder of root's", 0644, false, {"folder", "not writable", "Permission denied"}},
    };
    const std::string before = "[Kestrune]\nvolume=d\\x00\\x00\\x00\n";
    setMode(".", 0755); // so that nobody reaches the folders in it
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        makeFolder("home");
        writeFile(before, "home/VORML.INI");
        setMode("home/VORML.INI", row.fileMode);
        ASSERT_EQ(::chown(path("home/VORML.INI").c_str(), uid, gid), 0);
        if (row.folderIsNobodys) {
            ASSERT_EQ(::chown(path("home").c_str(), uid, gid), 0);
        }

        QProcess writer;
        writer.setChildProcessModifier([uid, gid] {
            if (::setgroups(0, nullptr) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0)
                ::_exit(125);
        });
        writer.start(KESTRUNE_PROFILE_WRITER,
                     {QString::fromStdString(path("home/VORML.INI")), "Kestrune", "volume", "1"});
        ASSERT_TRUE(writer.waitForFinished(30000));
        const std::string errors = writer.readAllStandardError().toStdString();
        if (writer.exitCode() == 125 || writer.exitCode() == 127)
            GTEST_SKIP() << "the writer could not run as nobody: " << errors;
        EXPECT_EQ(writer.exitCode(), 1) << errors;
        expectMentions(errors, row.mentioned);
        EXPECT_EQ(fileBytes("home/VORML.INI"), before);
        EXPECT_EQ(modeOf("home/VORML.INI"), row.fileMode);
        EXPECT_EQ(directoryEntries("home"), QStringList{"VORML.INI"});
        ASSERT_TRUE(QDir(dir.filePath("home")).removeRecursively());
    }
}

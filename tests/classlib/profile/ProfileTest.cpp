#include "IException.h"
#include "IProfile.h"

#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <string>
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

    QStringList directoryEntries() const
    {
        return QDir(dir.path())
            .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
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

TEST_F(ProfileTest, WriteThatCannotLockChangesNothing)
{
    IProfile profile(path().c_str());
    profile.setDefaultApplicationName("Kestrune");
    profile.addOrReplaceElementWithKey("volume", "old");
    const std::string before = fileBytes();

    QLockFile otherWriter(dir.filePath("VORML.INI.lock"));
    ASSERT_TRUE(otherWriter.tryLock());
    profile.setLockWait(std::chrono::milliseconds(20));
    const std::string text = accessErrorText([&] { profile.addOrReplaceElementWithKey("volume", "new"); });
    expectMentions(text, {path(), "lock"});
    EXPECT_EQ(fileBytes(), before);
    // Reading takes no lock.
    EXPECT_EQ(profile.elementWithKey("volume"), "old");

    otherWriter.unlock();
    profile.addOrReplaceElementWithKey("volume", "new");
    EXPECT_EQ(profile.elementWithKey("volume"), "new");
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

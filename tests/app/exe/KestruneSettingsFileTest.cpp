// The profiles as people keep them, on the real executable: a link into a
// folder that holds their settings, or a file they made read-only. The volume
// is turned down a step and the window closed as Alt+F4 closes it: the values
// go into the file the link leads to, and the link stays; a read-only file is
// left as it was, and a message box tells the user, read as a screen reader
// reads it.
#include "AtSpiClient.h"
#include "DesktopSession.h"
#include "ExeTestSupport.h"
#include "IProfile.h"
#include "PlayerProcess.h"
#include "StoredSettings.h"
#include "X11Windows.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <ostream>
#include <string>

namespace {

enum class Kept { linkedFromElsewhere, readOnly };

struct Keeping {
    const char* name;
    Kept kept;
};

void PrintTo(const Keeping& keeping, std::ostream* out)
{
    *out << keeping.name;
}

constexpr std::int32_t kStoredVolume = 60;
// One press of '-' turns the knob down by this much.
constexpr std::int32_t kVolumeStep = 10;

std::string bytesOf(const QString& file)
{
    QFile in(file);
    return in.open(QIODevice::ReadOnly) ? in.readAll().toStdString() : "<unreadable>";
}

class KestruneSettingsFile : public testing::TestWithParam<Keeping> {};

TEST_P(KestruneSettingsFile, CloseWritesThroughALinkAndReportsAFileItMayNotWrite)
{
    const Keeping& keeping = GetParam();
    // The message box is read as a screen reader reads it; the link needs no reader.
    const bool readsTheBox = keeping.kept == Kept::readOnly;
    DesktopSession desktop(readsTheBox ? DesktopSession::Accessibility::on
                                       : DesktopSession::Accessibility::off);
    if (!desktop.unavailable().empty())
        GTEST_SKIP() << "no desktop session on this machine: " << desktop.unavailable();
    X11Windows windows(desktop.display().toStdString());
    ASSERT_TRUE(windows.isOpen());

    QTemporaryDir directory;
    ASSERT_TRUE(directory.isValid());
    const QString run = directory.path() + "/run";
    const QString settingsFolder = directory.path() + "/settings";
    ASSERT_TRUE(QDir().mkpath(run));
    ASSERT_TRUE(QDir().mkpath(settingsFolder));
    const QString profileName = run + "/VORML.INI";
    const QString settings =
        keeping.kept == Kept::linkedFromElsewhere ? settingsFolder + "/kestrune.ini" : profileName;
    writeSettings(settings, {.volume = kStoredVolume});
    if (keeping.kept == Kept::linkedFromElsewhere)
        ASSERT_EQ(::symlink("../settings/kestrune.ini", QFile::encodeName(profileName).constData()), 0);
    else
        ASSERT_EQ(::chmod(QFile::encodeName(profileName).constData(), 0444), 0);
    const std::string before = bytesOf(settings);

    PlayerProcess player(desktop, makeTray(directory.path() + "/tray", {5, 6, 7}), run);
    const unsigned long window =
        windows.waitForWindow(kMainWindowTitle, kWindowTimeoutMs, [&player] { return player.isRunning(); });
    ASSERT_NE(window, 0u) << "the main window did not come up; standard error:\n" << player.standardError();
    std::optional<AtSpiClient> reader;
    std::optional<AtSpiClient::Object> application;
    if (readsTheBox) {
        reader.emplace(desktop.sessionBusAddress());
        ASSERT_EQ(reader->failure(), "");
        application = reader->waitForApplication(kApplicationName, kWindowTimeoutMs);
        ASSERT_TRUE(application) << "the player did not join the accessibility bus";
    }

    windows.pressKey(window, "minus");
    windows.requestClose(window);

    if (readsTheBox) {
        // The box has no title of its own: it shows the main window's.
        const unsigned long box = windows.waitForWindow(
            kMainWindowTitle, kWindowTimeoutMs, [&player] { return player.isRunning(); }, window);
        ASSERT_NE(box, 0u) << "no message box came up; standard error:\n" << player.standardError();
        const std::string message =
            reader->waitForLabelHolding(*application, "not writable", kWindowTimeoutMs).value_or("");
        EXPECT_NE(message.find(QFile::encodeName(profileName).toStdString()), std::string::npos)
            << "the message does not name the file: \"" << message << "\"";
        windows.pressKey(box, "Return");
    }

    ASSERT_TRUE(player.waitForExit(kExitTimeoutMs)) << "still running; standard error:\n"
                                                    << player.standardError();
    EXPECT_FALSE(player.crashed()) << "standard error:\n" << player.standardError();
    EXPECT_EQ(player.exitCode(), 0);
    QStringList left =
        QDir(run).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    left.sort();
    EXPECT_EQ(left.join(' ').toStdString(), "VORML.INI VORML._QZ kestrune.stderr")
        << "nothing is left beside the settings";

    if (keeping.kept == Kept::linkedFromElsewhere) {
        char link[256];
        const ssize_t size = ::readlink(QFile::encodeName(profileName).constData(), link, sizeof link);
        EXPECT_EQ(std::string(link, static_cast<std::size_t>(std::max<ssize_t>(size, 0))),
                  "../settings/kestrune.ini")
            << "the link is no longer the link it was";
        const IProfile written(QFile::encodeName(settings).constData());
        EXPECT_EQ(written.elementWithKey("volume", "Kestrune"), integerValue(kStoredVolume - kVolumeStep));
        EXPECT_EQ(
            QDir(settingsFolder).entryList(QDir::Files | QDir::Hidden | QDir::System).join(' ').toStdString(),
            "kestrune.ini");
    } else {
        EXPECT_EQ(bytesOf(settings), before);
        struct stat info {};
        ASSERT_EQ(::stat(QFile::encodeName(settings).constData(), &info), 0);
        EXPECT_EQ(info.st_mode & 07777, 0444u);
    }
}

const Keeping kKeepings[] = {
    {"LinkedFromAnotherFolder", Kept::linkedFromElsewhere},
    {"ReadOnly", Kept::readOnly},
};

INSTANTIATE_TEST_SUITE_P(KeptAs, KestruneSettingsFile, testing::ValuesIn(kKeepings),
                         [](const testing::TestParamInfo<Keeping>& info) {
                             return std::string(info.param.name);
                         });

// A profile that is a FIFO, as a mistaken mkfifo or a tool that pipes its
// settings leaves it: opening it for reading would wait for a writer for ever,
// before any window is up and before the player listens for SIGTERM. The
// player opens neither without waiting and refuses both as no regular file:
// settings in a FIFO are reported at the start and at the Close, and the
// window works in between; titles in a FIFO end the start with the error box,
// as any titles profile that can't be opened does. The FIFO stays a FIFO.
struct FifoProfile {
    const char* name;
    const char* fifo;        // in the player's folder
    const char* firstWindow; // the title of the box that tells about it
};

void PrintTo(const FifoProfile& profile, std::ostream* out)
{
    *out << profile.name;
}

const FifoProfile kFifoProfiles[] = {
    {"Settings", "VORML.INI", kMainWindowTitle},
    {"Titles", "VORML._QZ", kErrorBoxTitle},
};

class KestruneFifoProfile : public testing::TestWithParam<FifoProfile> {};

TEST_P(KestruneFifoProfile, IsRefusedWithoutWaitingAndStaysAFifo)
{
    const FifoProfile& profile = GetParam();
    const bool isSettings = std::string(profile.fifo) == "VORML.INI";
    DesktopSession desktop(DesktopSession::Accessibility::on);
    if (!desktop.unavailable().empty())
        GTEST_SKIP() << "no desktop session with an accessibility bus on this machine: "
                     << desktop.unavailable();
    X11Windows windows(desktop.display().toStdString());
    ASSERT_TRUE(windows.isOpen());

    QTemporaryDir directory;
    ASSERT_TRUE(directory.isValid());
    const QString run = directory.path() + "/run";
    ASSERT_TRUE(QDir().mkpath(run));
    const QByteArray fifo = QFile::encodeName(run + "/" + profile.fifo);
    ASSERT_EQ(::mkfifo(fifo.constData(), 0600), 0);

    PlayerProcess player(desktop, makeTray(directory.path() + "/tray", {5, 6, 7}), run);
    AtSpiClient reader(desktop.sessionBusAddress());
    ASSERT_EQ(reader.failure(), "");
    const auto application = reader.waitForApplication(kApplicationName, kWindowTimeoutMs);
    ASSERT_TRUE(application) << "the player did not join the accessibility bus; standard error:\n"
                             << player.standardError();

    // The start: a box, not a wait.
    const unsigned long box = windows.waitForWindow(profile.firstWindow, kWindowTimeoutMs,
                                                    [&player] { return player.isRunning(); });
    ASSERT_NE(box, 0u) << "no box came up; standard error:\n" << player.standardError();
    const std::string told =
        reader.waitForLabelHolding(*application, "is a FIFO, not a regular file", kWindowTimeoutMs)
            .value_or("");
    EXPECT_NE(told.find(fifo.toStdString()), std::string::npos)
        << "the message does not name the file: \"" << told << "\"";
    windows.pressKey(box, "Return");

    if (isSettings) {
        const unsigned long window = windows.waitForWindow(
            kMainWindowTitle, kWindowTimeoutMs, [&player] { return player.isRunning(); }, box);
        ASSERT_NE(window, 0u) << "the main window did not come up; standard error:\n"
                              << player.standardError();
        windows.requestClose(window);
        const unsigned long saveBox = windows.waitForWindowWhere(
            kMainWindowTitle, kWindowTimeoutMs, [&player] { return player.isRunning(); },
            [&](unsigned long shown) { return shown != window && windows.isTransient(shown); });
        ASSERT_NE(saveBox, 0u) << "the Close told nothing; standard error:\n" << player.standardError();
        EXPECT_NE(reader.waitForLabelHolding(*application, "is a FIFO, not a regular file", kWindowTimeoutMs)
                      .value_or(""),
                  "");
        windows.pressKey(saveBox, "Return");
    }

    ASSERT_TRUE(player.waitForExit(kExitTimeoutMs)) << "still running; standard error:\n"
                                                    << player.standardError();
    EXPECT_FALSE(player.crashed()) << "standard error:\n" << player.standardError();
    EXPECT_EQ(player.exitCode(), 0);
    struct stat info {};
    ASSERT_EQ(::lstat(fifo.constData(), &info), 0);
    EXPECT_TRUE(S_ISFIFO(info.st_mode)) << "the FIFO was replaced";
}

INSTANTIATE_TEST_SUITE_P(Profiles, KestruneFifoProfile, testing::ValuesIn(kFifoProfiles),
                         [](const testing::TestParamInfo<FifoProfile>& info) {
                             return std::string(info.param.name);
                         });

} // namespace

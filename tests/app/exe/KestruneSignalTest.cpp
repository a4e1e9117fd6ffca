// The real executable on a virtual X server, ended by a signal as a logout,
// a shutdown, kill or Ctrl+C ends it: it closes as Alt+F4 closes it, writes
// its settings and exits with code 0. A second signal ends a message box that
// the Close shows.
#include "DesktopSession.h"
#include "ExeTestSupport.h"
#include "IProfile.h"
#include "PlayerProcess.h"
#include "X11Windows.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <ostream>
#include <string>
#include <vector>

namespace {

const std::vector<std::string> kSettingsKeys{"isAutoPlayEnabled", "isContinousPlayEnabled", "volume",
                                             "startTimeInTrack",  "endTimeInTrack",         "FrameRect"};

struct SignalRow {
    const char* name;
    int number;
};

const SignalRow kSignals[] = {{"SIGTERM", SIGTERM}, {"SIGINT", SIGINT}, {"SIGHUP", SIGHUP}};

void PrintTo(const SignalRow& row, std::ostream* out)
{
    *out << row.name;
}

class KestruneSignal : public testing::TestWithParam<SignalRow> {
protected:
    void SetUp() override
    {
        if (!desktop.unavailable().empty())
            GTEST_SKIP() << "no desktop session on this machine: " << desktop.unavailable();
        ASSERT_TRUE(windows.isOpen()) << "cannot open display " << desktop.display().toStdString();
        ASSERT_TRUE(directory.isValid());
        QDir().mkpath(run);
    }

    DesktopSession desktop{DesktopSession::Accessibility::off};
    X11Windows windows{desktop.display().toStdString()};
    QTemporaryDir directory;
    const QString run = directory.path() + "/run";
    const QString settingsFile = run + "/VORML.INI";
};

// The settings file is written only by a Close: that it is there, with all
// six keys, shows the signal went the way of a Close.
TEST_P(KestruneSignal, ClosesTheWindowWritesTheSettingsAndExitsWithCodeZero)
{
    PlayerProcess player(desktop, makeTray(directory.path() + "/tray", {5, 6, 7}), run);
    const unsigned long window =
        windows.waitForWindow(kMainWindowTitle, kWindowTimeoutMs, [&player] { return player.isRunning(); });
    ASSERT_NE(window, 0u) << "the main window did not come up; standard error:\n" << player.standardError();
    ASSERT_FALSE(QFileInfo::exists(settingsFile));

    const std::size_t beforeTheEnd = player.standardErrorSize();
    player.sendSignal(GetParam().number);

    ASSERT_TRUE(player.waitForExit(kExitTimeoutMs)) << "still running; standard error:\n"
                                                    << player.standardError();
    EXPECT_FALSE(player.crashed()) << "standard error:\n" << player.standardError();
    EXPECT_EQ(player.exitCode(), 0);
    EXPECT_EQ(foreignLines(player.standardErrorFrom(beforeTheEnd)), "") << "written on the way out";
    ASSERT_TRUE(QFileInfo::exists(settingsFile)) << "the settings were not written";
    IProfile settings(settingsFile.toLocal8Bit().constData());
    EXPECT_EQ(settings.keyNames("Kestrune"), kSettingsKeys);
}

// A settings file that is a directory: the start reports it in a box, and so
// does the save of the Close. The first signal ends the start's box and then
// closes the window; the second ends the box of the save.
TEST_P(KestruneSignal, ASecondSignalEndsTheBoxThatTheCloseShows)
{
    QDir().mkpath(settingsFile);
    PlayerProcess player(desktop, makeTray(directory.path() + "/tray", {5, 6, 7}), run);
    const auto running = [&player] { return player.isRunning(); };
    // The boxes take the main window's title.
    const unsigned long startBox = windows.waitForWindow(kMainWindowTitle, kWindowTimeoutMs, running);
    ASSERT_NE(startBox, 0u) << "no box at the start; standard error:\n" << player.standardError();
    ASSERT_TRUE(windows.isTransient(startBox));

    player.sendSignal(GetParam().number);
    const unsigned long saveBox =
        windows.waitForWindowWhere(kMainWindowTitle, kWindowTimeoutMs, running, [&](unsigned long window) {
            return window != startBox && windows.isTransient(window);
        });
    ASSERT_NE(saveBox, 0u) << "no box from the save; standard error:\n" << player.standardError();
    player.sendSignal(GetParam().number);

    ASSERT_TRUE(player.waitForExit(kExitTimeoutMs)) << "still running; standard error:\n"
                                                    << player.standardError();
    EXPECT_FALSE(player.crashed()) << "standard error:\n" << player.standardError();
    EXPECT_EQ(player.exitCode(), 0);
    EXPECT_TRUE(QFileInfo(settingsFile).isDir()) << "the directory was replaced";
}

INSTANTIATE_TEST_SUITE_P(Signals, KestruneSignal, testing::ValuesIn(kSignals),
                         [](const testing::TestParamInfo<SignalRow>& info) {
                             return std::string(info.param.name);
                         });

} // namespace

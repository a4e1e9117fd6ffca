// The real executable, on a virtual X server, ended the ways a user ends it:
// the window manager's close request (Alt+F4) with and without a disc, and
// Enter on the error box shown when the drive cannot be opened. With
// accessibility on, a private session bus and its AT-SPI bus are up and a
// screen reader is connected, as on a GNOME or KDE desktop.
#include "AtSpiClient.h"
#include "DesktopSession.h"
#include "ExeTestSupport.h"
#include "PlayerProcess.h"
#include "X11Windows.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <tuple>

namespace {

enum class Drive { trayWithDisc, emptyTray, missing };

struct WayOut {
    const char* name;
    Drive drive;
    const char* windowTitle;
};

const WayOut kWaysOut[] = {
    {"CloseWithADisc", Drive::trayWithDisc, kMainWindowTitle},
    {"CloseWithoutADisc", Drive::emptyTray, kMainWindowTitle},
    {"OkOnTheStartupError", Drive::missing, kErrorBoxTitle},
};

void PrintTo(const WayOut& way, std::ostream* out)
{
    *out << way.name;
}

using Accessibility = DesktopSession::Accessibility;

class KestruneExit : public testing::TestWithParam<std::tuple<WayOut, Accessibility>> {};

TEST_P(KestruneExit, EndsWithExitCodeZeroAndNothingFromQtsTeardown)
{
    const auto& [way, accessibility] = GetParam();
    DesktopSession desktop(accessibility);
    if (!desktop.unavailable().empty())
        GTEST_SKIP() << "no desktop session on this machine: " << desktop.unavailable();
    X11Windows windows(desktop.display().toStdString());
    ASSERT_TRUE(windows.isOpen()) << "cannot open display " << desktop.display().toStdString();

    QTemporaryDir directory;
    ASSERT_TRUE(directory.isValid());
    QString drive = directory.path() + "/missing/drive";
    if (way.drive == Drive::trayWithDisc)
        drive = makeTray(directory.path() + "/tray", {5, 6, 7});
    else if (way.drive == Drive::emptyTray)
        drive = makeTray(directory.path() + "/tray", {});
    PlayerProcess player(desktop, drive, directory.path() + "/run");

    const unsigned long window =
        windows.waitForWindow(way.windowTitle, kWindowTimeoutMs, [&player] { return player.isRunning(); });
    ASSERT_NE(window, 0u) << "no window \"" << way.windowTitle << "\" came up; standard error:\n"
                          << player.standardError();
    std::optional<AtSpiClient> reader;
    if (accessibility == Accessibility::on) {
        // The bridge is up once the player is on the bus: its teardown is what is tried.
        reader.emplace(desktop.sessionBusAddress());
        ASSERT_EQ(reader->failure(), "");
        ASSERT_TRUE(reader->waitForApplication(kApplicationName, kWindowTimeoutMs))
            << "the player did not join the accessibility bus";
    }

    const std::size_t beforeTheEnd = player.standardErrorSize();
    if (way.drive == Drive::missing)
        windows.pressKey(window, "Return");
    else
        windows.requestClose(window);

    ASSERT_TRUE(player.waitForExit(kExitTimeoutMs)) << "still running; standard error:\n" << player.standardError();
    EXPECT_FALSE(player.crashed()) << "standard error:\n" << player.standardError();
    EXPECT_EQ(player.exitCode(), 0);
    EXPECT_EQ(foreignLines(player.standardErrorFrom(beforeTheEnd)), "") << "written on the way out";
}

std::string caseName(const testing::TestParamInfo<KestruneExit::ParamType>& info)
{
    const auto& [way, accessibility] = info.param;
    return std::string(way.name) + (accessibility == Accessibility::on ? "_AccessibilityOn" : "_AccessibilityOff");
}

INSTANTIATE_TEST_SUITE_P(WaysOut, KestruneExit,
                         testing::Combine(testing::ValuesIn(kWaysOut),
                                          testing::Values(Accessibility::off, Accessibility::on)),
                         caseName);

} // namespace

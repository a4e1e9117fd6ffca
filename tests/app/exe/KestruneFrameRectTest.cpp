// The real executable started with a stored frame rectangle: one larger than
// the screens is reported and the window comes up at its own size; one the
// screens can show is used, wherever it lies. Either way the player ends with
// exit code 0, and the Close writes back the rectangle that was shown. On a
// virtual X server of 1024 x 768, ended with Alt+F4; on Qt's offscreen
// platform with two screens side by side, ended with SIGTERM.
#include "DesktopSession.h"
#include "ExeTestSupport.h"
#include "IProfile.h"
#include "PlayerProcess.h"
#include "X11Windows.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdint>
#include <initializer_list>
#include <ostream>
#include <string>
#include <vector>

namespace {

// The virtual screen DesktopSession starts.
constexpr int kScreenWidth = 1024;
constexpr int kScreenHeight = 768;

struct Rect {
    std::int32_t left;
    std::int32_t bottom;
    std::int32_t right;
    std::int32_t top;
};

enum class Stored { refused, kept };

struct FrameRectRow {
    const char* name;
    Rect rect;
    Stored stored;
};

const FrameRectRow kRows[] = {
    {"HundredThousandSquare", {0, 0, 100000, 100000}, Stored::refused},
    {"TwentyThousandSquare", {0, 0, 20000, 20000}, Stored::refused},
    {"OnePixelWiderThanTheScreen", {0, 0, kScreenWidth + 1, 460}, Stored::refused},
    {"OnePixelTallerThanTheScreen", {0, 0, 700, kScreenHeight + 1}, Stored::refused},
    {"TheWholeScreen", {0, 0, kScreenWidth, kScreenHeight}, Stored::kept},
    {"SaneSizeOffTheScreen", {-3000, -2000, -3000 + 700, -2000 + 460}, Stored::kept},
};

void PrintTo(const FrameRectRow& row, std::ostream* out)
{
    *out << row.name;
}

std::string bytes(std::initializer_list<std::int32_t> numbers)
{
    std::string value;
    for (const std::int32_t number : numbers)
        for (int byte = 0; byte < 4; ++byte)
            value.push_back(static_cast<char>((static_cast<std::uint32_t>(number) >> (8 * byte)) & 0xffu));
    return value;
}

std::int32_t integerAt(const std::string& value, std::size_t index)
{
    std::uint32_t number = 0;
    for (std::size_t byte = 0; byte < 4; ++byte)
        number |= std::uint32_t(static_cast<unsigned char>(value.at(index * 4 + byte))) << (8 * byte);
    return static_cast<std::int32_t>(number);
}

void writeSettings(const QString& file, const Rect& frameRect)
{
    IProfile profile(file.toLocal8Bit().constData());
    profile.setDefaultApplicationName("Kestrune");
    profile.addOrReplaceElementsWithKeys({
        {"isAutoPlayEnabled", bytes({0})},
        {"isContinousPlayEnabled", bytes({0})},
        {"volume", bytes({100})},
        {"startTimeInTrack", bytes({5000})},
        {"endTimeInTrack", bytes({10000})},
        {"FrameRect", bytes({frameRect.left, frameRect.bottom, frameRect.right, frameRect.top})},
    });
}

class KestruneFrameRect : public testing::TestWithParam<FrameRectRow> {};

TEST_P(KestruneFrameRect, ComesUpAtASizeTheScreenShowsAndEndsWithExitCodeZero)
{
    const FrameRectRow& row = GetParam();
    DesktopSession desktop(DesktopSession::Accessibility::off);
    if (!desktop.unavailable().empty())
        GTEST_SKIP() << "no desktop session on this machine: " << desktop.unavailable();
    X11Windows windows(desktop.display().toStdString());
    ASSERT_TRUE(windows.isOpen()) << "cannot open display " << desktop.display().toStdString();

    QTemporaryDir directory;
    ASSERT_TRUE(directory.isValid());
    const QString run = directory.path() + "/run";
    QDir().mkpath(run);
    const QString settingsFile = run + "/VORML.INI";
    writeSettings(settingsFile, row.rect);
    PlayerProcess player(desktop, makeTray(directory.path() + "/tray", {5, 6, 7}), run);
    const auto running = [&player] { return player.isRunning(); };

    unsigned long window = windows.waitForWindow(kMainWindowTitle, kWindowTimeoutMs, running);
    ASSERT_NE(window, 0u) << "nothing came up; standard error:\n" << player.standardError();
    if (row.stored == Stored::refused) {
        // The settings box (it takes the main window's title) comes first.
        ASSERT_TRUE(windows.isTransient(window)) << "no box reported the rectangle";
        const unsigned long box = window;
        windows.pressKey(box, "Return");
        window = windows.waitForWindow(kMainWindowTitle, kWindowTimeoutMs, running, box);
        ASSERT_NE(window, 0u) << "no main window after the box; standard error:\n" << player.standardError();
    }
    ASSERT_FALSE(windows.isTransient(window)) << "a box came up for a rectangle the screen can show";

    const X11Windows::Size shown = windows.size(window);
    if (row.stored == Stored::kept) {
        EXPECT_EQ(shown.width, row.rect.right - row.rect.left);
        EXPECT_EQ(shown.height, row.rect.top - row.rect.bottom);
    } else {
        EXPECT_GT(shown.width, 0);
        EXPECT_GT(shown.height, 0);
        EXPECT_LE(shown.width, kScreenWidth);
        EXPECT_LE(shown.height, kScreenHeight);
    }

    const std::size_t beforeTheEnd = player.standardErrorSize();
    windows.requestClose(window);
    ASSERT_TRUE(player.waitForExit(kExitTimeoutMs)) << "still running; standard error:\n"
                                                    << player.standardError();
    EXPECT_FALSE(player.crashed()) << "standard error:\n" << player.standardError();
    EXPECT_EQ(player.exitCode(), 0);
    EXPECT_EQ(foreignLines(player.standardErrorFrom(beforeTheEnd)), "") << "written on the way out";

    // The Close wrote the rectangle that was shown: the next start is a clean one.
    IProfile profile(settingsFile.toLocal8Bit().constData());
    const std::string saved = profile.elementWithKey("FrameRect", "Kestrune");
    ASSERT_EQ(saved.size(), 16u);
    EXPECT_EQ(integerAt(saved, 2) - integerAt(saved, 0), shown.width);
    EXPECT_EQ(integerAt(saved, 3) - integerAt(saved, 1), shown.height);
}

INSTANTIATE_TEST_SUITE_P(StoredRectangles, KestruneFrameRect, testing::ValuesIn(kRows),
                         [](const testing::TestParamInfo<FrameRectRow>& info) {
                             return std::string(info.param.name);
                         });

// Two screens of 800 x 600 side by side: the rectangle around them is 1600 x 600.
constexpr const char* kTwoScreens = R"({"screens": [
    {"name": "left", "x": 0, "y": 0, "width": 800, "height": 600},
    {"name": "right", "x": 800, "y": 0, "width": 800, "height": 600}]})";
constexpr int kBothScreensWidth = 1600;
constexpr int kBothScreensHeight = 600;

const FrameRectRow kTwoScreenRows[] = {
    {"HundredThousandSquare", {0, 0, 100000, 100000}, Stored::refused},
    {"OnePixelWiderThanBothScreens", {0, 0, kBothScreensWidth + 1, 460}, Stored::refused},
    {"OnePixelTallerThanTheScreens", {0, 0, 700, kBothScreensHeight + 1}, Stored::refused},
    {"AcrossBothScreens", {100, 50, 100 + 1400, 50 + 460}, Stored::kept},
};

class KestruneFrameRectOnTwoScreens : public testing::TestWithParam<FrameRectRow> {};

// The offscreen platform paints into memory: the player that took the huge
// rectangle died in its first paint. No window system answers the box here;
// the signal ends it and then closes the window, as it does on a desktop.
TEST_P(KestruneFrameRectOnTwoScreens, ComesUpAtASizeTheScreensShowAndEndsWithExitCodeZero)
{
    const FrameRectRow& row = GetParam();
    QTemporaryDir directory;
    ASSERT_TRUE(directory.isValid());
    const QString run = directory.path() + "/run";
    QDir().mkpath(run);
    const QString settingsFile = run + "/VORML.INI";
    writeSettings(settingsFile, row.rect);
    const QString screens = directory.path() + "/screens.json";
    {
        QFile file(screens);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(kTwoScreens);
    }
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        environment.remove(name);
    environment.insert("QT_QPA_PLATFORM", "offscreen:configfile=" + screens);
    environment.insert("DBUS_SESSION_BUS_ADDRESS", "disabled:");
    PlayerProcess player(environment, makeTray(directory.path() + "/tray", {5, 6, 7}), run);

    // The titles profile comes with the main window, after the player has
    // taken the signals over and before it reads the settings.
    const QDeadlineTimer deadline(kWindowTimeoutMs);
    while (!QFileInfo::exists(run + "/VORML._QZ") && player.isRunning() && !deadline.hasExpired())
        QThread::msleep(20);
    ASSERT_TRUE(QFileInfo::exists(run + "/VORML._QZ")) << "the player did not start; standard error:\n"
                                                       << player.standardError();
    player.sendSignal(SIGTERM);

    ASSERT_TRUE(player.waitForExit(kExitTimeoutMs)) << "still running; standard error:\n"
                                                    << player.standardError();
    EXPECT_FALSE(player.crashed()) << "standard error:\n" << player.standardError();
    EXPECT_EQ(player.exitCode(), 0);

    IProfile profile(settingsFile.toLocal8Bit().constData());
    const std::string saved = profile.elementWithKey("FrameRect", "Kestrune");
    ASSERT_EQ(saved.size(), 16u);
    const int savedWidth = integerAt(saved, 2) - integerAt(saved, 0);
    const int savedHeight = integerAt(saved, 3) - integerAt(saved, 1);
    if (row.stored == Stored::kept) {
        EXPECT_EQ(savedWidth, row.rect.right - row.rect.left);
        EXPECT_EQ(savedHeight, row.rect.top - row.rect.bottom);
    } else {
        EXPECT_GT(savedWidth, 0);
        EXPECT_GT(savedHeight, 0);
        EXPECT_LE(savedWidth, kBothScreensWidth);
        EXPECT_LE(savedHeight, kBothScreensHeight);
    }
}

INSTANTIATE_TEST_SUITE_P(StoredRectangles, KestruneFrameRectOnTwoScreens, testing::ValuesIn(kTwoScreenRows),
                         [](const testing::TestParamInfo<FrameRectRow>& info) {
                             return std::string(info.param.name);
                         });

} // namespace

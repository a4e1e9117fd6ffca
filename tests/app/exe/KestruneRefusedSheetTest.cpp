// The real executable with a tray whose sheet names a FIFO as its CD-TEXT
// file, a file that a reader opening it would wait on for ever. The player
// refuses the disc and keeps answering: its window comes up, a screen reader
// finds "Insert an Audio CD", and the good disc put back is played again,
// whether the sheet lies in the tray at the start or takes the place of a good
// disc while the player runs.
#include "AtSpiClient.h"
#include "DesktopSession.h"
#include "ExeTestSupport.h"
#include "PlayerProcess.h"
#include "X11Windows.h"

#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>

namespace {

const char* const kSheetNamingAFifo = "CDTEXTFILE \"cdt\"\n"
                                      "FILE \"disc.bin\" BINARY\n"
                                      "  TRACK 01 AUDIO\n"
                                      "    INDEX 01 00:00:00\n";

enum class When { atStart, inPlaceOfAGoodDisc };

void PrintTo(When when, std::ostream* out)
{
    *out << (when == When::atStart ? "AtStart" : "InPlaceOfAGoodDisc");
}

// Writes the sheet over the tray's disc.cue beside a FIFO named cdt, with a
// modification time that differs from any the old sheet had.
void putSheetNamingAFifo(const std::string& tray)
{
    ASSERT_EQ(::mkfifo((tray + "/cdt").c_str(), 0600), 0);
    const std::string cue = tray + "/disc.cue";
    const auto before = std::filesystem::last_write_time(cue);
    std::ofstream(cue, std::ios::binary | std::ios::trunc) << kSheetNamingAFifo;
    std::filesystem::last_write_time(cue, before + std::chrono::minutes(1));
}

class KestruneRefusedSheet : public testing::TestWithParam<When> {};

TEST_P(KestruneRefusedSheet, TheWindowAnswersAndTheDiscIsRefused)
{
    DesktopSession desktop(DesktopSession::Accessibility::on);
    if (!desktop.unavailable().empty())
        GTEST_SKIP() << "no desktop session with an accessibility bus on this machine: "
                     << desktop.unavailable();
    X11Windows windows(desktop.display().toStdString());
    ASSERT_TRUE(windows.isOpen()) << "cannot open display " << desktop.display().toStdString();

    QTemporaryDir directory;
    ASSERT_TRUE(directory.isValid());
    const QString tray = makeTray(directory.path() + "/tray", {5, 6, 7});
    if (GetParam() == When::atStart)
        putSheetNamingAFifo(tray.toStdString());
    PlayerProcess player(desktop, tray, directory.path() + "/run");

    const unsigned long window =
        windows.waitForWindow(kMainWindowTitle, kWindowTimeoutMs, [&player] { return player.isRunning(); });
    ASSERT_NE(window, 0u) << "the main window did not come up; standard error:\n" << player.standardError();
    AtSpiClient reader(desktop.sessionBusAddress());
    ASSERT_EQ(reader.failure(), "");
    const auto application = reader.waitForApplication(kApplicationName, kWindowTimeoutMs);
    ASSERT_TRUE(application) << "the player did not join the accessibility bus";

    if (GetParam() == When::inPlaceOfAGoodDisc) {
        ASSERT_TRUE(
            reader.waitForLabelHolding(*application, "Number of tracks: 3", kWindowTimeoutMs).has_value())
            << "the good disc was not shown";
        putSheetNamingAFifo(tray.toStdString());
    }
    ASSERT_TRUE(reader.waitForLabelHolding(*application, "Insert an Audio CD", kWindowTimeoutMs).has_value())
        << "the disc was not refused; standard error:\n"
        << player.standardError();
    // The player looks at the tray every second: after a few looks it has
    // tried the sheet, and must still answer and see the good disc come back.
    QThread::msleep(3000);
    makeTray(tray, {5, 6, 7});
    std::filesystem::last_write_time(tray.toStdString() + "/disc.cue",
                                     std::filesystem::last_write_time(tray.toStdString() + "/disc.cue") +
                                         std::chrono::minutes(2));
    EXPECT_TRUE(reader.waitForLabelHolding(*application, "Number of tracks: 3", kWindowTimeoutMs).has_value())
        << "the good disc put back was not shown; standard error:\n"
        << player.standardError();

    windows.requestClose(window);
    ASSERT_TRUE(player.waitForExit(kExitTimeoutMs)) << "still running; standard error:\n"
                                                    << player.standardError();
    EXPECT_FALSE(player.crashed()) << "standard error:\n" << player.standardError();
    EXPECT_EQ(player.exitCode(), 0);
}

INSTANTIATE_TEST_SUITE_P(Trays, KestruneRefusedSheet,
                         testing::Values(When::atStart, When::inPlaceOfAGoodDisc),
                         [](const testing::TestParamInfo<When>& info) {
                             return std::string(info.param == When::atStart ? "AtStart"
                                                                            : "InPlaceOfAGoodDisc");
                         });

} // namespace

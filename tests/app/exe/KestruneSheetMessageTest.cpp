// The real executable refusing a sheet whose FILE line holds a zero byte, an
// escape sequence, a carriage return and a bell: named directly, the sheet is
// refused in the start's error box; lying in a tray, on a line of standard
// error. Both show the whole message, past the zero byte, and show the control
// characters the same way, as '?', rather than cut the message or act on them.
#include "AtSpiClient.h"
#include "DesktopSession.h"
#include "ExeTestSupport.h"
#include "PlayerProcess.h"
#include "X11Windows.h"

#include <QDeadlineTimer>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <fstream>
#include <ostream>
#include <string>

namespace {

using namespace std::string_literals;

// The s suffix makes the string's length run to its closing quote, so the zero byte and everything
// after it reach the file instead of ending the string at "disc.bin".
const std::string kSheet = "FILE \"disc.bin\0tail\x1b[31m\r\a\" BINARY\n"
                           "  TRACK 01 AUDIO\n"
                           "    INDEX 01 00:00:00\n"s;
const std::string kShown =
    "names the data file disc.bin?tail?[31m??; it can be read only when that file lies "
    "next to the sheet and is named like it (disc.bin)";

enum class Where { givenDirectly, inATray };

void PrintTo(Where where, std::ostream* out)
{
    *out << (where == Where::givenDirectly ? "GivenDirectly" : "InATray");
}

class KestruneSheetMessage : public testing::TestWithParam<Where> {};

TEST_P(KestruneSheetMessage, IsShownWholeWithItsControlCharactersAsQuestionMarks)
{
    const bool direct = GetParam() == Where::givenDirectly;
    // Only the error box is read through the accessibility bus; the tray case reads standard
    // error, so it needs no reader.
    DesktopSession desktop(direct ? DesktopSession::Accessibility::on : DesktopSession::Accessibility::off);
    if (!desktop.unavailable().empty())
        GTEST_SKIP() << "no desktop session on this machine: " << desktop.unavailable();
    X11Windows windows(desktop.display().toStdString());
    ASSERT_TRUE(windows.isOpen());

    QTemporaryDir directory;
    ASSERT_TRUE(directory.isValid());
    const QString tray = makeTray(directory.path() + "/tray", {5, 6, 7});
    const QString sheet = tray + "/disc.cue";
    // Binary mode writes the bytes exactly as they are, with no newline translation.
    std::ofstream(sheet.toStdString(), std::ios::binary | std::ios::trunc) << kSheet;
    // The run folder is created by the player process itself; this test makes no folder for it.
    PlayerProcess player(desktop, direct ? sheet : tray, directory.path() + "/run");

    if (direct) {
        AtSpiClient reader(desktop.sessionBusAddress());
        ASSERT_EQ(reader.failure(), "");
        const auto application = reader.waitForApplication(kApplicationName, kWindowTimeoutMs);
        ASSERT_TRUE(application) << "the player did not join the accessibility bus; standard error:\n"
                                 << player.standardError();
        const unsigned long box =
            windows.waitForWindow(kErrorBoxTitle, kWindowTimeoutMs, [&player] { return player.isRunning(); });
        ASSERT_NE(box, 0u) << "no error box came up; standard error:\n" << player.standardError();
        const std::string told =
            reader.waitForLabelHolding(*application, "names the data file", kWindowTimeoutMs).value_or("");
        // A find rather than an equality, since the label may hold more text around the message.
        EXPECT_NE(told.find(kShown), std::string::npos) << "the box says: \"" << told << "\"";
        windows.pressKey(box, "Return");
    } else {
        const unsigned long window = windows.waitForWindow(kMainWindowTitle, kWindowTimeoutMs,
                                                           [&player] { return player.isRunning(); });
        ASSERT_NE(window, 0u) << "the main window did not come up; standard error:\n"
                              << player.standardError();
        // The line can come after the window does, so standard error is polled every 100 ms until
        // it holds the message or the window timeout runs out.
        const QDeadlineTimer deadline(kWindowTimeoutMs);
        while (player.standardError().find("names the data file") == std::string::npos &&
               !deadline.hasExpired())
            QThread::msleep(100);
        const std::string written = player.standardError();
        const std::size_t at = written.find("names the data file");
        ASSERT_NE(at, std::string::npos) << "nothing told; standard error:\n" << written;
        // If no newline follows, find returns npos, and the length npos - at makes substr take the
        // rest of the output.
        const std::string line = written.substr(at, written.find('\n', at) - at);
        // An exact match, so a message cut at the zero byte or one that still holds raw control
        // bytes fails here.
        EXPECT_EQ(line, kShown);
        // A sheet in a tray that is refused leaves the main window up, so the test closes it to
        // let the player exit.
        windows.requestClose(window);
    }

    ASSERT_TRUE(player.waitForExit(kExitTimeoutMs)) << "still running; standard error:\n"
                                                    << player.standardError();
    EXPECT_FALSE(player.crashed()) << "standard error:\n" << player.standardError();
    // A refused sheet is reported, not a failure of the player, so the exit code must still be
    // zero.
    EXPECT_EQ(player.exitCode(), 0);
}

INSTANTIATE_TEST_SUITE_P(Sheets, KestruneSheetMessage, testing::Values(Where::givenDirectly, Where::inATray),
                         [](const testing::TestParamInfo<Where>& info) {
                             // The same names that PrintTo gives, so the test names and the
                             // printed parameters agree.
                             return std::string(info.param == Where::givenDirectly ? "GivenDirectly"
                                                                                   : "InATray");
                         });

} // namespace

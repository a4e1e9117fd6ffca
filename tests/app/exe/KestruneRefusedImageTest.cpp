// The real executable on a tray directory whose image it refuses: the tray
// counts as empty, and standard error says which file and why, once for each
// file it refuses rather than at every look (the player looks every second).
#include "DesktopSession.h"
#include "ExeTestSupport.h"
#include "PlayerProcess.h"
#include "X11Windows.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <ostream>
#include <thread>

namespace {

// Long enough for several of the player's looks at the tray.
constexpr auto kSeveralLooks = std::chrono::milliseconds(4500);

// One refused tray: the file put beside disc.bin, its whole content, a part of the reason the
// standard error line must hold, and when it is written.
struct RefusedImage {
    const char* name;
    const char* file; // beside disc.bin
    const char* bytes;
    const char* reason;
    bool fromTheStart; // else dropped into the tray once the window is up
};

// A TOC sheet written before the player starts, and a CUE sheet whose only track is 02, written
// once the window is up.
const RefusedImage kRefusedImages[] = {
    {"TocFileFromTheStart", "disc.toc", "CD_DA\nTRACK AUDIO\nDATAFILE \"disc.bin\"\n",
     "only CUE sheets (.cue) can be played", true},
    {"BadSheetDroppedInLater", "disc.cue",
     "FILE \"disc.bin\" BINARY\n  TRACK 02 AUDIO\n    INDEX 01 00:00:00\n", "where track 1 belongs", false},
};

void PrintTo(const RefusedImage& image, std::ostream* out)
{
    *out << image.name;
}

// Truncates, so the file holds exactly `text`; binary mode leaves the newlines as they are.
void writeText(const std::string& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

// Counts lines, not occurrences: "a\nab\n" with "a" gives 2. The last line counts even without a
// newline, and a trailing newline adds no empty line.
std::size_t linesWith(const std::string& text, const std::string& part)
{
    std::size_t lines = 0;
    for (std::size_t start = 0; start < text.size();) {
        std::size_t end = text.find('\n', start);
        end = end == std::string::npos ? text.size() : end;
        if (text.substr(start, end - start).find(part) != std::string::npos)
            ++lines;
        // Past a final newline, start equals text.size() and the loop ends.
        start = end + 1;
    }
    return lines;
}

// Polls every 100 ms. The condition is tried before the deadline is checked, so even a zero
// timeout gets one try.
bool waitUntil(const std::function<bool()>& condition, int timeoutMs)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return true;
}

class KestruneRefusedImage : public testing::TestWithParam<RefusedImage> {};

TEST_P(KestruneRefusedImage, IsToldOnceOnStandardErrorAndAgainWhenTheFileChanges)
{
    const RefusedImage& image = GetParam();
    DesktopSession desktop(DesktopSession::Accessibility::off);
    if (!desktop.unavailable().empty())
        GTEST_SKIP() << "no desktop session on this machine: " << desktop.unavailable();
    X11Windows windows(desktop.display().toStdString());
    ASSERT_TRUE(windows.isOpen()) << "cannot open display " << desktop.display().toStdString();

    QTemporaryDir directory;
    ASSERT_TRUE(directory.isValid());
    const QString tray = makeTray(directory.path() + "/tray", {5, 6, 7});
    const std::string file = (std::filesystem::path(tray.toStdString()) / image.file).string();
    // The tray keeps disc.bin but loses its good sheet, so the refused file is the only image
    // offered.
    std::filesystem::remove(tray.toStdString() + "/disc.cue");
    if (image.fromTheStart)
        writeText(file, image.bytes);
    PlayerProcess player(desktop, tray, directory.path() + "/run");
    const unsigned long window =
        windows.waitForWindow(kMainWindowTitle, kWindowTimeoutMs, [&player] { return player.isRunning(); });
    ASSERT_NE(window, 0u) << "no main window came up; standard error:\n" << player.standardError();
    if (!image.fromTheStart)
        writeText(file, image.bytes);

    // Counts the standard error lines that name the refused file by its full path.
    const auto told = [&] { return linesWith(player.standardError(), file); };
    ASSERT_TRUE(waitUntil([&] { return told() >= 1; }, kWindowTimeoutMs))
        << "nothing told about " << file << "; standard error:\n"
        << player.standardError();
    // Waits through several looks at the tray; the count must still be one, so the player does not
    // tell again at each look.
    std::this_thread::sleep_for(kSeveralLooks);
    const std::string written = player.standardError();
    EXPECT_EQ(linesWith(written, file), 1u) << written;
    const std::size_t at = written.find(file);
    // The line holding the first mention runs from just after the newline before it, or from the
    // start of the text, to the next newline.
    const std::size_t lineStart =
        written.rfind('\n', at) == std::string::npos ? 0 : written.rfind('\n', at) + 1;
    const std::string line = written.substr(lineStart, written.find('\n', at) - lineStart);
    EXPECT_EQ(line.rfind("kestrune: ", 0), 0u) << line;
    EXPECT_NE(line.find(image.reason), std::string::npos) << line;

    // Written again, it is another refused file.
    std::filesystem::last_write_time(file, std::filesystem::last_write_time(file) + std::chrono::minutes(1));
    ASSERT_TRUE(waitUntil([&] { return told() >= 2; }, kWindowTimeoutMs))
        << "nothing told after " << file << " changed; standard error:\n"
        << player.standardError();
    std::this_thread::sleep_for(kSeveralLooks);
    EXPECT_EQ(told(), 2u) << player.standardError();

    windows.requestClose(window);
    ASSERT_TRUE(player.waitForExit(kExitTimeoutMs)) << "still running; standard error:\n"
                                                    << player.standardError();
    EXPECT_FALSE(player.crashed());
    EXPECT_EQ(player.exitCode(), 0);
}

// Gives each case its own name, for example
// Trays/KestruneRefusedImage.IsToldOnceOnStandardErrorAndAgainWhenTheFileChanges/TocFileFromTheStart.
std::string caseName(const testing::TestParamInfo<RefusedImage>& info)
{
    return info.param.name;
}

INSTANTIATE_TEST_SUITE_P(Trays, KestruneRefusedImage, testing::ValuesIn(kRefusedImages), caseName);

} // namespace

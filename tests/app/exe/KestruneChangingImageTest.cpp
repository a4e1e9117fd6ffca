// The real executable on images whose files change while it watches them, read
// as a screen reader reads the display lines: an image copied into the tray
// piece by piece shows as one disc, the whole one, once the copy is over; and
// a sheet named as the drive whose data file is cut while it plays is taken
// out and said to be refused, rather than played on as silence.
#include "AtSpiClient.h"
#include "DesktopSession.h"
#include "ExeTestSupport.h"
#include "PlayerProcess.h"
#include "StoredSettings.h"
#include "X11Windows.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

// Three tracks of 20 s: 10.6 MB of data, eleven pieces of a copy.
const std::vector<std::uint32_t> kTracksSeconds{20, 20, 20};
const char* const kWholeDiscTotal = " Total playing time: 0h 1min 0sec";
constexpr std::size_t kPieceBytes = 1024 * 1024;
// Half the player's one-second look, so that each look finds the data file
// grown since the last one, even on a busy machine.
constexpr int kPieceEveryMs = 500;
constexpr int kTreeEveryMs = 100;

std::string fileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::function<bool(const std::string&)> holding(const std::string& part)
{
    return [part](const std::string& label) { return label.find(part) != std::string::npos; };
}

// The player's lines on standard error that name `file`.
std::string linesNaming(const std::string& written, const std::string& file)
{
    std::string lines;
    for (std::size_t start = 0; start < written.size();) {
        std::size_t end = written.find('\n', start);
        end = end == std::string::npos ? written.size() : end + 1;
        const std::string line = written.substr(start, end - start);
        if (line.find(file) != std::string::npos)
            lines += line;
        start = end;
    }
    return lines;
}

// The desktop with its screen reader, and the player on a drive, its window up.
class ChangingImage : public testing::Test {
protected:
    void SetUp() override
    {
        if (!desktop.unavailable().empty())
            GTEST_SKIP() << "no desktop session with an accessibility bus on this machine: "
                         << desktop.unavailable();
        ASSERT_TRUE(windows.isOpen()) << "cannot open display " << desktop.display().toStdString();
        ASSERT_TRUE(directory.isValid());
        ASSERT_TRUE(QDir().mkpath(run()));
    }

    QString run() const { return directory.path() + "/run"; }

    void startPlayer(const QString& drive)
    {
        player.emplace(desktop, drive, run());
        window =
            windows.waitForWindow(kMainWindowTitle, kWindowTimeoutMs, [this] { return player->isRunning(); });
        ASSERT_NE(window, 0u) << "the main window did not come up; standard error:\n"
                              << player->standardError();
        reader.emplace(desktop.sessionBusAddress());
        ASSERT_EQ(reader->failure(), "");
        application = reader->waitForApplication(kApplicationName, kWindowTimeoutMs);
        ASSERT_TRUE(application) << "the player did not join the accessibility bus";
    }

    void closePlayer()
    {
        windows.requestClose(window);
        ASSERT_TRUE(player->waitForExit(kExitTimeoutMs)) << "still running; standard error:\n"
                                                         << player->standardError();
        EXPECT_FALSE(player->crashed()) << "standard error:\n" << player->standardError();
        EXPECT_EQ(player->exitCode(), 0);
    }

    DesktopSession desktop{DesktopSession::Accessibility::on};
    X11Windows windows{desktop.display().toStdString()};
    QTemporaryDir directory;
    std::optional<PlayerProcess> player;
    unsigned long window = 0;
    std::optional<AtSpiClient> reader;
    std::optional<AtSpiClient::Object> application;
};

TEST_F(ChangingImage, ACopyIntoTheTrayShowsOnlyTheWholeDiscOnceItIsOver)
{
    const std::string source = makeTray(directory.path() + "/source", kTracksSeconds).toStdString();
    const QString tray = makeTray(directory.path() + "/tray", {});
    // Play on insertion: each disc the player took in would play.
    writeSettings(run() + "/VORML.INI", {.autoPlay = true});
    startPlayer(tray);
    if (HasFatalFailure())
        return;
    ASSERT_TRUE(
        reader->waitForLabel(*application, holding("Insert an Audio CD"), kWindowTimeoutMs).has_value());

    // The sheet, then its data in pieces, as a copy from a slow disk writes them.
    const std::string cue = tray.toStdString() + "/disc.cue";
    std::ofstream(cue, std::ios::binary) << fileBytes(source + "/disc.cue");
    std::atomic<bool> copied = false;
    std::thread copy([&] {
        const std::string data = fileBytes(source + "/disc.bin");
        std::ofstream out(tray.toStdString() + "/disc.bin", std::ios::binary);
        for (std::size_t at = 0; at < data.size(); at += kPieceBytes) {
            out.write(data.data() + at,
                      static_cast<std::streamsize>(std::min(kPieceBytes, data.size() - at)));
            out.flush();
            std::this_thread::sleep_for(std::chrono::milliseconds(kPieceEveryMs));
        }
        copied = true;
    });

    // Every total the window shows, from the first piece until the whole disc has shown.
    std::set<std::string> totals;
    const QDeadlineTimer deadline(kWindowTimeoutMs);
    while (!deadline.hasExpired() && !(copied && totals.count(kWholeDiscTotal) != 0)) {
        for (const std::string& label : reader->labels(*application)) {
            if (label.find("Total playing time") != std::string::npos)
                totals.insert(label);
        }
        QThread::msleep(kTreeEveryMs);
    }
    copy.join();
    std::string shown;
    for (const std::string& total : totals)
        shown += "  \"" + total + "\"\n";
    EXPECT_EQ(totals, std::set<std::string>{kWholeDiscTotal}) << "the totals shown:\n" << shown;
    EXPECT_EQ(linesNaming(player->standardError(), cue), "") << "nothing is said about a copy in progress";
    closePlayer();
}

TEST_F(ChangingImage, ASheetNamedAsTheDriveWhoseDataIsCutIsTakenOutAndRefused)
{
    const std::string cue =
        makeTray(directory.path() + "/images", kTracksSeconds).toStdString() + "/disc.cue";
    startPlayer(QString::fromStdString(cue));
    if (HasFatalFailure())
        return;
    windows.pressKey(window, "p");
    // The position line of track 1 once its time has moved on.
    const auto playing = [](const std::string& label) {
        return label.rfind("   1         00:0", 0) == 0 && label.compare(13, 5, "00:00") != 0;
    };
    ASSERT_TRUE(reader->waitForLabel(*application, playing, kWindowTimeoutMs).has_value())
        << "the disc did not play; standard error:\n"
        << player->standardError();

    const std::string data = directory.path().toStdString() + "/images/disc.bin";
    ASSERT_EQ(::truncate(data.c_str(), 0), 0);
    EXPECT_TRUE(
        reader->waitForLabel(*application, holding("Insert an Audio CD"), kWindowTimeoutMs).has_value())
        << "the disc was not taken out; standard error:\n"
        << player->standardError();
    const QDeadlineTimer deadline(kWindowTimeoutMs);
    while (linesNaming(player->standardError(), cue).empty() && !deadline.hasExpired())
        QThread::msleep(kTreeEveryMs);
    EXPECT_NE(linesNaming(player->standardError(), cue), "")
        << "nothing said about the cut image; standard error:\n"
        << player->standardError();
    closePlayer();
}

} // namespace

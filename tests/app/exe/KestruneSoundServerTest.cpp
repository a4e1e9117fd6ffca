// The real executable against a sound server of its own (`pulseaudio -n` with
// a null sink, on a private socket given through PULSE_SERVER) that misbehaves
// as real ones do: killed and started again, missing at the start and started
// later, its sink unloaded and loaded again, stopped (SIGSTOP) so that it takes
// connections and answers nothing. The sound must come back without a restart
// of the player, each outage must be told once, and no stalled server may keep
// the window from coming up or the player from ending.
#include "DesktopSession.h"
#include "ExeTestSupport.h"
#include "PlayerProcess.h"
#include "SoundServer.h"
#include "X11Windows.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>

namespace {

constexpr int kPollMs = 100;
// Generous: the player tries again every few seconds, and the machine may be busy.
constexpr int kSoundBackTimeoutMs = 20000;
// The window, and the end, with a stalled server: the player used to wait 30 s for it.
constexpr int kStalledWindowTimeoutMs = 10000;
// Longer than two of the player's tries to connect again.
constexpr unsigned long kOutageMs = 7000;
// A resume on a large stream buffer, as the player was seen to fail it.
constexpr int kResumeHeardWithinMs = 5000;

const char* const kOutageLine = "playing on without sound";

std::size_t countOf(const std::string& text, const std::string& what)
{
    std::size_t count = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size()))
        ++count;
    return count;
}

// The first of the player's lines that tells of an outage, with its newline.
std::string firstOutageLine(const std::string& errors)
{
    const std::size_t at = errors.find(kOutageLine);
    if (at == std::string::npos)
        return {};
    const std::size_t newline = errors.rfind('\n', at);
    const std::size_t start = newline == std::string::npos ? 0 : newline + 1;
    const std::size_t end = errors.find('\n', at);
    return errors.substr(start, end == std::string::npos ? std::string::npos : end + 1 - start);
}

// Waits until the player has written `lines` outage lines in all, for up to timeoutMs.
bool waitForOutageLines(const PlayerProcess& player, std::size_t lines, int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    while (countOf(player.standardError(), kOutageLine) < lines) {
        if (deadline.hasExpired() || !player.isRunning())
            return false;
        QThread::msleep(kPollMs);
    }
    return true;
}

// The desktop, the server and the player on a disc long enough to play
// through the whole test, its window up.
class SoundServerFixture : public testing::Test {
protected:
    void SetUp() override
    {
        if (!desktop.unavailable().empty())
            GTEST_SKIP() << "no desktop session on this machine: " << desktop.unavailable();
        if (!server.unavailable().empty())
            GTEST_SKIP() << "no sound server can be started here: " << server.unavailable();
        ASSERT_TRUE(windows.isOpen()) << "cannot open display " << desktop.display().toStdString();
        ASSERT_TRUE(directory.isValid());
    }

    void startPlayer()
    {
        const PlayerEnvironment address("PULSE_SERVER", server.address());
        player.emplace(desktop, makeTray(directory.path() + "/tray", {300}), directory.path() + "/run");
        started.start();
    }

    unsigned long waitForWindow(int timeoutMs)
    {
        return windows.waitForWindow(kMainWindowTitle, timeoutMs, [this] { return player->isRunning(); });
    }

    // Starts the server, skipping the test where it cannot come up.
    void startServer()
    {
        if (!server.start())
            GTEST_SKIP() << "no sound server can be started here: " << server.unavailable();
    }

    std::string report()
    {
        return "sink inputs:\n" + server.sinkInputs() + "standard error:\n" + player->standardError();
    }

    DesktopSession desktop{DesktopSession::Accessibility::off};
    X11Windows windows{desktop.display().toStdString()};
    SoundServer server;
    QTemporaryDir directory;
    std::optional<PlayerProcess> player;
    QElapsedTimer started;
};

enum class Start { serverUp, serverAbsent };
// Whether Play is pressed at the start, or only once the outage is over.
enum class Play { atTheStart, afterTheOutage };

struct Outage {
    const char* name;
    Start start;
    Play play;
    // Takes the sound away; false when it could not.
    bool (*takeAway)(SoundServer& server);
    // Gives it back; false when it could not.
    bool (*giveBack)(SoundServer& server);
    // How the outage's line begins, with the server's address for %s.
    const char* told;
};

bool killServer(SoundServer& server)
{
    server.kill();
    return true;
}

bool startServerAgain(SoundServer& server)
{
    return server.start();
}

const char* const kStoppedPlaying = "kestrune: The sound server stopped playing";

const Outage kOutages[] = {
    {"ServerKilledAndStartedAgain", Start::serverUp, Play::atTheStart, killServer, startServerAgain,
     kStoppedPlaying},
    {"ServerKilledWhileStoppedAndStartedAgain", Start::serverUp, Play::afterTheOutage, killServer,
     startServerAgain, kStoppedPlaying},
    {"ServerAbsentAtStartAndStartedLater", Start::serverAbsent, Play::atTheStart, nullptr, startServerAgain,
     "kestrune: No sound server was found (last tried: %s); playing on without sound\n"},
    {"SinkUnloadedAndLoadedAgain", Start::serverUp, Play::atTheStart,
     [](SoundServer& s) { return s.unloadSink(); }, [](SoundServer& s) { return s.loadSink(); },
     kStoppedPlaying},
};

void PrintTo(const Outage& outage, std::ostream* out)
{
    *out << outage.name;
}

class SoundComesBack : public SoundServerFixture, public testing::WithParamInterface<Outage> {};

TEST_P(SoundComesBack, AfterTheOutageWithoutARestartAndTheOutageIsToldOnce)
{
    const Outage& outage = GetParam();
    if (outage.start == Start::serverUp)
        startServer();
    if (IsSkipped() || HasFatalFailure())
        return;
    startPlayer();
    const unsigned long window = waitForWindow(kWindowTimeoutMs);
    ASSERT_NE(window, 0u) << "no window; standard error:\n" << player->standardError();
    if (outage.play == Play::atTheStart)
        windows.pressKey(window, "p");

    if (outage.start == Start::serverUp) {
        if (outage.play == Play::atTheStart)
            ASSERT_TRUE(server.hearsSound(kSoundBackTimeoutMs)) << "no sound before the outage; " << report();
        else
            ASSERT_TRUE(server.waitForStream(kSoundBackTimeoutMs))
                << "no stream before the outage; " << report();
        EXPECT_EQ(countOf(player->standardError(), kOutageLine), 0u) << player->standardError();
        ASSERT_TRUE(outage.takeAway(server)) << report();
    }
    ASSERT_TRUE(waitForOutageLines(*player, 1, kSoundBackTimeoutMs))
        << "the outage was not told; " << report();
    std::string told = outage.told;
    if (const std::size_t at = told.find("%s"); at != std::string::npos)
        told.replace(at, 2, server.address().toStdString());
    EXPECT_EQ(firstOutageLine(player->standardError()).rfind(told, 0), 0u)
        << "the line should begin: " << told << "\n"
        << report();
    // Not a wait for anything: the outage lasts a while, as a real one does.
    QThread::msleep(kOutageMs);
    ASSERT_TRUE(outage.giveBack(server)) << "could not end the outage: " << server.unavailable();
    if (outage.play == Play::afterTheOutage)
        windows.pressKey(window, "p");

    EXPECT_TRUE(server.hearsSound(kSoundBackTimeoutMs)) << "the sound did not come back; " << report();
    EXPECT_NE(server.sinkInputs(), "") << "no stream of the player's";
    EXPECT_TRUE(player->isRunning());
    EXPECT_EQ(countOf(player->standardError(), kOutageLine), 1u)
        << "one line for the outage, not one per try:\n"
        << player->standardError();
}

INSTANTIATE_TEST_SUITE_P(Outages, SoundComesBack, testing::ValuesIn(kOutages),
                         [](const testing::TestParamInfo<Outage>& info) {
                             return std::string(info.param.name);
                         });

// A user may ask every stream for a large buffer (PULSE_LATENCY_MSEC); the
// server then holds back the start of a stream until much of it is filled.
class LargeStreamBuffer : public SoundServerFixture, public testing::WithParamInterface<int> {};

TEST_P(LargeStreamBuffer, ResumePlaysOn)
{
    startServer();
    if (IsSkipped() || HasFatalFailure())
        return;
    {
        const PlayerEnvironment buffer("PULSE_LATENCY_MSEC", QString::number(GetParam()));
        startPlayer();
    }
    const unsigned long window = waitForWindow(kWindowTimeoutMs);
    ASSERT_NE(window, 0u) << "no window; standard error:\n" << player->standardError();
    windows.pressKey(window, "p");
    ASSERT_TRUE(server.hearsSound(kSoundBackTimeoutMs)) << "no sound from the play; " << report();
    for (int round = 1; round <= 3; ++round) {
        SCOPED_TRACE("pause and resume " + std::to_string(round));
        windows.pressKey(window, "Pause");
        ASSERT_TRUE(server.hearsSilence(kSoundBackTimeoutMs)) << "the pause was not heard; " << report();
        QThread::msleep(1000);
        windows.pressKey(window, "Pause");
        ASSERT_TRUE(server.hearsSound(kResumeHeardWithinMs)) << "no sound after the resume; " << report();
    }
}

INSTANTIATE_TEST_SUITE_P(Buffers, LargeStreamBuffer, testing::Values(400, 500, 1000),
                         [](const testing::TestParamInfo<int>& info) {
                             return "Of" + std::to_string(info.param) + "ms";
                         });

enum class Stalled { beforeTheStart, whilePlaying };

struct Stall {
    const char* name;
    Stalled when;
};

const Stall kStalls[] = {
    {"BeforeTheStart", Stalled::beforeTheStart},
    {"WhilePlaying", Stalled::whilePlaying},
};

void PrintTo(const Stall& stall, std::ostream* out)
{
    *out << stall.name;
}

class StalledServer : public SoundServerFixture, public testing::WithParamInterface<Stall> {};

TEST_P(StalledServer, NeitherHoldsTheWindowNorKeepsThePlayerFromEnding)
{
    const Stall& stall = GetParam();
    startServer();
    if (IsSkipped() || HasFatalFailure())
        return;
    if (stall.when == Stalled::beforeTheStart)
        server.stall();
    startPlayer();
    const unsigned long window = waitForWindow(kStalledWindowTimeoutMs);
    ASSERT_NE(window, 0u) << "no window within " << kStalledWindowTimeoutMs
                          << " ms while the server is stalled; standard error:\n"
                          << player->standardError();
    windows.pressKey(window, "p");
    if (stall.when == Stalled::beforeTheStart) {
        // Playing asks the server again; the player must not wait for it then either.
        ASSERT_TRUE(waitForOutageLines(*player, 1, kSoundBackTimeoutMs))
            << "the outage was not told; " << report();
    } else {
        ASSERT_TRUE(server.hearsSound(kSoundBackTimeoutMs)) << "no sound before the stall; " << report();
        server.stall();
        // Each change drops what the stalled server holds.
        for (const char* key : {"s", "p", "+"})
            windows.pressKey(window, key);
    }

    windows.requestClose(window);
    ASSERT_TRUE(player->waitForExit(kStalledWindowTimeoutMs)) << "still running; standard error:\n"
                                                              << player->standardError();
    EXPECT_FALSE(player->crashed()) << "standard error:\n" << player->standardError();
    EXPECT_EQ(player->exitCode(), 0);
}

INSTANTIATE_TEST_SUITE_P(Stalls, StalledServer, testing::ValuesIn(kStalls),
                         [](const testing::TestParamInfo<Stall>& info) {
                             return std::string(info.param.name);
                         });

} // namespace

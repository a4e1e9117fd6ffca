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
#include "X11Windows.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <ostream>
#include <string>

namespace {

constexpr int kServerStartTimeoutMs = 10000;
constexpr int kToolTimeoutMs = 5000;
constexpr int kPollMs = 100;
// Sound is looked for in pieces of this length of the sink's monitor.
constexpr int kListenMs = 1000;
// Generous: the player tries again every few seconds, and the machine may be busy.
constexpr int kSoundBackTimeoutMs = 20000;
// The window, and the end, with a stalled server: the player used to wait 30 s for it.
constexpr int kStalledWindowTimeoutMs = 10000;
// Longer than two of the player's tries to connect again.
constexpr unsigned long kOutageMs = 7000;
// A resume on a large stream buffer, as the player was seen to fail it.
constexpr int kResumeHeardWithinMs = 5000;
// A sample of the test disc's tones (they peak at 8231) rather than silence.
constexpr int kSoundLevel = 100;

const char* const kOutageLine = "playing on without sound";

// A PulseAudio server of this test's own: nothing but a null sink named
// "player" and a socket in a temporary directory, so that it never meets the
// machine's server or another test's.
class SoundServer {
public:
    SoundServer()
    {
        for (const char* program : {"pulseaudio", "pactl", "parec"}) {
            if (QStandardPaths::findExecutable(program).isEmpty()) {
                missing =
                    std::string(program) + " is not installed (Debian packages pulseaudio, pulseaudio-utils)";
                return;
            }
        }
        if (!directory.isValid())
            missing = "no temporary directory for the sound server";
    }
    ~SoundServer() { kill(); }
    SoundServer(const SoundServer&) = delete;
    SoundServer& operator=(const SoundServer&) = delete;

    // Empty when a server can be started here; otherwise why not.
    const std::string& unavailable() const { return missing; }
    // What a client names to reach the server (PULSE_SERVER), whether it runs or not.
    QString address() const { return "unix:" + directory.path() + "/native"; }

    // Starts it and waits until it answers; false (with unavailable() saying
    // why) when it does not.
    bool start()
    {
        process = std::make_unique<QProcess>();
        process->setProcessEnvironment(environment());
        process->setProcessChannelMode(QProcess::MergedChannels);
        process->setStandardOutputFile(directory.path() + "/server.out", QIODevice::Append);
        process->start(
            QStandardPaths::findExecutable("pulseaudio"),
            {"-n", "--daemonize=no", "--exit-idle-time=-1", "--use-pid-file=no", "--realtime=no",
             "--high-priority=no", "-L", "module-null-sink sink_name=player", "-L",
             "module-native-protocol-unix socket=" + directory.path() + "/native auth-anonymous=1"});
        if (!process->waitForStarted(kServerStartTimeoutMs)) {
            missing = "pulseaudio did not start: " + process->errorString().toStdString();
            return false;
        }
        const QDeadlineTimer deadline(kServerStartTimeoutMs);
        while (!deadline.hasExpired()) {
            if (process->state() == QProcess::NotRunning)
                break;
            if (pactl({"info"}))
                return true;
            QThread::msleep(kPollMs);
        }
        missing = "pulseaudio did not come up on its socket";
        return false;
    }

    // As a crash ends it.
    void kill()
    {
        if (!process || process->state() == QProcess::NotRunning)
            return;
        ::kill(static_cast<pid_t>(process->processId()), SIGCONT);
        process->kill();
        process->waitForFinished(kToolTimeoutMs);
    }
    // Stopped, it keeps its socket: connections are taken and never answered.
    void stall() { signal(SIGSTOP); }
    void resume() { signal(SIGCONT); }

    bool unloadSink()
    {
        const std::optional<std::string> modules = pactl({"list", "short", "modules"});
        if (!modules)
            return false;
        // "<index>\tmodule-null-sink\t<arguments>"
        const std::size_t at = modules->find("\tmodule-null-sink");
        if (at == std::string::npos)
            return false;
        const std::size_t lineStart = modules->rfind('\n', at);
        const std::string index = modules->substr(lineStart == std::string::npos ? 0 : lineStart + 1,
                                                  at - (lineStart == std::string::npos ? 0 : lineStart + 1));
        return pactl({"unload-module", QString::fromStdString(index)}).has_value();
    }
    bool loadSink() { return pactl({"load-module", "module-null-sink", "sink_name=player"}).has_value(); }

    // Listens to the sink's monitor until a sample of sound comes, for up to
    // timeoutMs; false when only silence (or nothing) came.
    bool hearsSound(int timeoutMs)
    {
        const QDeadlineTimer deadline(timeoutMs);
        while (!deadline.hasExpired()) {
            if (listen())
                return true;
            QThread::msleep(kPollMs);
        }
        return false;
    }

    // Listens until a whole piece of the monitor is silent, for up to timeoutMs.
    bool hearsSilence(int timeoutMs)
    {
        const QDeadlineTimer deadline(timeoutMs);
        while (!deadline.hasExpired()) {
            if (!listen())
                return true;
        }
        return false;
    }

    // Waits for a stream of the player's to be there, for up to timeoutMs.
    bool waitForStream(int timeoutMs)
    {
        const QDeadlineTimer deadline(timeoutMs);
        while (pactl({"list", "short", "sink-inputs"}).value_or("").empty()) {
            if (deadline.hasExpired())
                return false;
            QThread::msleep(kPollMs);
        }
        return true;
    }

    // Lines of `pactl list short sink-inputs`: the streams playing into the server.
    std::string sinkInputs() { return pactl({"list", "short", "sink-inputs"}).value_or("(no answer)"); }

private:
    QProcessEnvironment environment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("XDG_RUNTIME_DIR", directory.path());
        env.insert("PULSE_RUNTIME_PATH", directory.path() + "/runtime");
        env.insert("HOME", directory.path());
        env.insert("PULSE_SERVER", address());
        env.insert("LC_ALL", "C");
        return env;
    }

    void signal(int number)
    {
        if (process && process->state() != QProcess::NotRunning)
            ::kill(static_cast<pid_t>(process->processId()), number);
    }

    std::optional<std::string> pactl(const QStringList& arguments)
    {
        QProcess tool;
        tool.setProcessEnvironment(environment());
        tool.start(QStandardPaths::findExecutable("pactl"), arguments);
        if (!tool.waitForFinished(kToolTimeoutMs)) {
            tool.kill();
            tool.waitForFinished(kToolTimeoutMs);
            return std::nullopt;
        }
        if (tool.exitStatus() != QProcess::NormalExit || tool.exitCode() != 0)
            return std::nullopt;
        return tool.readAllStandardOutput().toStdString();
    }

    // One piece of the monitor: true as soon as a sample above silence comes.
    bool listen()
    {
        QProcess recorder;
        recorder.setProcessEnvironment(environment());
        recorder.start(QStandardPaths::findExecutable("parec"),
                       {"--raw", "--format=s16le", "--rate=44100", "--channels=2", "-d", "player.monitor"});
        bool heard = false;
        QByteArray pending;
        const QDeadlineTimer deadline(kListenMs);
        while (!heard && !deadline.hasExpired() && recorder.state() != QProcess::NotRunning) {
            recorder.waitForReadyRead(kPollMs);
            pending += recorder.readAllStandardOutput();
            const std::size_t samples = static_cast<std::size_t>(pending.size()) / 2;
            for (std::size_t i = 0; i < samples && !heard; ++i) {
                std::int16_t sample = 0;
                std::memcpy(&sample, pending.constData() + 2 * i, 2);
                heard = std::abs(int{sample}) > kSoundLevel;
            }
            pending.remove(0, static_cast<qsizetype>(samples * 2));
        }
        recorder.kill();
        recorder.waitForFinished(kToolTimeoutMs);
        return heard;
    }

    QTemporaryDir directory;
    std::unique_ptr<QProcess> process;
    std::string missing;
};

// The player takes PULSE_SERVER (the server's address) and PULSE_LATENCY_MSEC
// (the stream buffer a user may ask for) from this process's environment, as
// a desktop session hands them down; put back after.
class PlayerEnvironment {
public:
    PlayerEnvironment(const char* name, const QString& value)
        : name(name), before(qgetenv(name)), wasSet(qEnvironmentVariableIsSet(name))
    {
        qputenv(name, value.toLocal8Bit());
    }
    ~PlayerEnvironment()
    {
        if (wasSet)
            qputenv(name, before);
        else
            qunsetenv(name);
    }
    PlayerEnvironment(const PlayerEnvironment&) = delete;
    PlayerEnvironment& operator=(const PlayerEnvironment&) = delete;

private:
    const char* name;
    QByteArray before;
    bool wasSet;
};

std::size_t countOf(const std::string& text, const std::string& what)
{
    std::size_t count = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size()))
        ++count;
    return count;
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

const Outage kOutages[] = {
    {"ServerKilledAndStartedAgain", Start::serverUp, Play::atTheStart, killServer, startServerAgain},
    {"ServerKilledWhileStoppedAndStartedAgain", Start::serverUp, Play::afterTheOutage, killServer,
     startServerAgain},
    {"ServerAbsentAtStartAndStartedLater", Start::serverAbsent, Play::atTheStart, nullptr, startServerAgain},
    {"SinkUnloadedAndLoadedAgain", Start::serverUp, Play::atTheStart,
     [](SoundServer& s) { return s.unloadSink(); }, [](SoundServer& s) { return s.loadSink(); }},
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

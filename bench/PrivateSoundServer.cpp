/*
 * Drives a private PulseAudio server and its command-line tools for the sound benchmarks. start()
 * launches it with a null sink and a socket in the given directory, then feedZeros keeps a pacat
 * stream of silence flowing into the sink. firstSound reads the sink's monitor with parec to time
 * the first non-silent frame. Every tool runs with environment(), so it reaches this server only,
 * and kill() tears down the feeder and the server, resuming one that stall() stopped.
 */
#include "PrivateSoundServer.h"

#include <QDeadlineTimer>
#include <QThread>

#include <signal.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

// Bounds the server's start, each pactl call, and the final wait after a kill.
constexpr int kServerTimeoutMs = 10000;
constexpr int kPollMs = 10;
// The test disc's tones peak at 8231; silence is 0.
constexpr int kSoundLevel = 100;
// Must match the --rate=44100 given to parec and pacat, because frame counts are turned into
// milliseconds with it.
constexpr double kRate = 44100;
// How long to go on reading the monitor after the first sound, to time it better.
constexpr int kRefineMs = 1500;

} // namespace

std::optional<qint64> PrivateSoundServer::start(const QElapsedTimer& clock)
{
    process = std::make_unique<QProcess>();
    process->setProcessEnvironment(environment());
    process->setStandardOutputFile(directory + "/server.out", QIODevice::Append);
    process->setStandardErrorFile(directory + "/server.out", QIODevice::Append);
    // -n skips the default configuration; the two -L modules give the null sink "player" and an
    // anonymous unix socket in the directory.
    process->start("pulseaudio",
                   {"-n", "--daemonize=no", "--exit-idle-time=-1", "--use-pid-file=no", "--realtime=no",
                    "--high-priority=no", "-L", "module-null-sink sink_name=player", "-L",
                    "module-native-protocol-unix socket=" + directory + "/native auth-anonymous=1"});
    if (!process->waitForStarted(kServerTimeoutMs))
        return std::nullopt;
    const QDeadlineTimer deadline(kServerTimeoutMs);
    // Polls `pactl info` every 10 ms until it answers, the deadline passes, or the server exits.
    while (!deadline.hasExpired() && process->state() == QProcess::Running) {
        if (pactl({"info"})) {
            // The time is taken before feedZeros, so it is the moment the server first answered.
            const qint64 up = clock.elapsed();
            feedZeros();
            return up;
        }
        QThread::msleep(kPollMs);
    }
    return std::nullopt;
}

void PrivateSoundServer::kill()
{
    if (zeros) {
        zeros->kill();
        zeros->waitForFinished();
        zeros.reset();
    }
    // Returns early for a server never started or already gone, so the destructor is harmless
    // then.
    if (!process || process->state() == QProcess::NotRunning)
        return;
    ::kill(static_cast<pid_t>(process->processId()), SIGCONT);
    process->kill();
    process->waitForFinished(kServerTimeoutMs);
}

// SIGSTOP freezes the server without closing its socket; kill() sends SIGCONT before killing it.
void PrivateSoundServer::stall()
{
    ::kill(static_cast<pid_t>(process->processId()), SIGSTOP);
}

bool PrivateSoundServer::pactl(const QStringList& arguments, QString* output)
{
    QProcess tool;
    tool.setProcessEnvironment(environment());
    tool.start("pactl", arguments);
    // On timeout the tool is killed and false is returned.
    if (!tool.waitForFinished(kServerTimeoutMs)) {
        tool.kill();
        tool.waitForFinished();
        return false;
    }
    // Output is filled even when pactl exits non-zero; only the return value tells success.
    if (output)
        *output = QString::fromLocal8Bit(tool.readAllStandardOutput());
    return tool.exitStatus() == QProcess::NormalExit && tool.exitCode() == 0;
}

bool PrivateSoundServer::unloadSink()
{
    QString modules;
    if (!pactl({"list", "short", "modules"}, &modules))
        return false;
    for (const QString& line : modules.split('\n')) {
        // Lines of `list short modules` are tab-separated, with the index first and the module
        // name second; the first null-sink module found is unloaded, and false comes back when
        // there is none.
        const QStringList fields = line.split('\t');
        if (fields.size() >= 2 && fields[1] == "module-null-sink")
            return pactl({"unload-module", fields[0]});
    }
    return false;
}

bool PrivateSoundServer::loadSink()
{
    const bool loaded = pactl({"load-module", "module-null-sink", "sink_name=player"});
    // A freshly loaded sink needs its own feeder, so the silence stream is restarted.
    if (loaded)
        feedZeros();
    return loaded;
}

std::optional<qint64> PrivateSoundServer::firstSound(const QElapsedTimer& clock)
{
    QProcess recorder;
    recorder.setProcessEnvironment(environment());
    // Raw s16le stereo makes each frame 4 bytes, or two samples.
    recorder.start("parec", {"--raw", "--format=s16le", "--rate=44100", "--channels=2",
                             "--latency-msec=10", "-d", "player.monitor"});
    std::optional<std::uint64_t> soundFrame;
    std::uint64_t frames = 0;
    // Starts huge so the first burst's estimate always replaces it.
    double zeroMs = 1e300;
    QByteArray pending;
    const QDeadlineTimer deadline(kSoundTimeoutMs);
    std::optional<QDeadlineTimer> refined;
    while (!deadline.hasExpired() && recorder.state() != QProcess::NotRunning &&
           !(refined && refined->hasExpired())) {
        recorder.waitForReadyRead(kPollMs);
        pending += recorder.readAllStandardOutput();
        const auto at = static_cast<double>(clock.elapsed());
        const std::size_t count = static_cast<std::size_t>(pending.size()) / 4;
        // A frame counts as sound when either channel's sample exceeds kSoundLevel; scanning stops
        // at the first such sample.
        for (std::size_t i = 0; i < 2 * count && !soundFrame; ++i) {
            std::int16_t sample = 0;
            std::memcpy(&sample, pending.constData() + 2 * i, 2);
            if (std::abs(int{sample}) > kSoundLevel)
                soundFrame = frames + i / 2;
        }
        frames += count;
        // Any partial frame left over stays in pending for the next read.
        pending.remove(0, static_cast<qsizetype>(count * 4));
        if (count > 0)
            zeroMs = std::min(zeroMs, at - static_cast<double>(frames) * 1000.0 / kRate);
        // Later bursts may still come sooner after their frames.
        if (soundFrame && !refined)
            refined = QDeadlineTimer(kRefineMs);
    }
    recorder.kill();
    recorder.waitForFinished();
    if (!soundFrame)
        return std::nullopt;
    // Example: zeroMs 4000 and soundFrame 22050 give 4000 + 500 = 4500 ms.
    return std::llround(zeroMs + static_cast<double>(*soundFrame) * 1000.0 / kRate);
}

void PrivateSoundServer::feedZeros()
{
    if (zeros) {
        zeros->kill();
        zeros->waitForFinished();
    }
    zeros = std::make_unique<QProcess>();
    zeros->setProcessEnvironment(environment());
    // /dev/zero gives pacat endless silence for the sink "player".
    zeros->setStandardInputFile("/dev/zero");
    zeros->setStandardOutputFile(QProcess::nullDevice());
    zeros->setStandardErrorFile(QProcess::nullDevice());
    zeros->start("pacat", {"--raw", "--format=s16le", "--rate=44100", "--channels=2", "--latency-msec=10",
                           "-d", "player"});
    zeros->waitForStarted();
}

QProcessEnvironment PrivateSoundServer::environment() const
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Runtime files, HOME and PULSE_SERVER all point into the private directory, and LC_ALL fixes
    // the tools' locale to C.
    env.insert("XDG_RUNTIME_DIR", directory);
    env.insert("PULSE_RUNTIME_PATH", directory + "/runtime");
    env.insert("HOME", directory);
    env.insert("PULSE_SERVER", address());
    env.insert("LC_ALL", "C");
    return env;
}

// kestrune-bench-outage: what a sound server that misbehaves costs the player.
// Not a test: run it by hand (see README.md). It starts private PulseAudio
// servers of its own (null sink "player", a socket in a temporary directory)
// and runs the other benchmarks of this directory as its children:
// 1. the time to the shown window (kestrune-bench-startup's median of 7) with
//    no server at all, with a stalled server (SIGSTOP: it takes connections
//    and answers nothing) and with a server that works, in turn;
// 2. while the device plays a long disc into the server (kestrune-bench-sound's
//    player side), the server is killed, left down for a while and started
//    again, or its sink is unloaded and loaded again: the time from when the
//    server (or sink) is back to the first sound on the sink's monitor, and
//    how many lines the player wrote about the outages.
//
//   kestrune-bench-outage [ROUNDS]     (default 3)
#include "CueBinWriter.h"
#include "PrivateSoundServer.h"
#include "TestDisc.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

// How long the server stays down, or the sink away, in each round.
constexpr int kOutageMs[] = {500, 1000, 2000};
constexpr double kWindowTargetMs = 250;

QString benchDirectory;

QString sibling(const char* name)
{
    return benchDirectory + "/" + name;
}

// kestrune-bench-startup's median time to the window, with PULSE_SERVER as given.
std::optional<double> windowMedianMs(const QString& pulseServer)
{
    QProcess startup;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("PULSE_SERVER", pulseServer);
    startup.setProcessEnvironment(env);
    startup.start(sibling("kestrune-bench-startup"), {"1"});
    startup.waitForFinished(120000);
    const QString output = QString::fromLocal8Bit(startup.readAllStandardOutput());
    const QRegularExpressionMatch match = QRegularExpression("window: median (\\d+) ms").match(output);
    if (!match.hasMatch())
        return std::nullopt;
    return match.captured(1).toDouble();
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

int windowPart(int rounds, const QString& root)
{
    std::printf(
        "Time to the shown window (kestrune-bench-startup, median of 7 start-ups each):\n\n"
        "| round | no server | stalled server | working server | stalled - none |\n|---|---|---|---|---|\n");
    std::vector<double> none;
    std::vector<double> stalled;
    std::vector<double> working;
    bool met = true;
    for (int round = 1; round <= rounds; ++round) {
        // A fresh server each time: the stalled one keeps every connection
        // it was offered in its queue.
        PrivateSoundServer server(root + "/window" + QString::number(round));
        QDir().mkpath(root + "/window" + QString::number(round));
        QElapsedTimer clock;
        clock.start();
        if (!server.start(clock)) {
            std::fprintf(stderr, "kestrune-bench-outage: pulseaudio did not come up\n");
            return 1;
        }
        const auto withWorking = windowMedianMs(server.address());
        server.stall();
        const auto withStalled = windowMedianMs(server.address());
        const auto withNone = windowMedianMs("unix:" + root + "/no-server-here");
        if (!withWorking || !withStalled || !withNone) {
            std::fprintf(stderr, "kestrune-bench-outage: kestrune-bench-startup did not report\n");
            return 1;
        }
        none.push_back(*withNone);
        stalled.push_back(*withStalled);
        working.push_back(*withWorking);
        met = met && *withStalled - *withNone <= kWindowTargetMs;
        std::printf("| %d | %.0f ms | %.0f ms | %.0f ms | %+.0f ms |\n", round, *withNone, *withStalled,
                    *withWorking, *withStalled - *withNone);
        std::fflush(stdout);
    }
    std::printf(
        "\nmedian: no server %.0f ms, stalled %.0f ms, working %.0f ms; target: stalled within %.0f ms "
        "of none in every round: %s\n\n",
        median(none), median(stalled), median(working), kWindowTargetMs, met ? "met" : "NOT MET");
    return met ? 0 : 1;
}

int soundPart(int rounds, const QString& root)
{
    const QString directory = root + "/sound";
    QDir().mkpath(directory);
    PrivateSoundServer server(directory);
    QElapsedTimer clock;
    clock.start();
    if (!server.start(clock)) {
        std::fprintf(stderr, "kestrune-bench-outage: pulseaudio did not come up\n");
        return 1;
    }
    // Long enough for every round: about 10 s a round.
    const int outages = 2 * rounds * static_cast<int>(std::size(kOutageMs));
    const auto seconds = static_cast<std::uint32_t>(30 + 10 * outages);
    const TestDisc disc(std::vector<std::uint32_t>((seconds + 59) / 60, 60 * TestDisc::kSectorsPerSecond));
    const std::string cue = (directory + "/disc.cue").toStdString();
    writeCueBin(disc, cue);

    QProcess player;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("PULSE_SERVER", server.address());
    player.setProcessEnvironment(env);
    player.setStandardOutputFile(QProcess::nullDevice());
    player.setStandardErrorFile(directory + "/player.err");
    player.start(sibling("kestrune-bench-sound"), {"play", QString::fromStdString(cue), "continuous",
                                                   directory + "/player.log", "0", "60000"});
    if (!player.waitForStarted() || !server.firstSound(clock)) {
        std::fprintf(stderr, "kestrune-bench-outage: the player made no sound\n");
        return 1;
    }

    std::printf(
        "Sound back after an outage, while the device plays (from the server, or the sink, back to the "
        "first sound on the sink's monitor):\n\n"
        "| outage | down for | sound back after |\n|---|---|---|\n");
    std::vector<double> afterRestart;
    std::vector<double> afterSink;
    bool lost = false;
    for (int round = 0; round < rounds && !lost; ++round) {
        for (int downMs : kOutageMs) {
            server.kill();
            QThread::msleep(static_cast<unsigned long>(downMs));
            const auto back = server.start(clock);
            const auto heard = back ? server.firstSound(clock) : std::nullopt;
            if (!heard) {
                lost = true;
                std::printf("| server killed and started again | %d ms | not within %d s |\n", downMs,
                            PrivateSoundServer::kSoundTimeoutMs / 1000);
                break;
            }
            afterRestart.push_back(static_cast<double>(*heard - *back));
            std::printf("| server killed and started again | %d ms | %lld ms |\n", downMs,
                        static_cast<long long>(*heard - *back));
            std::fflush(stdout);

            server.unloadSink();
            QThread::msleep(static_cast<unsigned long>(downMs));
            server.loadSink();
            const qint64 loaded = clock.elapsed();
            const auto sinkHeard = server.firstSound(clock);
            if (!sinkHeard) {
                lost = true;
                std::printf("| sink unloaded and loaded again | %d ms | not within %d s |\n", downMs,
                            PrivateSoundServer::kSoundTimeoutMs / 1000);
                break;
            }
            afterSink.push_back(static_cast<double>(*sinkHeard - loaded));
            std::printf("| sink unloaded and loaded again | %d ms | %lld ms |\n", downMs,
                        static_cast<long long>(*sinkHeard - loaded));
            std::fflush(stdout);
        }
    }
    player.terminate();
    player.waitForFinished();
    QFile errors(directory + "/player.err");
    errors.open(QIODevice::ReadOnly);
    const QByteArray written = errors.readAll();
    const auto lines = written.count("playing on without sound");
    std::printf(
        "\nsound back after a restart: median %.0f ms, worst %.0f ms; after the sink came back: median "
        "%.0f ms, worst %.0f ms\n",
        median(afterRestart),
        afterRestart.empty() ? 0.0 : *std::max_element(afterRestart.begin(), afterRestart.end()),
        median(afterSink), afterSink.empty() ? 0.0 : *std::max_element(afterSink.begin(), afterSink.end()));
    std::printf("outage lines on the player's standard error: %lld for %zu outages\n",
                static_cast<long long>(lines), afterRestart.size() + afterSink.size());
    return lost ? 1 : 0;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchDirectory = QFileInfo(QCoreApplication::applicationFilePath()).absolutePath();
    const int rounds = argc >= 2 ? std::max(1, std::atoi(argv[1])) : 3;
    QTemporaryDir root;
    if (!root.isValid()) {
        std::fprintf(stderr, "kestrune-bench-outage: no temporary directory\n");
        return 1;
    }
    const int window = windowPart(rounds, root.path());
    const int sound = soundPart(rounds, root.path());
    return window != 0 || sound != 0 ? 1 : 0;
}

// kestrune-bench-changes: what long runs of changes, and playing without a
// sound server, cost the player. Not a test: run it by hand (see README.md).
// It starts a private PulseAudio server of its own and runs itself as the
// player: a child process that plays a generated disc through the CD-audio
// device object (the real clock, the engine's reader thread, the output to
// the server):
// 1. memory: COUNT changes of each kind while the device plays into the
//    server (volume down and up again, pause and resume, seek and play, stop
//    and play); the player's resident size after the first 50 of each kind
//    and after all of them;
// 2. CPU: SECONDS of playing with no server (PULSE_SERVER names a socket that
//    is not there, so the device plays on in silence at the clock's pace) and
//    with the server; the player's CPU per minute, and that of its threads.
//
//   kestrune-bench-changes [COUNT [SECONDS]]     (default 1000 and 60)
#include "CueBinWriter.h"
#include "IException.h"
#include "IMMAudioCD.h"
#include "IProfile.h"
#include "PrivateSoundServer.h"
#include "TestDisc.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The disc: five tracks of a minute, after the lead-in of 2 s.
constexpr std::uint32_t kTracks = 5;
constexpr std::uint32_t kTrackSeconds = 60;
constexpr std::uint32_t kLeadInMs = 2000;
// The resident size is first taken after this many changes of a kind.
constexpr int kSettleChanges = 50;
// Between two steps of a change (down and up, pause and resume, ...).
constexpr int kStepMs = 40;
constexpr int kVolumeStep = 10;
constexpr double kGrowthTargetMb = 1.0;
constexpr int kChildTimeoutMs = 60 * 60 * 1000;

void runEvents(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// ---- The player side ---------------------------------------------------------

double residentMb()
{
    std::ifstream statm("/proc/self/statm");
    long pages = 0;
    long resident = 0;
    statm >> pages >> resident;
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

std::vector<long> threadIds()
{
    std::vector<long> ids;
    const QDir tasks("/proc/self/task");
    for (const QString& name : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        ids.push_back(name.toLong());
    std::sort(ids.begin(), ids.end());
    return ids;
}

// Time a thread has run, in seconds (the scheduler's own count, in ns).
double threadCpuSeconds(long id)
{
    std::ifstream schedstat("/proc/self/task/" + std::to_string(id) + "/schedstat");
    double ns = 0;
    schedstat >> ns;
    return ns / 1e9;
}

double processCpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

void seekMs(IMMAudioCD& device, std::uint32_t ms)
{
    device.setTimeFormat(IMMTime::milliseconds);
    device.seek(IMMTime(ms));
    device.setTimeFormat(IMMTime::trackMinuteSecondFrame);
}

struct ChangeKind {
    const char* name;
    std::function<void(IMMAudioCD&, int)> make;
};

const ChangeKind kChangeKinds[] = {
    {"volume", [](IMMAudioCD& device, int) {
         device.setVolume(100 - kVolumeStep);
         runEvents(kStepMs);
         device.setVolume(100);
         runEvents(kStepMs);
     }},
    {"pause", [](IMMAudioCD& device, int) {
         device.pause();
         runEvents(kStepMs);
         device.play();
         runEvents(kStepMs);
     }},
    {"seek", [](IMMAudioCD& device, int k) {
         // All over the disc, well before its end.
         const auto second = static_cast<std::uint32_t>(k * 37) % (kTracks * kTrackSeconds - 10);
         seekMs(device, kLeadInMs + second * 1000);
         device.play();
         runEvents(2 * kStepMs);
     }},
    {"stop", [](IMMAudioCD& device, int) {
         device.stop();
         runEvents(kStepMs);
         device.play();
         runEvents(kStepMs);
     }},
};

// Prints "rss <kind> <MB after the first 50> <MB after all>" for each kind.
int changesChild(int count)
{
    QTemporaryDir directory;
    IProfile profile(directory.filePath("VORML._QZ").toStdString().c_str());
    IMMAudioCD device(profile);
    runEvents(300);
    device.play();
    runEvents(1500);
    std::printf("rss start %.2f %.2f\n", residentMb(), residentMb());
    for (const ChangeKind& kind : kChangeKinds) {
        double settled = 0;
        for (int k = 0; k < count; ++k) {
            if (device.mode() != IMMDevice::playing) {
                // The disc played to its end: from the start again.
                device.goToEntry(1);
                device.play();
            }
            kind.make(device, k);
            if (k + 1 == std::min(kSettleChanges, count))
                settled = residentMb();
        }
        std::printf("rss %s %.2f %.2f\n", kind.name, settled, residentMb());
        std::fflush(stdout);
    }
    device.stop();
    return 0;
}

// Plays for `seconds` and prints "cpu <what> <seconds>" for the whole
// process and for its threads over that time.
int playChild(int seconds)
{
    QTemporaryDir directory;
    IProfile profile(directory.filePath("VORML._QZ").toStdString().c_str());
    const std::vector<long> before = threadIds();
    IMMAudioCD device(profile);
    // The engine starts its reader before the output starts its own threads.
    long reader = 0;
    for (long id : threadIds()) {
        if (std::find(before.begin(), before.end(), id) == before.end()) {
            reader = id;
            break;
        }
    }
    device.play();
    // The output has settled (connected, or given up on the server).
    runEvents(2000);
    std::map<long, double> startCpu;
    for (long id : threadIds())
        startCpu[id] = threadCpuSeconds(id);
    const double startProcess = processCpuSeconds();
    runEvents(seconds * 1000);
    double ui = 0;
    double read = 0;
    double output = 0;
    const long main = static_cast<long>(syscall(SYS_gettid));
    for (long id : threadIds()) {
        const double used = threadCpuSeconds(id) - (startCpu.count(id) ? startCpu[id] : 0.0);
        if (id == main)
            ui += used;
        else if (id == reader)
            read += used;
        else
            output += used;
    }
    const double process = processCpuSeconds() - startProcess;
    std::printf("cpu process %.4f\ncpu ui %.4f\ncpu reader %.4f\ncpu output %.4f\ncpu ended %.4f\n", process, ui,
                read, output, std::max(0.0, process - ui - read - output));
    std::printf("state playing %d\n", device.mode() == IMMDevice::playing ? 1 : 0);
    device.stop();
    return 0;
}

// ---- The measuring side ------------------------------------------------------

std::string self;

struct ChildOutput {
    std::map<std::string, std::vector<double>> values;
    bool ok = false;
};

ChildOutput runChild(const QStringList& arguments, const QString& pulseServer, const QString& cue)
{
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("PULSE_SERVER", pulseServer);
    env.insert("CDAUDIO_DRIVE", cue);
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QString::fromStdString(self), QStringList{"--child"} + arguments);
    ChildOutput out;
    if (!child.waitForFinished(kChildTimeoutMs))
        return out;
    std::istringstream lines(child.readAllStandardOutput().toStdString());
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream words(line);
        std::string tag;
        std::string what;
        words >> tag >> what;
        double value = 0;
        while (words >> value)
            out.values[tag + " " + what].push_back(value);
    }
    out.ok = child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0;
    return out;
}

int memoryPart(int count, const QString& pulseServer, const QString& cue)
{
    const ChildOutput out = runChild({"changes", QString::number(count)}, pulseServer, cue);
    if (!out.ok) {
        std::fprintf(stderr, "kestrune-bench-changes: the player side failed\n");
        return 1;
    }
    const auto at = [&](const std::string& key, std::size_t i) {
        const auto found = out.values.find(key);
        return found == out.values.end() || found->second.size() <= i ? 0.0 : found->second[i];
    };
    std::printf("Resident size of the player while it plays into the server, %d changes of each kind "
                "(%d ms between steps):\n\n"
                "| change | after the first %d | after %d | growth | target |\n|---|---|---|---|---|\n",
                count, kStepMs, kSettleChanges, count);
    bool met = true;
    const char* names[][2] = {{"volume", "volume down and up again"},
                              {"pause", "pause and resume"},
                              {"seek", "seek and play"},
                              {"stop", "stop and play"}};
    for (const auto& [key, name] : names) {
        const double settled = at(std::string("rss ") + key, 0);
        const double after = at(std::string("rss ") + key, 1);
        const double growth = after - settled;
        met = met && growth <= kGrowthTargetMb;
        std::printf("| %s | %.2f MB | %.2f MB | %+.2f MB | <= %.0f MB |\n", name, settled, after, growth,
                    kGrowthTargetMb);
    }
    std::printf("\nat the first sound: %.2f MB; target %s\n\n", at("rss start", 0), met ? "met" : "NOT MET");
    std::fflush(stdout);
    return met ? 0 : 1;
}

int cpuPart(int seconds, const QString& pulseServer, const QString& noServer, const QString& cue)
{
    std::printf("CPU of the player over %d s of playing, per minute:\n\n"
                "| sound goes to | player | user-interface thread | reader | output's threads | threads "
                "ended meanwhile | still playing |\n|---|---|---|---|---|---|---|\n",
                seconds);
    const double perMinute = 60.0 / seconds;
    for (const auto& [server, name] : {std::pair{noServer, "no server (silence at the clock's pace)"},
                                       std::pair{pulseServer, "the server"}}) {
        const ChildOutput out = runChild({"play", QString::number(seconds)}, server, cue);
        if (!out.ok) {
            std::fprintf(stderr, "kestrune-bench-changes: the player side failed\n");
            return 1;
        }
        const auto value = [&](const char* key) {
            const auto found = out.values.find(key);
            return found == out.values.end() || found->second.empty() ? 0.0 : found->second.front();
        };
        std::printf("| %s | %.3f s | %.3f s | %.3f s | %.3f s | %.3f s | %s |\n", name,
                    value("cpu process") * perMinute, value("cpu ui") * perMinute, value("cpu reader") * perMinute,
                    value("cpu output") * perMinute, value("cpu ended") * perMinute,
                    value("state playing") != 0.0 ? "yes" : "no");
        std::fflush(stdout);
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    self = QCoreApplication::applicationFilePath().toStdString();
    const std::vector<std::string> args(argv + 1, argv + argc);
    try {
        if (args.size() >= 3 && args[0] == "--child" && args[1] == "changes")
            return changesChild(std::stoi(args[2]));
        if (args.size() >= 3 && args[0] == "--child" && args[1] == "play")
            return playChild(std::stoi(args[2]));
    } catch (const IException& e) {
        std::fprintf(stderr, "kestrune-bench-changes: %s\n", e.text());
        return 1;
    }
    const int count = args.size() >= 1 ? std::max(kSettleChanges, std::atoi(args[0].c_str())) : 1000;
    const int seconds = args.size() >= 2 ? std::max(1, std::atoi(args[1].c_str())) : 60;

    QTemporaryDir root;
    if (!root.isValid()) {
        std::fprintf(stderr, "kestrune-bench-changes: no temporary directory\n");
        return 1;
    }
    const TestDisc disc(std::vector<std::uint32_t>(kTracks, kTrackSeconds * TestDisc::kSectorsPerSecond));
    const QString cue = root.filePath("disc.cue");
    writeCueBin(disc, cue.toStdString());
    QDir().mkpath(root.filePath("server"));
    PrivateSoundServer server(root.filePath("server"));
    QElapsedTimer clock;
    clock.start();
    if (!server.start(clock)) {
        std::fprintf(stderr, "kestrune-bench-changes: pulseaudio did not come up\n");
        return 1;
    }
    const int memory = memoryPart(count, server.address(), cue);
    const int cpu = cpuPart(seconds, server.address(), "unix:" + root.filePath("no-server-here"), cue);
    return memory != 0 || cpu != 0 ? 1 : 0;
}

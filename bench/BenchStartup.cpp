// kestrune-bench-startup: how fast the player comes up and what it costs while
// it waits. Not a test: run it by hand (see README.md).
//
// The program starts copies of itself as child processes, each building the
// real main window on a demo disc:
// 1. start-up: the time from just before the child process is started to the
//    moment its main window is shown, filled and exposed, several times;
// 2. idle: one child that shows the window and then waits with the disc
//    stopped; it reports its resident memory and the CPU it used over some
//    seconds of waiting.
// Each child works in a temporary directory of its own, so its profiles start
// afresh and go away with it. With --other-files N the demo tray also holds N
// empty files beside the disc, as a crowded download folder would; with
// --fifo-sheets N it holds N FIFOs named as sheets, sorting before the disc's.
#include "BenchSupport.h"
#include "IApplication.h"
#include "IException.h"
#include "PlayerIds.h"
#include "PlayerResources.h"
#include "PlayerWindow.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int kStartupRuns = 7;
constexpr int kSettleMs = 2000;
constexpr int kDefaultIdleSeconds = 10;

constexpr double kStartupTargetMs = 300;
constexpr double kMemoryTargetMb = 80;
constexpr double kIdleCpuTargetPercent = 0.2;
constexpr double kCrowdedIdleCpuTargetPercent = 2.0;
constexpr int kTraySettleSeconds = 3;

double cpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& t) {
        return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
    };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

double residentMegabytes()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0)
            return std::strtod(line.c_str() + 6, nullptr) / 1024.0;
    }
    return 0;
}

void waitMs(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
}

// CPU time of each thread of this process so far, in nanoseconds, by thread id.
std::map<long, std::int64_t> threadCpuNs()
{
    std::map<long, std::int64_t> times;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/task")) {
        std::ifstream schedstat(entry.path() / "schedstat");
        std::int64_t onCpuNs = 0;
        if (schedstat >> onCpuNs)
            times[std::stol(entry.path().filename().string())] = onCpuNs;
    }
    return times;
}

// Child: builds the window as the program does, waits until the window system
// shows it, and prints "shown <monotonic ns>"; with idleSeconds it then waits
// and prints "idle <MB> <CPU seconds> <wall seconds>".
int runChild(int idleSeconds)
{
    QTemporaryDir directory;
    if (!directory.isValid() || chdir(directory.path().toLocal8Bit().constData()) != 0) {
        std::fprintf(stderr, "kestrune-bench-startup: no temporary directory to work in\n");
        return 1;
    }
    try {
        installPlayerResources(IApplication::current().userResourceLibrary());
        PlayerWindow window(mainWindowId);
        reportWindowShown();
        if (idleSeconds > 0) {
            waitMs(kSettleMs);
            const double cpuBefore = cpuSeconds();
            const std::map<long, std::int64_t> threadsBefore = threadCpuNs();
            const std::int64_t wallBefore = monotonicNs();
            waitMs(idleSeconds * 1000);
            const double cpu = cpuSeconds() - cpuBefore;
            const double wall = static_cast<double>(monotonicNs() - wallBefore) / 1e9;
            // Which threads the CPU went to: the user-interface thread and the others.
            const long mainThread = static_cast<long>(getpid());
            double mainMs = 0;
            double othersMs = 0;
            for (const auto& [thread, ns] : threadCpuNs()) {
                const auto before = threadsBefore.find(thread);
                const double ms =
                    static_cast<double>(ns - (before != threadsBefore.end() ? before->second : 0)) / 1e6;
                (thread == mainThread ? mainMs : othersMs) += ms;
            }
            std::printf("idle %.1f %.4f %.3f %.1f %.1f\n", residentMegabytes(), cpu, wall, mainMs, othersMs);
            std::fflush(stdout);
        }
    } catch (const IException& error) {
        std::fprintf(stderr, "kestrune-bench-startup: %s\n", error.text().c_str());
        return 1;
    }
    return 0;
}

// What a crowded tray holds beside the disc.
enum class Crowd { files, fifoSheets };

// Writes `count` empty files (other-000000.dat, ...) or FIFOs named as sheets
// (0-000000.cue, ..., before the disc's demo.cue) into the tray; false when
// one cannot be made.
bool fillTray(const std::string& tray, long count, Crowd crowd)
{
    for (long i = 0; i < count; ++i) {
        char name[32];
        if (crowd == Crowd::fifoSheets) {
            std::snprintf(name, sizeof name, "/0-%06ld.cue", i);
            if (::mkfifo((tray + name).c_str(), 0600) != 0)
                return false;
            continue;
        }
        std::snprintf(name, sizeof name, "/other-%06ld.dat", i);
        const int fd = ::open((tray + name).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd < 0)
            return false;
        ::close(fd);
    }
    return true;
}

int runBenchmark(int idleSeconds, long otherFiles, Crowd crowd)
{
    if (otherFiles > 0 && std::getenv("CDAUDIO_DRIVE") != nullptr) {
        std::fprintf(stderr, "kestrune-bench-startup: --other-files and --fifo-sheets fill the demo tray; "
                             "unset CDAUDIO_DRIVE\n");
        return 1;
    }
    // Without a display the children run on Qt's offscreen platform.
    QTemporaryDir tray;
    try {
        prepareChildEnvironment(tray.path().toStdString());
    } catch (const IException& error) {
        std::fprintf(stderr, "kestrune-bench-startup: %s\n", error.text().c_str());
        return 1;
    }
    if (!fillTray(tray.path().toStdString(), otherFiles, crowd)) {
        std::fprintf(stderr, "kestrune-bench-startup: cannot write the other files into the tray\n");
        return 1;
    }
    // A folder filled a while ago: the player lists a tray changed in the last
    // two seconds at every look, as its stamp cannot be trusted yet.
    if (otherFiles > 0)
        std::this_thread::sleep_for(std::chrono::seconds(kTraySettleSeconds));
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    std::printf("Kestrune start-up benchmark\ndrive: %s\n%s in the tray: %ld\nQt platform: %s\n\n",
                std::getenv("CDAUDIO_DRIVE"), crowd == Crowd::files ? "other files" : "FIFOs named *.cue",
                otherFiles, platform != nullptr ? platform : "default");

    std::vector<double> startupMs;
    for (int run = 0; run < kStartupRuns; ++run) {
        const ChildRun child = runSelfAsChild({"0"});
        const std::string shown = valueAfter(child.output, "shown");
        if (!child.succeeded || shown.empty()) {
            std::fprintf(stderr, "kestrune-bench-startup: the player did not come up\n");
            return 1;
        }
        startupMs.push_back(static_cast<double>(std::stoll(shown) - child.startedNs) / 1e6);
    }
    std::sort(startupMs.begin(), startupMs.end());
    const double median = startupMs[startupMs.size() / 2];

    const ChildRun idle = runSelfAsChild({std::to_string(idleSeconds)});
    std::istringstream figures(valueAfter(idle.output, "idle"));
    double memoryMb = 0;
    double cpu = 0;
    double wall = 0;
    double mainThreadMs = 0;
    double otherThreadsMs = 0;
    if (!idle.succeeded || !(figures >> memoryMb >> cpu >> wall >> mainThreadMs >> otherThreadsMs) ||
        wall <= 0) {
        std::fprintf(stderr, "kestrune-bench-startup: the idle player did not report\n");
        return 1;
    }
    const double cpuPercent = 100.0 * cpu / wall;

    const bool startupMet = median < kStartupTargetMs;
    const bool memoryMet = memoryMb < kMemoryTargetMb;
    const double cpuTarget = otherFiles > 0 ? kCrowdedIdleCpuTargetPercent : kIdleCpuTargetPercent;
    const bool cpuMet = cpuPercent < cpuTarget;
    std::printf("start-up to the shown, filled window: median %.0f ms (%.0f to %.0f over %d runs); "
                "target < %.0f ms: %s\n",
                median, startupMs.front(), startupMs.back(), kStartupRuns, kStartupTargetMs,
                verdict(startupMet));
    std::printf("resident memory of the idle player: %.1f MB; target < %.0f MB: %s\n", memoryMb,
                kMemoryTargetMb, verdict(memoryMet));
    std::printf("CPU of the idle player, disc stopped, over %.1f s: %.3f%% of one core (%.1f ms); "
                "target < %.1f%%: %s\n",
                wall, cpuPercent, cpu * 1000.0, cpuTarget, verdict(cpuMet));
    std::printf(
        "  of which the user-interface thread %.1f ms, the other threads (audio output, Qt) %.1f ms\n",
        mainThreadMs, otherThreadsMs);
    return startupMet && memoryMet && cpuMet ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc >= 3 && std::strcmp(argv[1], "--child") == 0) {
        const int idleSeconds = std::atoi(argv[2]);
        IApplication::Session session(argc, argv);
        return runChild(idleSeconds);
    }
    int idleSeconds = kDefaultIdleSeconds;
    long otherFiles = 0;
    Crowd crowd = Crowd::files;
    int next = 1;
    if (argc >= 3 &&
        (std::strcmp(argv[1], "--other-files") == 0 || std::strcmp(argv[1], "--fifo-sheets") == 0)) {
        otherFiles = std::max(0L, std::atol(argv[2]));
        crowd = std::strcmp(argv[1], "--fifo-sheets") == 0 ? Crowd::fifoSheets : Crowd::files;
        next = 3;
    }
    if (argc > next)
        idleSeconds = std::max(1, std::atoi(argv[next]));
    return runBenchmark(idleSeconds, otherFiles, crowd);
}

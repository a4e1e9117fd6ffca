/*
 * Provides what the start-up benchmarks share: a monotonic clock, a child environment that runs on
 * a demo disc and offscreen when there is no display, the child's "shown" report, and a way to
 * spawn this program again and collect its stdout. The parent calls prepareChildEnvironment before
 * runSelfAsChild so the spawned children inherit QT_QPA_PLATFORM and CDAUDIO_DRIVE through
 * environ. Each child prints lines of "<key> <values>", and valueAfter pulls the values back out.
 */
#include "BenchSupport.h"

#include "CueBinWriter.h"
#include "TestDisc.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QWidget>
#include <QWindow>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>

extern char** environ;

namespace {

// Caps how long reportWindowShown waits for exposure, so a window that is never exposed still
// yields a "shown" line.
constexpr int kExposeTimeoutMs = 5000;

// The demo disc of scripts/run.sh: ten tracks of 20 to 60 seconds.
const std::vector<std::uint32_t> kDemoTrackSeconds = {34, 52, 21, 45, 28, 60, 39, 24, 57, 31};

} // namespace

std::int64_t monotonicNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void prepareChildEnvironment(const std::string& trayDirectory)
{
    // With overwrite 0, a QT_QPA_PLATFORM the user already set is kept.
    if (std::getenv("DISPLAY") == nullptr && std::getenv("WAYLAND_DISPLAY") == nullptr)
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // A drive named by the caller is left alone, and no demo disc is written.
    if (std::getenv("CDAUDIO_DRIVE") != nullptr)
        return;
    std::vector<std::uint32_t> sectors;
    for (std::uint32_t seconds : kDemoTrackSeconds)
        sectors.push_back(seconds * TestDisc::kSectorsPerSecond);
    writeCueBin(TestDisc(sectors), trayDirectory + "/demo.cue");
    setenv("CDAUDIO_DRIVE", trayDirectory.c_str(), 1);
}

void reportWindowShown()
{
    // value(0) yields nullptr when there is no top-level widget; the loop is then skipped and the
    // stamp is printed at once.
    QWidget* frame = QApplication::topLevelWidgets().value(0);
    QElapsedTimer waited;
    waited.start();
    while (frame != nullptr && frame->windowHandle() != nullptr && !frame->windowHandle()->isExposed() &&
           waited.elapsed() < kExposeTimeoutMs)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
    // One more pass runs the events queued by the exposure, so the window is painted before the
    // stamp.
    QCoreApplication::processEvents();
    std::printf("shown %lld\n", static_cast<long long>(monotonicNs()));
    std::fflush(stdout);
}

ChildRun runSelfAsChild(const std::vector<std::string>& arguments)
{
    ChildRun run;
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0)
        return run;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child's stdout becomes the pipe's write end, and the child drops its copy of the read
    // end.
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
    char self[] = "/proc/self/exe";
    char childFlag[] = "--child";
    std::vector<char*> argv = {self, childFlag};
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);

    pid_t pid = 0;
    // Start-up time is measured from this stamp, taken just before the spawn; the child's "shown"
    // stamp comes from the same steady clock.
    run.startedNs = monotonicNs();
    const int spawned = posix_spawn(&pid, self, &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent must close its write end, or read never sees end-of-file once the child exits.
    close(pipeEnds[1]);
    if (spawned != 0) {
        close(pipeEnds[0]);
        return run;
    }
    char buffer[512];
    ssize_t count = 0;
    while ((count = read(pipeEnds[0], buffer, sizeof buffer)) > 0)
        run.output.append(buffer, static_cast<std::size_t>(count));
    close(pipeEnds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    // A child killed by a signal or exiting non-zero counts as failed; a failed pipe or spawn also
    // leaves succeeded false and output empty.
    run.succeeded = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return run;
}

// Example: output "shown 123\n" with key "shown" gives at 0 and end 9, so substr(6, 3) yields
// "123". Only the first "key " anywhere in output counts.
std::string valueAfter(const std::string& output, const std::string& key)
{
    const std::size_t at = output.find(key + " ");
    if (at == std::string::npos)
        return {};
    const std::size_t end = output.find('\n', at);
    return output.substr(at + key.size() + 1,
                         end == std::string::npos ? std::string::npos : end - at - key.size() - 1);
}

const char* verdict(bool met)
{
    return met ? "ok" : "MISSED";
}

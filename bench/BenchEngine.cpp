// kestrune-bench-engine: plays a generated demo disc through the CD-audio
// device object and prints what the playback costs. Not a test: run it by
// hand (see README.md).
//
// Two runs over the same image in a temporary directory:
// 1. real time: the real clock and the engine's reader thread, first with the
//    silent output the player falls back to (the CPU used while stopped and
//    while playing at normal speed, and how soon a play wakes the resting
//    output), then with an output paced by the clock that records what it
//    takes (the gaps between entries and the time from a play request to its
//    first sample);
// 2. fast: the manual clock, so an hour of playing takes seconds. Gives the CPU
//    per minute of audio and the memory after one minute and after an hour.
#include "CueBinWriter.h"
#include "DiscDrive.h"
#include "DiscWatermark.h"
#include "IException.h"
#include "IMMAudioCD.h"
#include "IMMCaptureOutput.h"
#include "IMMClock.h"
#include "IMMDeviceEnvironment.h"
#include "IMMManualClock.h"
#include "IProfile.h"
#include "TestDisc.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <QTemporaryDir>

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr unsigned kTracks = 8;
constexpr std::uint32_t kTrackSeconds = 3;
constexpr int kRealTimeMs = 10000;
constexpr int kStoppedMs = 5000;
constexpr unsigned kFastMinutes = 60;

double cpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

double residentMegabytes()
{
    std::ifstream statm("/proc/self/statm");
    long pages = 0;
    long resident = 0;
    statm >> pages >> resident;
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

double peakResidentMegabytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

// Plays the whole play order again whenever its last entry has ended.
class ContinuousPlay : public IObserver {
public:
    ContinuousPlay(IMMAudioCD& device, IMMClock& clock) : device(device), clock(clock)
    {
        handleNotificationsFor(device);
    }
    ~ContinuousPlay() override { stopHandlingNotificationsFor(device); }

    IObserver& dispatchNotificationEvent(const INotificationEvent& event) override
    {
        if (event.notificationId() == IMMAudioCD::trackStartedId && device.mode() == IMMDevice::stopped && armed)
            clock.post([this] { device.play(); });
        return *this;
    }
    bool armed = true;

private:
    IMMAudioCD& device;
    IMMClock& clock;
};

struct RealTimeFigures {
    double cpuPerMinute = 0;
    double cpuPerMinuteStopped = 0;
    double firstFrameAfterRestMs = -1;
    std::vector<double> gapsMs;
    double firstSampleMs = -1;
};

// Runs the event loop for `ms` milliseconds.
void runEvents(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// CPU seconds per minute spent over `ms` milliseconds of the event loop.
double cpuPerMinuteOver(int ms)
{
    const double cpuBefore = cpuSeconds();
    QElapsedTimer wall;
    wall.start();
    runEvents(ms);
    return (cpuSeconds() - cpuBefore) * 60000.0 / static_cast<double>(wall.elapsed());
}

// Runs the event loop until done() holds, polling every millisecond, for at most two seconds.
void runEventsUntil(const std::function<bool()>& done)
{
    QElapsedTimer patience;
    patience.start();
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done() || patience.elapsed() > 2000)
            loop.quit();
    });
    poll.start(1);
    loop.exec();
}

// The CPU the player uses, on the output it has without a sound card, and how
// soon that output, resting while the disc is stopped, takes the first frame
// of a play: when the position starts to move.
void measureCpu(IProfile& profile, RealTimeFigures& figures)
{
    IMMDeviceEnvironment::setOutput(IMMDeviceEnvironment::Output::silent);
    IMMAudioCD device(profile);
    figures.cpuPerMinuteStopped = cpuPerMinuteOver(kStoppedMs);
    device.setTimeFormat(IMMTime::milliseconds);
    const std::uint32_t stoppedAt = device.position().value();
    QElapsedTimer sincePlay;
    sincePlay.start();
    device.play();
    runEventsUntil([&] {
        if (device.position().value() == stoppedAt)
            return false;
        figures.firstFrameAfterRestMs = static_cast<double>(sincePlay.nsecsElapsed()) / 1e6;
        return true;
    });
    figures.cpuPerMinute = cpuPerMinuteOver(kRealTimeMs);
    device.stop();
}

// The gaps and the start of a play, in what a recording output took.
void measureStream(IProfile& profile, RealTimeFigures& figures)
{
    auto capture = std::make_shared<IMMCaptureOutput>();
    IMMDeviceEnvironment::setCaptureOutput(capture);
    IMMAudioCD device(profile);
    runEvents(200);

    // 1. From the play request to the first frame of the disc taken by the output.
    QElapsedTimer sincePlay;
    const std::uint64_t before = capture->framesConsumed();
    sincePlay.start();
    device.play();
    runEventsUntil([&] {
        const std::uint64_t now = capture->framesConsumed();
        for (const auto& f : capture->frames(before, now - before)) {
            if (f.left != 0 || f.right != 0) {
                figures.firstSampleMs = static_cast<double>(sincePlay.nsecsElapsed()) / 1e6;
                return true;
            }
        }
        return false;
    });

    // 2. Across a few entries: the frames between the end of a track's last
    // sector and the start of the next track's first one, found by their watermarks.
    runEvents(kRealTimeMs);
    device.stop();
    const auto frames = capture->frames(0, capture->recordedFrames());
    const auto* samples = reinterpret_cast<const std::int16_t*>(frames.data());
    const auto marks = DiscWatermark::scan(samples, frames.size());
    for (std::size_t i = 1; i < marks.size(); ++i) {
        if (marks[i].mark.track != marks[i - 1].mark.track && marks[i].mark.sectorInTrack == 0) {
            const std::size_t end = marks[i - 1].frameOffset + DiscWatermark::kFramesPerSector;
            const std::size_t gap = marks[i].frameOffset > end ? marks[i].frameOffset - end : 0;
            figures.gapsMs.push_back(static_cast<double>(gap) / 44.1);
        }
    }
}

RealTimeFigures runRealTime(IProfile& profile)
{
    RealTimeFigures figures;
    measureCpu(profile, figures);
    measureStream(profile, figures);
    return figures;
}

struct FastFigures {
    double cpuPerMinute = 0;
    double afterMinuteMb = 0;
    double afterHourMb = 0;
};

FastFigures runFast(IProfile& profile)
{
    FastFigures figures;
    auto clock = std::make_shared<IMMManualClock>();
    auto capture = std::make_shared<IMMCaptureOutput>();
    capture->setRecording(false);
    IMMDeviceEnvironment::setClock(clock);
    IMMDeviceEnvironment::setCaptureOutput(capture);
    IMMAudioCD device(profile);
    ContinuousPlay continuous(device, *clock);

    const double cpuBefore = cpuSeconds();
    device.play();
    clock->advance(60 * 1000);
    figures.afterMinuteMb = residentMegabytes();
    for (unsigned minute = 1; minute < kFastMinutes; ++minute)
        clock->advance(60 * 1000);
    figures.afterHourMb = residentMegabytes();
    figures.cpuPerMinute = (cpuSeconds() - cpuBefore) / kFastMinutes;
    continuous.armed = false;
    device.stop();
    return figures;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir directory;
    if (!directory.isValid()) {
        std::fprintf(stderr, "kestrune-bench-engine: no temporary directory\n");
        return 1;
    }
    try {
        const TestDisc disc(std::vector<std::uint32_t>(kTracks, kTrackSeconds * TestDisc::kSectorsPerSecond));
        const std::string cue = directory.filePath("demo.cue").toStdString();
        writeCueBin(disc, cue);
        IProfile profile(directory.filePath("VORML._QZ").toStdString().c_str());
        IMMDeviceEnvironment::setDriveFactory([cue] { return std::shared_ptr<DiscDrive>(DiscDrive::open(cue)); });

        std::printf("Demo disc: %u tracks of %u s, a CUE/BIN image read through the disc reader\n", kTracks,
                    kTrackSeconds);
        const RealTimeFigures real = runRealTime(profile);
        const FastFigures fast = runFast(profile);
        IMMDeviceEnvironment::reset();

        const double worstGap = real.gapsMs.empty() ? -1 : *std::max_element(real.gapsMs.begin(), real.gapsMs.end());
        std::printf("\nReal time (real clock, reader thread, output paced by the clock):\n");
        std::printf("  CPU per minute of audio:              %.3f s   (target < 0.6 s)\n", real.cpuPerMinute);
        std::printf("  CPU per minute while stopped:         %.3f s\n", real.cpuPerMinuteStopped);
        std::printf("  play request to first frame taken:    %.1f ms  (output resting before; target < 100 ms)\n",
                    real.firstFrameAfterRestMs);
        std::printf("  gap between entries, worst of %zu:     %.2f ms  (target < 50 ms)\n", real.gapsMs.size(),
                    worstGap);
        std::printf("  play request to first sample:         %.1f ms  (recording output; target < 100 ms)\n",
                    real.firstSampleMs);

        std::printf("\nFast (manual clock, %u minutes of audio):\n", kFastMinutes);
        std::printf("  CPU per minute of audio:              %.3f s   (target < 0.6 s)\n", fast.cpuPerMinute);
        std::printf("  memory after a minute:                %.1f MB\n", fast.afterMinuteMb);
        std::printf("  memory after an hour:                 %.1f MB  (must not grow)\n", fast.afterHourMb);
        std::printf("\nPeak resident memory:                   %.1f MB\n", peakResidentMegabytes());
    } catch (const IException& e) {
        std::fprintf(stderr, "kestrune-bench-engine: %s\n", e.text().c_str());
        return 1;
    }
    return 0;
}

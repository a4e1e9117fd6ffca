// kestrune-bench-sound: plays a generated disc through the player's real
// audio output into a sound server's null sink, side by side with paplay
// playing the same bytes into another, records both sinks' monitors with
// parec, and prints what came out. Not a test: run it by hand through
// bench/sound-server.sh, which starts the private server it needs (see README.md).
//
//   kestrune-bench-sound continuous RUNS SECONDS   whole-disc plays, with paplay beside each
//   kestrune-bench-sound transitions COUNT         COUNT changes of each kind, one play
//   kestrune-bench-sound joins COUNT               COUNT underruns and volume steps, each join measured
//   kestrune-bench-sound play CUE SCENARIO LOG ... the player side (run by the above)
#include "CueBinWriter.h"
#include "DiscWatermark.h"
#include "IException.h"
#include "IMMAudioCD.h"
#include "INotification.h"
#include "IProfile.h"
#include "TestDisc.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr double kRate = 44100.0;
constexpr std::uint32_t kSector = 588;
constexpr std::uint32_t kLeadInFrames = 2 * 44100;

std::int64_t nowNs()
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return std::int64_t{t.tv_sec} * 1000000000 + t.tv_nsec;
}

void runEvents(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// ---- The player side -------------------------------------------------------

// Plays a music-scan segment at each track start, faded in, as the player's
// observer does: level 0 at once, a one-second ramp, then the segment.
class SegmentPlayer : public IObserver {
public:
    SegmentPlayer(IMMAudioCD& device, std::ofstream& log) : device(device), log(log)
    {
        handleNotificationsFor(device);
    }
    ~SegmentPlayer() override { stopHandlingNotificationsFor(device); }

    void playSegment(unsigned track)
    {
        log << "segment " << nowNs() << ' ' << track << " -1\n";
        device.setVolume(0);
        device.setVolume(100, IMMDevice::allChannels, IMMMillisecondTime(1000), IMMDevice::notify);
        device.setTimeFormat(IMMTime::milliseconds);
        const std::uint32_t startMs = 2000 + (track - 1) * trackMs;
        device.stop();
        device.play(IMMTime(startMs + 500), IMMTime(startMs + 2000));
        device.setTimeFormat(IMMTime::trackMinuteSecondFrame);
    }

    IObserver& dispatchNotificationEvent(const INotificationEvent& event) override
    {
        if (event.notificationId() == IMMAudioCD::trackStartedId && remaining > 0 &&
            device.mode() == IMMDevice::playing) {
            --remaining;
            playSegment(++track);
        }
        return *this;
    }

    std::uint32_t trackMs = 0;
    unsigned track = 0;
    int remaining = 0;

private:
    IMMAudioCD& device;
    std::ofstream& log;
};

// The absolute frame (from the start of track 1) the device says it is at.
std::int64_t devicePlace(IMMAudioCD& device)
{
    device.setTimeFormat(IMMTime::milliseconds);
    const auto ms = static_cast<std::int64_t>(device.position().value());
    device.setTimeFormat(IMMTime::trackMinuteSecondFrame);
    return ms * 441 / 10 - kLeadInFrames;
}

// Freezes the whole process, every thread, for a while, as a busy machine
// may: the sound server plays out what it holds and runs dry.
void freezeFor(int ms)
{
    const pid_t me = getpid();
    const pid_t waker = fork();
    if (waker == 0) {
        usleep(static_cast<useconds_t>(ms) * 1000);
        kill(me, SIGCONT);
        _exit(0);
    }
    if (waker < 0)
        return;
    kill(me, SIGSTOP);
    waitpid(waker, nullptr, 0);
}

// Underruns with a change right after them, changes close together, seeks,
// and runs of volume steps at full level (the samples unchanged, so every
// sector's mark survives and each join can be read from the recording).
void playJoins(IMMAudioCD& device, int count, std::uint32_t trackMs,
               const std::function<void(const char*, std::int64_t, std::int64_t)>& note)
{
    device.play();
    runEvents(1000);
    for (int k = 0; k < count; ++k) {
        std::int64_t here = devicePlace(device);
        note("freeze", -1, here);
        freezeFor(600);
        runEvents(30);
        here = devicePlace(device);
        note("pause", -1, here);
        device.pause();
        runEvents(300);
        note("resume", devicePlace(device), -1);
        device.play();
        runEvents(400);
        // Within 100 ms of each other.
        note("pause", -1, devicePlace(device));
        device.pause();
        runEvents(60);
        note("resume", devicePlace(device), -1);
        device.play();
        runEvents(60);
        note("pause", -1, devicePlace(device));
        device.pause();
        runEvents(60);
        note("resume", devicePlace(device), -1);
        device.play();
        runEvents(400);
        // A plain pause, long enough for the output to rest.
        note("pause", -1, devicePlace(device));
        device.pause();
        runEvents(300);
        note("resume", devicePlace(device), -1);
        device.play();
        runEvents(400);
        // A seek within the entry that plays, well inside it, so that the
        // join measured is the seek's own and not that of two entries.
        here = devicePlace(device);
        while (here % (std::int64_t{trackMs} * 441 / 10) < 44100 ||
               here % (std::int64_t{trackMs} * 441 / 10) > std::int64_t{trackMs} * 441 / 10 - 2 * 44100) {
            runEvents(200);
            here = devicePlace(device);
        }
        const auto targetMs = static_cast<unsigned long>((here + 44100 / 2 + kLeadInFrames) * 10 / 441);
        note("seek", static_cast<std::int64_t>(targetMs) * 441 / 10 - kLeadInFrames, here);
        device.setTimeFormat(IMMTime::milliseconds);
        device.seek(IMMTime(targetMs));
        device.setTimeFormat(IMMTime::trackMinuteSecondFrame);
        device.play();
        runEvents(400);
    }
    for (const int apart : {100, 30}) {
        const char* kind = apart == 30 ? "volume30" : "volume100";
        for (int k = 0; k < count; ++k) {
            note(kind, -1, devicePlace(device));
            device.setVolume(100);
            runEvents(apart);
        }
        runEvents(400);
    }
    // Steps of level, to tell how soon a new volume is heard.
    for (int k = 0; k < count; ++k) {
        note("level", 50, devicePlace(device));
        device.setVolume(50);
        runEvents(250);
        note("level", 100, devicePlace(device));
        device.setVolume(100);
        runEvents(250);
    }
    // The sound server stopped for two seconds (SIGSTOP), with changes while
    // it answers nothing: a step down and up, or a pause and a resume.
    const char* serverPid = std::getenv("KESTRUNE_BENCH_SERVER_PID");
    const int stalls =
        std::getenv("KESTRUNE_BENCH_STALLS") ? std::atoi(std::getenv("KESTRUNE_BENCH_STALLS")) : 0;
    for (int k = 0; serverPid && k < stalls; ++k) {
        const auto server = static_cast<pid_t>(std::atoi(serverPid));
        note("stall", -1, devicePlace(device));
        kill(server, SIGSTOP);
        runEvents(700);
        note("stalllevel", 50, -1);
        device.setVolume(50);
        runEvents(600);
        note("stalllevel", 100, -1);
        device.setVolume(100);
        runEvents(700);
        kill(server, SIGCONT);
        runEvents(1500);
        note("stall", -1, devicePlace(device));
        kill(server, SIGSTOP);
        runEvents(500);
        note("stallpause", -1, -1);
        device.pause();
        runEvents(1000);
        note("stallresume", -1, -1);
        device.play();
        runEvents(500);
        kill(server, SIGCONT);
        runEvents(1500);
    }
    device.stop();
    runEvents(300);
}

int playerMain(const std::string& cue, const std::string& scenario, const std::string& logPath, int count,
               std::uint32_t trackMs)
{
    setenv("CDAUDIO_DRIVE", cue.c_str(), 1);
    QTemporaryDir directory;
    IProfile profile(directory.filePath("VORML._QZ").toStdString().c_str());
    IMMAudioCD device(profile);
    std::ofstream log(logPath);
    // Each command is logged with the place asked for and the place the device
    // reported just before it, or -1.
    const auto note = [&](const char* kind, std::int64_t place, std::int64_t reported) {
        log << kind << ' ' << nowNs() << ' ' << place << ' ' << reported << '\n';
    };
    runEvents(300);
    if (scenario == "continuous") {
        log << "start " << nowNs() << " 0 -1\n";
        device.play();
        bool played = false;
        for (;;) {
            runEvents(50);
            const bool playing = device.mode() == IMMDevice::playing;
            if (played && !playing)
                break;
            played = played || playing;
        }
        runEvents(500);
        return 0;
    }
    if (scenario == "joins") {
        playJoins(device, count, trackMs, note);
        return 0;
    }
    const std::uint32_t trackFrames = trackMs * 441 / 10;
    device.play();
    runEvents(1000);
    for (int k = 0; k < count; ++k) {
        const unsigned track = static_cast<unsigned>(k % 8) + 1;
        std::int64_t here = devicePlace(device);
        note("stop", -1, here);
        device.stop();
        runEvents(400);
        here = devicePlace(device);
        note("play", here, -1);
        device.play();
        runEvents(700);
        here = devicePlace(device);
        note("pause", -1, here);
        device.pause();
        runEvents(400);
        here = devicePlace(device);
        note("resume", here, -1);
        device.play();
        runEvents(700);
        // Somewhere else in the entry that plays.
        here = devicePlace(device);
        const std::int64_t entryStart = here / trackFrames * trackFrames;
        const std::int64_t target = entryStart + (here - entryStart < 3 * 44100 ? 9 * 44100 / 2 : 44100);
        note("seek", target, here);
        device.setTimeFormat(IMMTime::milliseconds);
        device.seek(IMMTime(static_cast<unsigned long>((target + kLeadInFrames) * 10 / 441)));
        device.setTimeFormat(IMMTime::trackMinuteSecondFrame);
        device.play();
        runEvents(700);
        here = devicePlace(device);
        note("entry", std::int64_t{track % 8} * trackFrames, here);
        device.goToEntry(track % 8 + 1);
        runEvents(700);
        device.startScanningForward();
        runEvents(250);
        here = devicePlace(device);
        note("scanplay", here, here);
        device.play();
        runEvents(700);
    }
    device.stop();
    runEvents(400);
    SegmentPlayer segments(device, log);
    segments.trackMs = trackMs;
    segments.remaining = count;
    while (segments.remaining > 0) {
        if (device.mode() != IMMDevice::playing) {
            // Past the last entry the device stops: start the pass again.
            device.goToEntry(1);
            segments.track = 1;
            --segments.remaining;
            segments.playSegment(1);
        }
        runEvents(50);
    }
    runEvents(2500);
    runEvents(300);
    return 0;
}

// ---- The measuring side ----------------------------------------------------

// This program, to run as a child.
std::string self;

// A pipe sink's pipe, read at the pace of the clock, 10 ms at a time, and
// handed on to standard output: what comes out is what a listener hears. The
// pipe holds 32 KB (186 ms), so the sink lags about that much.
int drainMain(const std::string& path)
{
    const int fd = open(path.c_str(), O_RDONLY);
    if (fd < 0) {
        std::perror(path.c_str());
        return 1;
    }
    constexpr int kPipeBytes = 32768;
    constexpr std::size_t kPiece = 1764; // 10 ms
    std::vector<char> buffer(kPiece);
    // The sink has filled the pipe's default 64 KB already: it shrinks only
    // once it holds less.
    int tries = 0;
    while (fcntl(fd, F_SETPIPE_SZ, kPipeBytes) < 0) {
        if (errno != EBUSY || ++tries > 100 || read(fd, buffer.data(), kPiece) <= 0) {
            std::perror("F_SETPIPE_SZ");
            break;
        }
    }
    timespec next{};
    clock_gettime(CLOCK_MONOTONIC, &next);
    for (;;) {
        next.tv_nsec += 10000000;
        if (next.tv_nsec >= 1000000000) {
            next.tv_nsec -= 1000000000;
            ++next.tv_sec;
        }
        clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &next, nullptr);
        std::size_t got = 0;
        while (got < kPiece) {
            const ssize_t n = read(fd, buffer.data() + got, kPiece - got);
            if (n <= 0)
                return 0;
            got += static_cast<std::size_t>(n);
        }
        if (write(1, buffer.data(), kPiece) != static_cast<ssize_t>(kPiece))
            return 0;
    }
}

// A child process; its CPU comes back with its exit.
struct Child {
    pid_t pid = -1;
    rusage usage{};

    void start(const std::vector<std::string>& args, const std::vector<std::string>& env = {}, int outFd = -1)
    {
        pid = fork();
        if (pid == 0) {
            for (const auto& e : env)
                putenv(strdup(e.c_str()));
            if (outFd >= 0)
                dup2(outFd, 1);
            std::vector<char*> argv;
            for (const auto& a : args)
                argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            execvp(argv[0], argv.data());
            _exit(127);
        }
    }
    int wait()
    {
        int status = 0;
        wait4(pid, &status, 0, &usage);
        return status;
    }
    double cpuSeconds() const
    {
        return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
               static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    }
};

// parec on a sink's monitor, read through a pipe, with the arrival time of
// what it hands over: the earliest arrival tells when the sink played frame 0.
class Recorder {
public:
    explicit Recorder(const std::string& sink)
    {
        int fds[2];
        if (pipe(fds) != 0)
            throw IDeviceError("parec: no pipe");
        // The player's sink may be heard elsewhere than on its monitor (a pipe
        // sink is heard where its pipe is drained), and a sink that lags must
        // be recorded without asking it for a small latency.
        const char* pipePath = std::getenv("KESTRUNE_BENCH_PLAYER_PIPE");
        const char* latency = std::getenv("KESTRUNE_BENCH_RECORD_LATENCY_MSEC");
        if (sink == "player" && pipePath && *pipePath) {
            child.start({self, "drain", pipePath}, {}, fds[1]);
        } else {
            std::vector<std::string> args{"parec", "--raw", "--format=s16le", "--rate=44100", "--channels=2"};
            if (!latency || std::string(latency) != "default")
                args.push_back(std::string("--latency-msec=") + (latency ? latency : "2"));
            args.insert(args.end(), {"-d", sink + ".monitor"});
            child.start(args, {}, fds[1]);
        }
        close(fds[1]);
        reader = std::thread([this, fd = fds[0]] {
            std::vector<char> buffer(65536);
            for (;;) {
                const ssize_t n = read(fd, buffer.data(), buffer.size());
                if (n <= 0)
                    break;
                const std::int64_t at = nowNs();
                const std::lock_guard lock(mutex);
                bytes.insert(bytes.end(), buffer.begin(), buffer.begin() + n);
                const double frames = static_cast<double>(bytes.size() / 4);
                // The first second may come as a backlog, faster than the sink plays.
                if (frames > kRate) {
                    const double zero = static_cast<double>(at) - frames / kRate * 1e9;
                    startNs = std::min(startNs, zero);
                    zeros.emplace_back(at, zero);
                }
            }
            close(fd);
        });
    }
    void stop()
    {
        kill(child.pid, SIGTERM);
        child.wait();
        reader.join();
    }
    std::vector<std::int16_t> samples() const
    {
        std::vector<std::int16_t> s(bytes.size() / 2);
        std::memcpy(s.data(), bytes.data(), s.size() * 2);
        return s;
    }
    std::int64_t frameAt(std::int64_t ns) const { return std::llround((static_cast<double>(ns) - startNs) * kRate / 1e9); }
    // The same map taken from the arrivals of the two seconds around a time
    // only, so that a sink that once rendered far ahead does not skew it.
    std::int64_t nearFrameAt(std::int64_t ns) const
    {
        double zero = 1e30;
        for (const auto& [at, z] : zeros) {
            if (std::llabs(at - ns) <= 1000000000)
                zero = std::min(zero, z);
        }
        return zero < 1e29 ? std::llround((static_cast<double>(ns) - zero) * kRate / 1e9) : frameAt(ns);
    }

private:
    Child child;
    std::thread reader;
    std::mutex mutex;
    std::vector<char> bytes;
    double startNs = 1e30;
    std::vector<std::pair<std::int64_t, double>> zeros;
};

struct Stream {
    std::vector<std::int16_t> s;
    std::size_t frames() const { return s.size() / 2; }
    bool silent(std::size_t i) const { return s[2 * i] == 0 && s[2 * i + 1] == 0; }
};

struct Continuity {
    int underruns = 0;          // silences inserted between two sectors
    std::uint64_t insertedFrames = 0;
    std::uint64_t lostSectors = 0;
    std::int64_t entryChangeFrames = 0; // lost or added where one track meets the next
    std::uint64_t differingFrames = 0;  // against the disc image, from its first frame on
    bool complete = false;
    std::uint64_t unrecorded = 0;
    std::size_t marks = 0;
    std::size_t expectedMarks = 0;
    bool exact() const { return complete && differingFrames == 0 && lostSectors == 0; }
};

Continuity checkContinuity(const Stream& rec, const TestDisc& disc, const std::vector<char>& image)
{
    Continuity c;
    const auto marks = DiscWatermark::scan(rec.s.data(), rec.frames());
    if (marks.empty())
        return c;
    std::size_t expectedSectors = 0;
    for (const auto& t : disc.toc().tracks)
        expectedSectors += t.endLba - t.startLba;
    for (std::size_t i = 1; i < marks.size(); ++i) {
        const auto& a = marks[i - 1];
        const auto& b = marks[i];
        const bool next = b.mark.track == a.mark.track ? b.mark.sectorInTrack == a.mark.sectorInTrack + 1
                                                       : b.mark.track == a.mark.track + 1 && b.mark.sectorInTrack == 0;
        const auto gap = static_cast<std::int64_t>(b.frameOffset - a.frameOffset) - kSector;
        if (!next)
            ++c.lostSectors;
        if (b.mark.track != a.mark.track)
            c.entryChangeFrames += std::llabs(gap);
        if (gap > 0) {
            ++c.underruns;
            c.insertedFrames += static_cast<std::uint64_t>(gap);
        }
    }
    c.marks = marks.size();
    c.expectedMarks = expectedSectors;
    // Where the disc's first frame lies in the recording, from the first mark found.
    std::int64_t firstSector = 0;
    for (const auto& t : disc.toc().tracks) {
        if (t.number < marks.front().mark.track)
            firstSector += t.endLba - t.startLba;
    }
    firstSector += marks.front().mark.sectorInTrack;
    const std::int64_t start = static_cast<std::int64_t>(marks.front().frameOffset) - firstSector * kSector;
    // The monitor may begin a few frames into the disc: they are counted apart.
    c.unrecorded = start < 0 ? static_cast<std::uint64_t>(-start) : 0;
    c.complete = c.unrecorded < kSector;
    if (std::getenv("KESTRUNE_BENCH_DEBUG"))
        std::fprintf(stderr, "first mark %u/%u at %zu, last %u/%u at %zu, start %lld\n", marks.front().mark.track,
                     marks.front().mark.sectorInTrack, marks.front().frameOffset, marks.back().mark.track,
                     marks.back().mark.sectorInTrack, marks.back().frameOffset, static_cast<long long>(start));
    if (!c.complete)
        return c;
    const std::size_t imageFrames = image.size() / 4;
    for (std::size_t i = c.unrecorded; i < imageFrames; ++i) {
        const auto at = static_cast<std::size_t>(start + static_cast<std::int64_t>(i));
        if (at >= rec.frames() || std::memcmp(&rec.s[2 * at], &image[4 * i], 4) != 0)
            ++c.differingFrames;
    }
    return c;
}

std::vector<char> readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The player child plays into the player's sink, with the stream buffer the
// script was asked for (PULSE_LATENCY_MSEC, as a user may set it).
std::vector<std::string> playerEnvironment()
{
    std::vector<std::string> env{"PULSE_SINK=player"};
    if (const char* ms = std::getenv("KESTRUNE_BENCH_PLAYER_LATENCY_MSEC"))
        env.push_back(std::string("PULSE_LATENCY_MSEC=") + ms);
    return env;
}

int continuousMain(int runs, int seconds)
{
    QTemporaryDir directory;
    const int tracks = std::max(1, seconds / 10);
    const TestDisc disc(std::vector<std::uint32_t>(static_cast<std::size_t>(tracks), 10 * 75));
    const std::string cue = directory.filePath("bench.cue").toStdString();
    const std::string bin = writeCueBin(disc, cue);
    const std::vector<char> image = readFile(bin);
    const double minutes = static_cast<double>(image.size()) / 4 / kRate / 60;
    std::printf("| run | player CPU s/min | paplay CPU s/min | ratio | player underruns | paplay underruns | "
                "bit-exact, player / paplay | frames lost/added at entry changes |\n|---|---|---|---|---|---|---|---|\n");
    for (int run = 1; run <= runs; ++run) {
        Recorder playerRec("player");
        Recorder peerRec("peer");
        runEvents(500);
        Child player;
        Child peer;
        player.start({self, "play", cue, "continuous", directory.filePath("log").toStdString(), "0", "10000"},
                     playerEnvironment());
        peer.start({"paplay", "--raw", "--format=s16le", "--rate=44100", "--channels=2", "-d", "peer", bin});
        player.wait();
        peer.wait();
        runEvents(300);
        playerRec.stop();
        peerRec.stop();
        const Continuity a = checkContinuity({playerRec.samples()}, disc, image);
        const Continuity b = checkContinuity({peerRec.samples()}, disc, image);
        const double pc = player.cpuSeconds() / minutes;
        const double qc = peer.cpuSeconds() / minutes;
        const auto verdict = [](const Continuity& c) {
            if (c.exact())
                return c.unrecorded ? "yes (from frame " + std::to_string(c.unrecorded) + ")" : std::string("yes");
            return "NO (" + std::to_string(c.marks) + "/" + std::to_string(c.expectedMarks) + " marks, " +
                   std::to_string(c.lostSectors) + " out of order, " + std::to_string(c.differingFrames) +
                   " frames differ)";
        };
        std::printf("| %d | %.3f | %.3f | %.2f | %d (%.1f ms) | %d (%.1f ms) | %s / %s | %lld |\n", run, pc, qc,
                    pc / qc, a.underruns, static_cast<double>(a.insertedFrames) / 44.1, b.underruns,
                    static_cast<double>(b.insertedFrames) / 44.1, verdict(a).c_str(), verdict(b).c_str(),
                    static_cast<long long>(a.entryChangeFrames));
        std::fflush(stdout);
    }
    return 0;
}

struct Event {
    std::string kind;
    std::int64_t ns = 0;
    std::int64_t place = 0;
    std::int64_t reported = -1;
};

// A child player's run in one mode over a disc of equal tracks, recorded from
// the player's sink, with the commands the child logged and the watermarks
// found in the recording.
struct RecordedRun {
    RecordedRun(const char* mode, std::uint32_t tracks, std::uint32_t trackSeconds, int count)
        : disc(std::vector<std::uint32_t>(tracks, trackSeconds * 75)), tracks(tracks),
          trackFrames(trackSeconds * 44100), rec("player")
    {
        QTemporaryDir directory;
        const std::string cue = directory.filePath("bench.cue").toStdString();
        writeCueBin(disc, cue);
        const std::string logPath = directory.filePath("log").toStdString();
        runEvents(500);
        Child player;
        player.start(
            {self, "play", cue, mode, logPath, std::to_string(count), std::to_string(trackSeconds * 1000)},
            playerEnvironment());
        player.wait();
        runEvents(300);
        rec.stop();
        s = Stream{rec.samples()};
        std::ifstream in(logPath);
        Event ev;
        while (in >> ev.kind >> ev.ns >> ev.place >> ev.reported)
            events.push_back(ev);
        marks = DiscWatermark::scan(s.s.data(), s.frames());
    }

    std::int64_t absoluteOf(const FoundDiscMark& m) const
    {
        return std::int64_t{m.mark.track - 1} * trackFrames + std::int64_t{m.mark.sectorInTrack} * kSector;
    }

    // Whether recorded frame i is the disc's frame at an absolute place.
    bool holds(std::int64_t i, std::int64_t place) const
    {
        if (i < 0 || i >= static_cast<std::int64_t>(s.frames()) || place < 0 ||
            place >= std::int64_t{tracks} * trackFrames)
            return false;
        const auto want = disc.sampleAt(static_cast<unsigned>(place / trackFrames) + 1,
                                        static_cast<std::uint32_t>(place % trackFrames));
        const auto at = static_cast<std::size_t>(i);
        return s.s[2 * at] == want.left && s.s[2 * at + 1] == want.right;
    }

    const TestDisc disc;
    const std::uint32_t tracks;
    const std::uint32_t trackFrames;
    Recorder rec;
    Stream s;
    std::vector<Event> events;
    std::vector<FoundDiscMark> marks;
};

struct Summary {
    std::vector<double> latencyMs;
    std::vector<double> offMs;
    std::vector<double> gapMs;
    std::vector<double> mappedMs; // command to change on the near clock map
    int stale = 0;
    int staleFrames = 0;
    int bursts = 0;
    int missing = 0;
};

int transitionsMain(int count)
{
    RecordedRun run("transitions", 8, 6, count);
    Recorder& rec = run.rec;
    const Stream& s = run.s;
    const std::vector<Event>& events = run.events;
    const std::vector<FoundDiscMark>& marks = run.marks;
    const auto total = static_cast<std::int64_t>(s.frames());
    const auto absoluteOf = [&](const FoundDiscMark& m) { return run.absoluteOf(m); };
    const auto holds = [&](std::int64_t i, std::int64_t place) { return run.holds(i, place); };
    // The recorded frame that holds a place, reached from its sector's mark,
    // nearest to where the clock map puts it. The map only narrows the search
    // here: the figures taken from the reported place are counted in recorded
    // frames.
    const auto locate = [&](std::int64_t place, std::int64_t near) {
        std::int64_t best = -1;
        for (const auto& m : marks) {
            const auto o = static_cast<std::int64_t>(m.frameOffset);
            const std::int64_t d = place - absoluteOf(m);
            if (o < near - 44100 || o > near + 44100 || d < 0 || d >= kSector)
                continue;
            bool run = true;
            for (std::int64_t i = 0; i <= d && run; ++i)
                run = holds(o + i, absoluteOf(m) + i);
            if (run && (best < 0 || std::llabs(o + d - near) < std::llabs(best - near)))
                best = o + d;
        }
        return best;
    };
    // The first new sound at or after a frame: the first mark from there on,
    // and the run of the disc's own frames that leads up to it.
    const auto newSound = [&](std::int64_t from, std::int64_t until, std::int64_t& place) {
        const FoundDiscMark* first = nullptr;
        for (const auto& m : marks) {
            if (static_cast<std::int64_t>(m.frameOffset) >= from) {
                first = &m;
                break;
            }
        }
        if (!first || static_cast<std::int64_t>(first->frameOffset) >= until)
            return std::int64_t{-1};
        std::int64_t start = static_cast<std::int64_t>(first->frameOffset);
        place = absoluteOf(*first);
        while (start - 1 >= from && place > 0 && holds(start - 1, place - 1)) {
            --start;
            --place;
        }
        return start;
    };
    const auto nonSilent = [&](std::int64_t from, std::int64_t to) {
        int n = 0;
        for (std::int64_t i = std::max<std::int64_t>(from, 0); i < to && i < total; ++i)
            n += s.silent(static_cast<std::size_t>(i)) ? 0 : 1;
        return n;
    };
    const bool debug = std::getenv("KESTRUNE_BENCH_DEBUG") != nullptr;
    std::map<std::string, Summary> by;
    // The last pause or stop: where its silence began, how many frames it
    // let through after the command, and when it was given.
    std::int64_t restEnd = -1;
    std::int64_t restLatency = 0;
    std::int64_t restNs = 0;
    for (std::size_t e = 0; e < events.size(); ++e) {
        const Event& ev = events[e];
        if (ev.kind == "segment")
            continue;
        Summary& sum = by[ev.kind];
        const std::int64_t at = rec.nearFrameAt(ev.ns);
        const std::int64_t until =
            std::min(total, e + 1 < events.size() ? rec.nearFrameAt(events[e + 1].ns) + 4410 : total);
        if (ev.kind == "stop" || ev.kind == "pause") {
            // The frames that sound after the place reported at the command,
            // up to where a tenth of a second is silent.
            restEnd = -1;
            const std::int64_t r = locate(ev.reported, at);
            if (r < 0) {
                if (debug)
                    std::fprintf(stderr, "%s at %lld: reported place %lld not heard\n", ev.kind.c_str(),
                                 static_cast<long long>(at), static_cast<long long>(ev.reported));
                ++sum.missing;
                continue;
            }
            std::int64_t z = r;
            std::int64_t run = 0;
            for (std::int64_t i = r; i < total && run < 4410; ++i) {
                if (s.silent(static_cast<std::size_t>(i))) {
                    ++run;
                } else {
                    run = 0;
                    z = i + 1;
                }
            }
            sum.latencyMs.push_back(static_cast<double>(z - r) / 44.1);
            sum.mappedMs.push_back(static_cast<double>(z - rec.nearFrameAt(ev.ns)) / 44.1);
            restEnd = z;
            restLatency = z - r;
            restNs = ev.ns;
            if (debug)
                std::fprintf(stderr, "%s at %lld: reported place %lld heard at %lld, silent from %lld\n",
                             ev.kind.c_str(), static_cast<long long>(at), static_cast<long long>(ev.reported),
                             static_cast<long long>(r), static_cast<long long>(z));
            continue;
        }
        std::int64_t place = 0;
        std::int64_t start = -1;
        std::int64_t oldEnd = -1;
        double latency = 0;
        if (ev.kind == "play" || ev.kind == "resume") {
            // From rest: the silence between the last old frame and the first
            // new one lasts the gap between the two commands, plus the play's
            // latency, less the pause's.
            if (restEnd >= 0)
                start = newSound(restEnd, until, place);
            if (start >= 0) {
                const double gap = static_cast<double>(ev.ns - restNs) * kRate / 1e9;
                latency = static_cast<double>(start - restEnd) - gap + static_cast<double>(restLatency);
                oldEnd = restEnd;
            }
            restEnd = -1;
        } else {
            // While playing: from the reported place, the old sound runs on
            // until the new one takes over.
            const std::int64_t r = locate(ev.reported, at);
            if (r >= 0) {
                oldEnd = r;
                while (oldEnd < total && holds(oldEnd, ev.reported + (oldEnd - r)))
                    ++oldEnd;
                start = newSound(oldEnd, until, place);
                latency = static_cast<double>(start - r);
            }
            if (start < 0 && ev.kind == "scanplay") {
                // Scanning may not be sounding the place it reports: the
                // near clock map alone tells when the play took over.
                const std::int64_t mapped = rec.nearFrameAt(ev.ns);
                const std::int64_t from = std::max<std::int64_t>(0, mapped - 2205);
                for (const auto& m : marks) {
                    const auto o = static_cast<std::int64_t>(m.frameOffset);
                    if (o >= from && o < until && std::llabs(absoluteOf(m) - ev.place) < 2 * kSector) {
                        start = o;
                        place = absoluteOf(m);
                        while (start - 1 >= from && place > 0 && holds(start - 1, place - 1)) {
                            --start;
                            --place;
                        }
                        oldEnd = std::min(start, mapped + 220);
                        break;
                    }
                }
                latency = std::nan("");
            }
            if (start >= 0 && !std::isnan(latency))
                sum.gapMs.push_back(static_cast<double>(start - oldEnd - nonSilent(oldEnd, start)) / 44.1);
        }
        if (start < 0) {
            ++sum.missing;
            continue;
        }
        const int stale = nonSilent(oldEnd, start);
        if (stale > 0)
            ++sum.stale;
        sum.staleFrames += stale;
        if (!std::isnan(latency))
            sum.latencyMs.push_back(latency / 44.1);
        sum.mappedMs.push_back(static_cast<double>(start - rec.nearFrameAt(ev.ns)) / 44.1);
        if (ev.place >= 0)
            sum.offMs.push_back(static_cast<double>(place - ev.place) / 44.1);
        if (debug)
            std::fprintf(stderr, "%s at %lld: old sound to %lld, new from %lld (place %lld, asked %lld), %.1f ms\n",
                         ev.kind.c_str(), static_cast<long long>(at), static_cast<long long>(oldEnd),
                         static_cast<long long>(start), static_cast<long long>(place), static_cast<long long>(ev.place),
                         latency / 44.1);
    }
    // Bursts: for each segment, a mark of its own track within the first 0.9 s
    // after it was asked for, or in the 0.4 s before.
    for (std::size_t e = 0; e < events.size(); ++e) {
        const Event& ev = events[e];
        if (ev.kind != "segment")
            continue;
        Summary& sum = by[ev.kind];
        const std::int64_t at = rec.nearFrameAt(ev.ns);
        const auto track = static_cast<unsigned>(ev.place);
        bool burst = false;
        std::int64_t firstSound = -1;
        // The segment before ends on a sector boundary: its last mark tells where.
        std::int64_t begin = std::max<std::int64_t>(0, at - 2205);
        for (const auto& m : marks) {
            const auto o = static_cast<std::int64_t>(m.frameOffset);
            if (o >= at - 44100 && o < at + 22050 && m.mark.track != track)
                begin = std::max(begin, o + kSector);
        }
        for (std::int64_t i = begin; i < at + 44100 && i < static_cast<std::int64_t>(s.frames()); ++i) {
            if (!s.silent(static_cast<std::size_t>(i))) {
                firstSound = i;
                break;
            }
        }
        for (const auto& m : marks) {
            const auto o = static_cast<std::int64_t>(m.frameOffset);
            if (o >= at - 17640 && o < at + 39690 && m.mark.track == track)
                burst = true;
        }
        if (burst)
            ++sum.bursts;
        if (std::getenv("KESTRUNE_BENCH_DEBUG")) {
            std::fprintf(stderr, "segment track %u at %lld first sound %+lld ms marks:", track,
                         static_cast<long long>(at), static_cast<long long>((firstSound - at) / 44));
            for (const auto& m : marks) {
                const auto o = static_cast<std::int64_t>(m.frameOffset);
                if (o >= at - 44100 && o < at + 44100 * 2)
                    std::fprintf(stderr, " %u/%u@%+lld", m.mark.track, m.mark.sectorInTrack,
                                 static_cast<long long>((o - at) / 44));
            }
            std::fprintf(stderr, "\n");
        }
        if (firstSound >= 0) {
            int loudest = 0;
            for (std::int64_t i = firstSound; i < firstSound + 441; ++i)
                loudest = std::max(loudest, std::abs(int{s.s[2 * static_cast<std::size_t>(i)]}));
            sum.offMs.push_back(loudest); // the loudest sample of the segment's first 10 ms
            sum.latencyMs.push_back(static_cast<double>(firstSound - at) / 44.1);
        }
    }
    const auto worst = [](const std::vector<double>& v) {
        double w = v.empty() ? 0 : v.front();
        for (double x : v)
            w = std::abs(x) > std::abs(w) ? x : w;
        return w;
    };
    const auto median = [](std::vector<double> v) {
        if (v.empty())
            return 0.0;
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    };
    std::printf("| change | count | median latency ms | worst latency ms | after the reported place, median / worst ms | "
                "with stale sound | stale frames | silence between (worst, ms) | new place off (worst, ms) | "
                "full-level bursts | not found |\n|---|---|---|---|---|---|---|---|---|---|---|\n");
    const char* names[][2] = {{"play", "stop -> play"}, {"resume", "pause -> resume"}, {"seek", "seek + play"},
                              {"entry", "another entry"}, {"scanplay", "scan -> play"}, {"stop", "play -> stop"},
                              {"pause", "play -> pause"}, {"segment", "music-scan segment"}};
    for (const auto& [key, name] : names) {
        const Summary& sum = by[key];
        const bool segment = std::string(key) == "segment";
        const bool quiet = std::string(key) == "stop" || std::string(key) == "pause";
        const std::vector<double>& mapped = segment ? sum.latencyMs : sum.mappedMs;
        char reported[48] = "-";
        if (!segment && !sum.latencyMs.empty())
            std::snprintf(reported, sizeof reported, "%.1f / %.1f", median(sum.latencyMs), worst(sum.latencyMs));
        char gap[32] = "-";
        if (!sum.gapMs.empty())
            std::snprintf(gap, sizeof gap, "%.1f", worst(sum.gapMs));
        std::printf("| %s | %zu | %.1f | %.1f | %s | %s | %s | %s | %s | %s | %d |\n", name, mapped.size(),
                    median(mapped), worst(mapped), reported,
                    quiet || segment ? "-" : std::to_string(sum.stale).c_str(),
                    quiet || segment ? "-" : std::to_string(sum.staleFrames).c_str(), gap,
                    quiet ? "-" : segment ? ("loudest first 10 ms: " + std::to_string(static_cast<int>(worst(sum.offMs)))).c_str()
                                          : std::to_string(worst(sum.offMs)).substr(0, 5).c_str(),
                    segment ? std::to_string(sum.bursts).c_str() : "-", sum.missing);
    }
    return 0;
}

// Every join in the recording: between two sector marks found one after the
// other, the disc frames skipped (positive) or repeated (negative), counting
// only the frames that sound between them, and the silence there.
int joinsMain(int count)
{
    RecordedRun run("joins", 30, 6, count);
    const TestDisc& disc = run.disc;
    Recorder& rec = run.rec;
    const Stream& s = run.s;
    const std::vector<Event>& events = run.events;
    const std::uint32_t trackFrames = run.trackFrames;
    const std::vector<FoundDiscMark>& marks = run.marks;
    const auto absoluteOf = [&](const FoundDiscMark& m) { return run.absoluteOf(m); };
    const auto total = static_cast<std::int64_t>(s.frames());
    const auto holds = [&](std::int64_t i, std::int64_t place) { return run.holds(i, place); };
    // Frames in runs of silence (8 frames or more: a tone may cross zero on
    // both channels for a frame) from `from` to `to`.
    const auto silence = [&](std::int64_t from, std::int64_t to) {
        std::int64_t total = 0;
        std::int64_t run = 0;
        for (std::int64_t i = from; i < to; ++i) {
            if (s.silent(static_cast<std::size_t>(i))) {
                ++run;
            } else {
                total += run >= 8 ? run : 0;
                run = 0;
            }
        }
        return total + (run >= 8 ? run : 0);
    };
    struct Joins {
        int changes = 0;
        int seams = 0;          // joins that skip or repeat
        std::int64_t worst = 0; // frames
        int dropouts = 0;       // silence where nothing asked for it
        std::int64_t silentFrames = 0;
    };
    std::map<std::string, Joins> by;
    for (const Event& ev : events)
        ++by[ev.kind].changes;
    // The command a join belongs to: the last one before the later mark, in
    // the near clock map, within two seconds.
    std::vector<std::int64_t> at;
    for (const Event& ev : events)
        at.push_back(rec.nearFrameAt(ev.ns));
    const bool debug = std::getenv("KESTRUNE_BENCH_DEBUG") != nullptr;
    if (debug) {
        for (const Event& ev : events)
            std::fprintf(stderr, "%s %lld %lld %lld\n", ev.kind.c_str(), static_cast<long long>(ev.ns / 1000000),
                         static_cast<long long>(ev.place), static_cast<long long>(ev.reported));
    }
    for (std::size_t i = 1; i < marks.size(); ++i) {
        const auto a = static_cast<std::int64_t>(marks[i - 1].frameOffset);
        const auto b = static_cast<std::int64_t>(marks[i].frameOffset);
        const std::int64_t quiet = silence(a, b);
        std::int64_t join = absoluteOf(marks[i]) - absoluteOf(marks[i - 1]) - (b - a - quiet);
        if (join == 0 && quiet == 0)
            continue;
        std::string kind = "none";
        std::int64_t target = -1;
        for (std::size_t e = 0; e < events.size(); ++e) {
            if (at[e] <= b && at[e] > b - 2 * 44100) {
                kind = events[e].kind;
                target = events[e].place;
            }
        }
        // A pause's join is heard at its resume.
        if (kind == "pause")
            kind = "resume";
        if (kind == "stallpause")
            kind = "stallresume";
        if (kind == "stalllevel")
            kind = "stall";
        if (kind == "seek" && target >= 0) {
            // The join of a seek is where the new sound starts against the place asked for.
            std::int64_t start = b;
            std::int64_t place = absoluteOf(marks[i]);
            while (start - 1 > a && place > 0 && holds(start - 1, place - 1)) {
                --start;
                --place;
            }
            join = place - target;
        }
        // A pause's silence ends at its resume; a freeze's is the underrun.
        const bool asked = kind == "resume" || kind == "freeze" || kind == "seek" || kind == "stall" ||
                           kind == "stallresume";
        Joins& j = by[kind];
        if (join != 0)
            ++j.seams;
        if (std::llabs(join) > std::llabs(j.worst))
            j.worst = join;
        if (quiet > 0 && !asked) {
            ++j.dropouts;
            j.silentFrames += quiet;
        }
        if (debug)
            std::fprintf(stderr, "%s: join at %lld (%u/%u -> %u/%u): %+lld frames, %lld silent\n", kind.c_str(),
                         static_cast<long long>(b), marks[i - 1].mark.track, marks[i - 1].mark.sectorInTrack,
                         marks[i].mark.track, marks[i].mark.sectorInTrack, static_cast<long long>(join),
                         static_cast<long long>(quiet));
    }
    // How soon a new level is heard: around each step, the place of every
    // frame follows from the nearest mark heard at full level (the joins are
    // exact), and the first frame at the new level tells.
    std::vector<double> levelMs;
    std::vector<double> levelAfterPlaceMs;
    int levelsNotFound = 0;
    for (std::size_t e = 0; e < events.size(); ++e) {
        if (events[e].kind != "level")
            continue;
        const double gain = static_cast<double>(events[e].place) / 100.0;
        const std::int64_t near = at[e];
        const FoundDiscMark* anchor = nullptr;
        for (const auto& m : marks) {
            const auto o = static_cast<std::int64_t>(m.frameOffset);
            if (o > near - 44100 / 4 && o < near + 44100 / 4 &&
                (!anchor || std::llabs(o - near) < std::llabs(static_cast<std::int64_t>(anchor->frameOffset) - near)))
                anchor = &m;
        }
        std::int64_t first = -1;
        // From the place reported at the step when there is one: a sink that
        // lags is not on the clock map (a pipe's listener hears it later).
        std::int64_t from = near - 4410;
        std::int64_t to = near + 44100 / 5;
        if (anchor && events[e].reported >= 0) {
            from = static_cast<std::int64_t>(anchor->frameOffset) + events[e].reported - absoluteOf(*anchor) -
                   441;
            to = from + 44100;
        }
        for (std::int64_t i = std::max<std::int64_t>(from, 0); anchor && i < to && i < total; ++i) {
            const std::int64_t place = absoluteOf(*anchor) + i - static_cast<std::int64_t>(anchor->frameOffset);
            if (place < 0)
                continue;
            const auto want = disc.sampleAt(static_cast<unsigned>(place / trackFrames) + 1,
                                            static_cast<std::uint32_t>(place % trackFrames));
            const auto at2 = static_cast<std::size_t>(i);
            const double l = s.s[2 * at2];
            const double r = s.s[2 * at2 + 1];
            const bool atNew = std::abs(l - want.left * gain) <= 1 && std::abs(r - want.right * gain) <= 1;
            const double old = gain < 1 ? 1.0 : 0.5;
            const bool atOld = std::abs(l - want.left * old) <= 1 && std::abs(r - want.right * old) <= 1;
            if (atNew && !atOld) {
                first = i;
                break;
            }
        }
        if (first < 0) {
            ++levelsNotFound;
        } else {
            levelMs.push_back(static_cast<double>(first - near) / 44.1);
            // The same in the disc's own frames, with no clock map: from the
            // place the device reported at the step (the frame being heard
            // then) to the place of the first frame at the new level.
            const std::int64_t place =
                absoluteOf(*anchor) + first - static_cast<std::int64_t>(anchor->frameOffset);
            if (events[e].reported >= 0)
                levelAfterPlaceMs.push_back(static_cast<double>(place - events[e].reported) / 44.1);
        }
    }
    std::printf("| change | count | joins that skip or repeat | worst join ms | dropouts (silent ms) |\n"
                "|---|---|---|---|---|\n");
    const char* names[][2] = {{"freeze", "underrun (player frozen 600 ms)"},
                              {"resume", "pause -> resume (30 ms after an underrun, 60 ms apart, 300 ms)"},
                              {"seek", "seek + play"},
                              {"volume100", "volume step, 100 ms apart"},
                              {"volume30", "volume step, 30 ms apart"},
                              {"level", "volume step 100 -> 50 -> 100, 250 ms apart"},
                              {"stall", "server stopped 2 s, volume 50 then 100 meanwhile"},
                              {"stallresume", "server stopped 2 s, pause then resume meanwhile"},
                              {"none", "no command near"}};
    for (const auto& [key, name] : names) {
        const Joins& j = by[key];
        std::printf("| %s | %d | %d | %.2f | %d (%.1f) |\n", name, j.changes, j.seams,
                    static_cast<double>(j.worst) / 44.1, j.dropouts, static_cast<double>(j.silentFrames) / 44.1);
    }
    std::sort(levelMs.begin(), levelMs.end());
    if (!levelMs.empty())
        std::printf("\nNew level first heard after the step (near clock map): median %.1f ms, worst %.1f ms, "
                    "%zu steps, %d not found\n",
                    levelMs[levelMs.size() / 2], levelMs.back(), levelMs.size(), levelsNotFound);
    std::sort(levelAfterPlaceMs.begin(), levelAfterPlaceMs.end());
    if (!levelAfterPlaceMs.empty())
        std::printf(
            "New level first heard after the place reported at the step: median %.1f ms, worst %.1f ms\n",
            levelAfterPlaceMs[levelAfterPlaceMs.size() / 2], levelAfterPlaceMs.back());
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    self = "/proc/self/exe";
    char path[4096] = {};
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    if (n > 0)
        self.assign(path, static_cast<std::size_t>(n));
    const std::vector<std::string> args(argv + 1, argv + argc);
    try {
        if (args.size() >= 6 && args[0] == "play")
            return playerMain(args[1], args[2], args[3], std::stoi(args[4]), static_cast<std::uint32_t>(std::stoul(args[5])));
        if (args.size() >= 3 && args[0] == "continuous")
            return continuousMain(std::stoi(args[1]), std::stoi(args[2]));
        if (args.size() >= 2 && args[0] == "transitions")
            return transitionsMain(std::stoi(args[1]));
        if (args.size() >= 2 && args[0] == "joins")
            return joinsMain(std::stoi(args[1]));
        if (args.size() >= 2 && args[0] == "drain")
            return drainMain(args[1]);
    } catch (const IException& e) {
        std::fprintf(stderr, "kestrune-bench-sound: %s\n", e.text().c_str());
        return 1;
    }
    std::fprintf(stderr, "usage: kestrune-bench-sound continuous RUNS SECONDS | transitions COUNT | joins COUNT\n");
    return 2;
}

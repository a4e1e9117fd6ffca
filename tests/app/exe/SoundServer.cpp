/*
 * Runs a private PulseAudio daemon for a test and checks what it plays. SoundServer first checks
 * that the tools it needs exist, starts pulseaudio on a socket in its temporary directory and
 * polls pactl until the server answers. From then on it drives the server through pactl runs and
 * signals; the server and every tool it starts get environment(), which points them at that
 * socket. Sound is judged by recording the null sink's monitor with parec and comparing 16-bit
 * samples against a level. PlayerEnvironment sets one variable of this process for its lifetime
 * and then restores it, and MonitorRecording keeps one parec running and scans its samples for
 * disc watermarks as they arrive.
 */
#include "SoundServer.h"

#include <QDeadlineTimer>
#include <QStandardPaths>
#include <QThread>

#include <signal.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <cstring>

namespace {

// Bounds both the launch of pulseaudio and the wait for its socket to answer.
constexpr int kServerStartTimeoutMs = 10000;
// The limit for a single pactl or parec run, and for each wait after killing a process.
constexpr int kToolTimeoutMs = 5000;
constexpr int kPollMs = 100;
// Sound is looked for in pieces of this length of the sink's monitor.
constexpr int kListenMs = 1000;
// A sample of the test disc's tones (they peak at 8231) rather than silence.
constexpr int kSoundLevel = 100;
// The monitor is read in small pieces, so that what it holds is what the
// sink played a moment ago rather than a buffer full ago.
constexpr int kRecordingLatencyMs = 10;
// How long waitUntil blocks for new data between two checks of its condition.
constexpr int kRecordingPollMs = 10;

} // namespace

SoundServer::SoundServer()
{
    // The first tool not found on the PATH is named in `missing`, and the constructor returns
    // there, so unavailable() gives one reason.
    for (const char* program : {"pulseaudio", "pactl", "parec"}) {
        if (QStandardPaths::findExecutable(program).isEmpty()) {
            missing =
                std::string(program) + " is not installed (Debian packages pulseaudio, pulseaudio-utils)";
            return;
        }
    }
    // Checked after the tools, so a missing tool is the reason reported first.
    if (!directory.isValid())
        missing = "no temporary directory for the sound server";
}

SoundServer::~SoundServer()
{
    kill();
}

bool SoundServer::start()
{
    process = std::make_unique<QProcess>();
    process->setProcessEnvironment(environment());
    // Output and errors are merged and appended to server.out in the temporary directory, so the
    // output of several starts in one test builds up in one file.
    process->setProcessChannelMode(QProcess::MergedChannels);
    process->setStandardOutputFile(directory.path() + "/server.out", QIODevice::Append);
    // With -n no default configuration is loaded, so the only modules are the null sink "player"
    // and the native protocol on the socket that address() names. Anonymous auth lets pactl and
    // parec connect without a cookie, and an idle time of -1 keeps the server up with no clients.
    process->start(QStandardPaths::findExecutable("pulseaudio"),
                   {"-n", "--daemonize=no", "--exit-idle-time=-1", "--use-pid-file=no", "--realtime=no",
                    "--high-priority=no", "-L", "module-null-sink sink_name=player", "-L",
                    "module-native-protocol-unix socket=" + directory.path() + "/native auth-anonymous=1"});
    if (!process->waitForStarted(kServerStartTimeoutMs)) {
        missing = "pulseaudio did not start: " + process->errorString().toStdString();
        return false;
    }
    const QDeadlineTimer deadline(kServerStartTimeoutMs);
    // waitForStarted only means the process exists; the server is ready once `pactl info`
    // succeeds, which is tried every 100 ms for up to 10 s.
    while (!deadline.hasExpired()) {
        // A server that has already exited ends the wait early instead of polling until the
        // deadline.
        if (process->state() == QProcess::NotRunning)
            break;
        if (pactl({"info"}))
            return true;
        QThread::msleep(kPollMs);
    }
    missing = "pulseaudio did not come up on its socket";
    return false;
}

void SoundServer::kill()
{
    if (!process || process->state() == QProcess::NotRunning)
        return;
    ::kill(static_cast<pid_t>(process->processId()), SIGCONT);
    // The SIGCONT sent just before resumes a server that stall() left stopped, and QProcess::kill
    // then sends SIGKILL.
    process->kill();
    process->waitForFinished(kToolTimeoutMs);
}

void SoundServer::stall()
{
    // SIGSTOP cannot be caught or ignored, so the server freezes with its socket still open.
    signal(SIGSTOP);
}

void SoundServer::resume()
{
    signal(SIGCONT);
}

bool SoundServer::unloadSink()
{
    const std::optional<std::string> modules = pactl({"list", "short", "modules"});
    if (!modules)
        return false;
    // "<index>\tmodule-null-sink\t<arguments>"
    const std::size_t at = modules->find("\tmodule-null-sink");
    if (at == std::string::npos)
        return false;
    // The index is the text from the start of the matching line up to the tab; for example,
    // "…\n17\tmodule-null-sink\t…" gives "17". Without a newline before the match it is on the
    // first line, and the index starts at 0.
    const std::size_t lineStart = modules->rfind('\n', at);
    const std::string index = modules->substr(lineStart == std::string::npos ? 0 : lineStart + 1,
                                              at - (lineStart == std::string::npos ? 0 : lineStart + 1));
    // Only the first null-sink module found is unloaded.
    return pactl({"unload-module", QString::fromStdString(index)}).has_value();
}

bool SoundServer::loadSink()
{
    // Uses the same sink name as start(), so the recorders find "player.monitor" again.
    return pactl({"load-module", "module-null-sink", "sink_name=player"}).has_value();
}

bool SoundServer::hearsSound(int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    // Each listen() records for up to a second, and the deadline is checked only between pieces,
    // so the call can run about one piece past timeoutMs.
    while (!deadline.hasExpired()) {
        if (listen())
            return true;
        QThread::msleep(kPollMs);
    }
    return false;
}

bool SoundServer::hearsSilence(int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    while (!deadline.hasExpired()) {
        // No sleep between tries, because each listen() already spends its piece recording. A
        // piece counts as silent when no sample rose above the level, including when parec ended
        // without output.
        if (!listen())
            return true;
    }
    return false;
}

bool SoundServer::waitForStream(int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    // A failed pactl counts the same as an empty list, so the wait goes on until a sink input
    // appears or the deadline passes.
    while (pactl({"list", "short", "sink-inputs"}).value_or("").empty()) {
        if (deadline.hasExpired())
            return false;
        QThread::msleep(kPollMs);
    }
    return true;
}

std::string SoundServer::sinkInputs()
{
    // A failed pactl gives "(no answer)", which differs from the empty text of an empty list.
    return pactl({"list", "short", "sink-inputs"}).value_or("(no answer)");
}

QProcessEnvironment SoundServer::environment() const
{
    // Starts from this process's environment and points the runtime directories, the home
    // directory and the server address at the temporary directory, so that no tool touches the
    // user's own sound setup.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_RUNTIME_DIR", directory.path());
    env.insert("PULSE_RUNTIME_PATH", directory.path() + "/runtime");
    env.insert("HOME", directory.path());
    env.insert("PULSE_SERVER", address());
    // LC_ALL=C keeps the output of pactl in one language, so the text that unloadSink searches
    // stays the same.
    env.insert("LC_ALL", "C");
    return env;
}

void SoundServer::signal(int number)
{
    // Guarded like sendSignal in the player: processId() of a process that is not running is 0,
    // and kill(0, …) would signal the whole process group.
    if (process && process->state() != QProcess::NotRunning)
        ::kill(static_cast<pid_t>(process->processId()), number);
}

std::optional<std::string> SoundServer::pactl(const QStringList& arguments)
{
    QProcess tool;
    tool.setProcessEnvironment(environment());
    tool.start(QStandardPaths::findExecutable("pactl"), arguments);
    // A tool that hangs, for example against a stalled server, is killed after 5 s and counts as
    // no answer.
    if (!tool.waitForFinished(kToolTimeoutMs)) {
        tool.kill();
        tool.waitForFinished(kToolTimeoutMs);
        return std::nullopt;
    }
    // A crash or a nonzero exit also gives nullopt, so callers see output only from runs that
    // succeeded.
    if (tool.exitStatus() != QProcess::NormalExit || tool.exitCode() != 0)
        return std::nullopt;
    return tool.readAllStandardOutput().toStdString();
}

bool SoundServer::listen()
{
    QProcess recorder;
    recorder.setProcessEnvironment(environment());
    // Asks parec for signed 16-bit little-endian stereo at 44.1 kHz, so each frame is two samples.
    recorder.start(QStandardPaths::findExecutable("parec"),
                   {"--raw", "--format=s16le", "--rate=44100", "--channels=2", "-d", "player.monitor"});
    bool heard = false;
    QByteArray pending;
    const QDeadlineTimer deadline(kListenMs);
    // Stops at the first loud sample, after kListenMs, or once parec has exited.
    while (!heard && !deadline.hasExpired() && recorder.state() != QProcess::NotRunning) {
        recorder.waitForReadyRead(kPollMs);
        pending += recorder.readAllStandardOutput();
        // An odd byte stays pending for the next read; for example, 7 bytes give 3 samples to
        // check and 1 byte kept.
        const std::size_t samples = static_cast<std::size_t>(pending.size()) / 2;
        for (std::size_t i = 0; i < samples && !heard; ++i) {
            std::int16_t sample = 0;
            // memcpy moves the two bytes into an int16 without an aligned read.
            std::memcpy(&sample, pending.constData() + 2 * i, 2);
            // Widened to int before abs, so -32768 becomes 32768 instead of overflowing.
            heard = std::abs(int{sample}) > kSoundLevel;
        }
        pending.remove(0, static_cast<qsizetype>(samples * 2));
    }
    // parec would record without end, so it is killed once the answer is known.
    recorder.kill();
    recorder.waitForFinished(kToolTimeoutMs);
    return heard;
}

// Keeps the old value and also whether the variable was set at all, because an empty value and an
// unset variable are not the same.
PlayerEnvironment::PlayerEnvironment(const char* name, const QString& value)
    : name(name), before(qgetenv(name)), wasSet(qEnvironmentVariableIsSet(name))
{
    qputenv(name, value.toLocal8Bit());
}

PlayerEnvironment::~PlayerEnvironment()
{
    // Restores the exact state: a variable that was unset before is removed again rather than left
    // set to empty.
    if (wasSet)
        qputenv(name, before);
    else
        qunsetenv(name);
}

MonitorRecording::MonitorRecording(const SoundServer& server)
{
    recorder.setProcessEnvironment(server.environment());
    recorder.start(QStandardPaths::findExecutable("parec"),
                   {"--raw", "--format=s16le", "--rate=44100", "--channels=2",
                    "--latency-msec=" + QString::number(kRecordingLatencyMs), "-d", "player.monitor"});
    // If parec does not start, isRecording() stays false, and waitUntil then returns early.
    recorder.waitForStarted(kToolTimeoutMs);
}

MonitorRecording::~MonitorRecording()
{
    recorder.kill();
    recorder.waitForFinished(kToolTimeoutMs);
}

bool MonitorRecording::waitUntil(const std::function<bool()>& met, int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    // Takes in what has arrived before the first check, so a condition that already holds returns
    // true without any wait.
    takeWhatCame();
    while (!met()) {
        // Checked only after met(), so the condition gets one last look at the data even when the
        // deadline has passed.
        if (deadline.hasExpired() || !isRecording())
            return false;
        // Waits at most 10 ms for more output, then takes it in and checks again.
        recorder.waitForReadyRead(kRecordingPollMs);
        takeWhatCame();
    }
    return true;
}

std::vector<DiscMark> MonitorRecording::marksFrom(std::size_t from) const
{
    std::vector<DiscMark> marks;
    for (const FoundDiscMark& mark : found) {
        // frameOffset counts frames from the start of the recording, so `from` is compared on the
        // same scale.
        if (mark.frameOffset >= from)
            marks.push_back(mark.mark);
    }
    return marks;
}

void MonitorRecording::takeWhatCame()
{
    const QByteArray bytes = recorder.readAllStandardOutput();
    // A sample split between two reads waits for its second byte.
    pendingBytes += bytes;
    const std::size_t whole = static_cast<std::size_t>(pendingBytes.size()) / 2;
    if (whole > 0) {
        const std::size_t before = samples.size();
        // For example, 9 pending bytes append 4 samples and keep 1 byte.
        samples.resize(before + whole);
        std::memcpy(samples.data() + before, pendingBytes.constData(), whole * 2);
        pendingBytes.remove(0, static_cast<qsizetype>(whole * 2));
    }

    // A mark is read from its first frames; one that may not have come whole
    // is looked for again next time.
    const std::size_t total = frames();
    // Fewer than one mark's worth of unscanned frames: nothing is scanned until more has come.
    if (total < scannedFrames + DiscWatermark::kMarkedFrames)
        return;
    for (FoundDiscMark mark :
         DiscWatermark::scan(samples.data() + 2 * scannedFrames, total - scannedFrames)) {
        mark.frameOffset += scannedFrames;
        found.push_back(mark);
    }
    // The last kMarkedFrames − 1 frames are scanned again next time, so a mark that began there
    // but was cut off is found once it is whole. A mark starting at total − kMarkedFrames was
    // already complete, and it lies before the new start, so it is never found twice.
    scannedFrames = total - DiscWatermark::kMarkedFrames + 1;
}

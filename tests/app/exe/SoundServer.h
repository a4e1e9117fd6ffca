#pragma once

#include "DiscWatermark.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// A PulseAudio server of a test's own: nothing but a null sink named "player"
// and a socket in a temporary directory, so that it never meets the machine's
// server or another test's.
class SoundServer {
public:
    SoundServer();
    ~SoundServer();
    SoundServer(const SoundServer&) = delete;
    SoundServer& operator=(const SoundServer&) = delete;

    // Empty when a server can be started here; otherwise why not.
    const std::string& unavailable() const { return missing; }
    // What a client names to reach the server (PULSE_SERVER), whether it runs or not.
    QString address() const { return "unix:" + directory.path() + "/native"; }
    // For a client of the server: its address and a home of its own.
    QProcessEnvironment environment() const;

    // Starts it and waits until it answers; false (with unavailable() saying
    // why) when it does not.
    bool start();
    // As a crash ends it.
    void kill();
    // Stopped, it keeps its socket: connections are taken and never answered.
    void stall();
    void resume();

    bool unloadSink();
    bool loadSink();

    // Listens to the sink's monitor until a sample of sound comes, for up to
    // timeoutMs; false when only silence (or nothing) came.
    bool hearsSound(int timeoutMs);
    // Listens until a whole piece of the monitor is silent, for up to timeoutMs.
    bool hearsSilence(int timeoutMs);
    // Waits for a stream of the player's to be there, for up to timeoutMs.
    bool waitForStream(int timeoutMs);
    // Lines of `pactl list short sink-inputs`: the streams playing into the server.
    std::string sinkInputs();

private:
    void signal(int number);
    std::optional<std::string> pactl(const QStringList& arguments);
    bool listen();

    QTemporaryDir directory;
    std::unique_ptr<QProcess> process;
    std::string missing;
};

// The player takes PULSE_SERVER (the server's address) and PULSE_LATENCY_MSEC
// (the stream buffer a user may ask for) from this process's environment, as
// a desktop session hands them down; put back after.
class PlayerEnvironment {
public:
    PlayerEnvironment(const char* name, const QString& value);
    ~PlayerEnvironment();
    PlayerEnvironment(const PlayerEnvironment&) = delete;
    PlayerEnvironment& operator=(const PlayerEnvironment&) = delete;

private:
    const char* name;
    QByteArray before;
    bool wasSet;
};

// What the server's sink plays, recorded from its monitor from the moment this
// is made, with the watermarks of a test disc found in it: which track and
// sector was heard, and where in the recording.
class MonitorRecording {
public:
    explicit MonitorRecording(const SoundServer& server);
    ~MonitorRecording();
    MonitorRecording(const MonitorRecording&) = delete;
    MonitorRecording& operator=(const MonitorRecording&) = delete;

    bool isRecording() const { return recorder.state() == QProcess::Running; }
    // Takes in what has come and waits for more until `met` holds, for up to
    // timeoutMs; false when it does not by then.
    bool waitUntil(const std::function<bool()>& met, int timeoutMs);
    // Frames recorded so far, as of the last look.
    std::size_t frames() const { return samples.size() / 2; }
    // Every mark found so far, in the order heard.
    const std::vector<FoundDiscMark>& marks() const { return found; }
    // Marks that begin at or after frame `from`.
    std::vector<DiscMark> marksFrom(std::size_t from) const;

private:
    // Takes in what has come, without waiting.
    void takeWhatCame();

    QProcess recorder;
    QByteArray pendingBytes;
    // Interleaved left and right; an odd sample left over is half a frame.
    std::vector<std::int16_t> samples;
    std::size_t scannedFrames = 0;
    std::vector<FoundDiscMark> found;
};

// A PulseAudio server of a benchmark's own (`pulseaudio -n`): a null sink
// "player" and a socket in a directory of its own, found through PULSE_SERVER,
// so that it never meets the machine's server. Killed when it goes.
#pragma once

#include <QElapsedTimer>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class PrivateSoundServer {
public:
    // How long firstSound() listens.
    static constexpr int kSoundTimeoutMs = 20000;

    explicit PrivateSoundServer(const QString& directory) : directory(directory) {}
    ~PrivateSoundServer() { kill(); }
    PrivateSoundServer(const PrivateSoundServer&) = delete;
    PrivateSoundServer& operator=(const PrivateSoundServer&) = delete;

    QString address() const { return "unix:" + directory + "/native"; }

    // Starts it; the time it first answered, on `clock`, or nothing.
    std::optional<qint64> start(const QElapsedTimer& clock);
    void kill();
    void stall();

    bool pactl(const QStringList& arguments, QString* output = nullptr);
    bool unloadSink();
    bool loadSink();

    // When the sink played its first sound from now on, on `clock`. The
    // monitor hands its frames over in bursts, late by up to its latency (a
    // second or more on a sink that has just come up), so the time is not
    // that of the burst: the monitor's frames are a real-time stream, and the
    // earliest arrival of any frame count tells when its frame 0 played.
    std::optional<qint64> firstSound(const QElapsedTimer& clock);

private:
    // Keeps the sink running on zeros at a low latency, so that its monitor
    // is one real-time stream from the moment parec joins it.
    void feedZeros();
    QProcessEnvironment environment() const;

    QString directory;
    std::unique_ptr<QProcess> process;
    std::unique_ptr<QProcess> zeros;
};

#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>

#include <cstdint>
#include <string>
#include <vector>

class DesktopSession;

// The real executable, started on a desktop session in a directory of its
// own (where it keeps its profiles), with CDAUDIO_DRIVE naming its drive. Its
// standard error goes to a file, so that what it writes after a given moment
// can be told apart. A player still running at the end is ended.
class PlayerProcess {
public:
    PlayerProcess(const DesktopSession& desktop, const QString& drive, const QString& directory);
    // The same in an environment of the test's own (another Qt platform).
    PlayerProcess(QProcessEnvironment environment, const QString& drive, const QString& directory);
    ~PlayerProcess();
    PlayerProcess(const PlayerProcess&) = delete;
    PlayerProcess& operator=(const PlayerProcess&) = delete;

    bool isRunning() const { return process.state() != QProcess::NotRunning; }
    // False when it has not ended within timeoutMs.
    bool waitForExit(int timeoutMs);
    bool crashed() const { return process.exitStatus() == QProcess::CrashExit; }
    int exitCode() const { return process.exitCode(); }
    // As kill(1) sends it.
    void sendSignal(int number);

    std::string standardError() const;
    std::size_t standardErrorSize() const { return standardError().size(); }
    std::string standardErrorFrom(std::size_t offset) const;

private:
    QString errorFile;
    QProcess process;
};

// A tray directory standing for the drive: with `tracksSeconds` it holds a
// disc of tracks that long, without any it is empty.
QString makeTray(const QString& directory, const std::vector<std::uint32_t>& tracksSeconds);
// The identifier under which the titles profile keeps the titles of that disc.
std::string discIdOf(const std::vector<std::uint32_t>& tracksSeconds);

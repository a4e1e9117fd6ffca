#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <memory>
#include <string>

// A desktop for the real executable, as a user's session has it: a virtual X
// server of its own and, with accessibility on, a private session bus with
// the accessibility (AT-SPI) bus that GNOME and KDE run beside it. Everything
// it starts ends with it; the accessibility bus, started by the session bus
// on demand, ends when the session bus does.
class DesktopSession {
public:
    enum class Accessibility { off, on };

    explicit DesktopSession(Accessibility accessibility);
    ~DesktopSession();
    DesktopSession(const DesktopSession&) = delete;
    DesktopSession& operator=(const DesktopSession&) = delete;

    // Empty when the session is up; otherwise what is missing on this machine.
    const std::string& unavailable() const { return missing; }

    // For a program started on this desktop: its display, its session bus
    // (none with accessibility off) and the Qt platform of a real desktop.
    QProcessEnvironment environment() const;
    const QString& display() const { return displayName; }
    const QString& sessionBusAddress() const { return busAddress; }

private:
    bool startXServer();
    bool startSessionBus();
    bool startAccessibilityBus();

    Accessibility accessibility;
    QTemporaryDir runtimeDirectory;
    std::unique_ptr<QProcess> xServer;
    std::unique_ptr<QProcess> sessionBus;
    QString displayName;
    QString busAddress;
    std::string missing;
};

// Reads the first line a starting program writes to its standard output;
// empty when none comes within timeoutMs or the program ends first.
QString firstLineOf(QProcess& process, int timeoutMs);
// Ends a program this test started: asks it to end, and kills it when it
// does not within a few seconds.
void endProcess(QProcess& process);

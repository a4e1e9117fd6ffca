/*
 * Starts a private desktop for a test: a virtual X server and, with accessibility on, a session
 * D-Bus daemon plus the accessibility bus it launches. The constructor runs the steps in order:
 * runtime directory, X server, session bus, accessibility bus. It stops at the first step that
 * fails and records the reason in `missing`, and each later step uses the display name or bus
 * address an earlier one produced. environment() assembles what a program started on this desktop
 * must see. The destructor ends the started processes with endProcess.
 */
#include "DesktopSession.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDeadlineTimer>
#include <QFile>
#include <QStandardPaths>
#include <QUuid>

namespace {

constexpr int kStartTimeoutMs = 20000;
constexpr int kEndTimeoutMs = 5000;
// Starting the accessibility bus launcher and its bus may take a while on a busy machine.
constexpr int kBusCallTimeoutMs = 25000;

QString findProgram(const char* name)
{
    return QStandardPaths::findExecutable(QString::fromLatin1(name));
}

} // namespace

// Waits until a whole line is buffered, because a partial line could be a truncated display number
// or bus address.
QString firstLineOf(QProcess& process, int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    while (!process.canReadLine()) {
        // A program that has ended can write nothing more, so there is no point waiting out the
        // deadline.
        if (process.state() == QProcess::NotRunning || deadline.hasExpired())
            return {};
        // Waits only as long as the deadline has left, but at least 1 ms. For example, with 19999
        // ms left it waits up to 19999 ms.
        process.waitForReadyRead(static_cast<int>(std::max<qint64>(1, deadline.remainingTime())));
    }
    // trimmed() drops the trailing newline, so ":" can be prefixed directly.
    return QString::fromLocal8Bit(process.readLine()).trimmed();
}

void endProcess(QProcess& process)
{
    if (process.state() == QProcess::NotRunning)
        return;
    // SIGTERM first; SIGKILL only if the program is still running after kEndTimeoutMs.
    process.terminate();
    if (!process.waitForFinished(kEndTimeoutMs)) {
        process.kill();
        process.waitForFinished(kEndTimeoutMs);
    }
}

DesktopSession::DesktopSession(Accessibility accessibility) : accessibility(accessibility)
{
    // Every bus is given this directory, so without it nothing else starts.
    if (!runtimeDirectory.isValid()) {
        missing = "no temporary directory for the session";
        return;
    }
    // The session's own runtime directory keeps its buses apart from any other session's.
    QFile::setPermissions(runtimeDirectory.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                       QFileDevice::ExeOwner);
    // The X server comes first because the session bus is started with its DISPLAY.
    if (!startXServer())
        return;
    // The accessibility bus is asked for only when the session bus it runs under is up.
    if (accessibility == Accessibility::on && startSessionBus())
        startAccessibilityBus();
}

DesktopSession::~DesktopSession()
{
    // Ended in the reverse of their start order.
    if (sessionBus)
        endProcess(*sessionBus);
    if (xServer)
        endProcess(*xServer);
}

bool DesktopSession::startXServer()
{
    const QString program = findProgram("Xvfb");
    if (program.isEmpty()) {
        missing = "Xvfb is not installed (Debian package xvfb)";
        return false;
    }
    xServer = std::make_unique<QProcess>();
    // Separate channels let stdout carry only the display number, while stderr is kept for the
    // failure message.
    xServer->setProcessChannelMode(QProcess::SeparateChannels);
    // -displayfd: the server takes a free display number and writes it to its output.
    xServer->start(program, {"-displayfd", "1", "-screen", "0", "1024x768x24", "-nolisten", "tcp", "-noreset"});
    const QString number = firstLineOf(*xServer, kStartTimeoutMs);
    if (number.isEmpty()) {
        missing = "Xvfb did not start: " + QString::fromLocal8Bit(xServer->readAllStandardError()).toStdString();
        return false;
    }
    // For example, a first line of "5" gives ":5".
    displayName = ":" + number;
    return true;
}

bool DesktopSession::startSessionBus()
{
    const QString program = findProgram("dbus-daemon");
    if (program.isEmpty()) {
        missing = "dbus-daemon is not installed (Debian package dbus)";
        return false;
    }
    sessionBus = std::make_unique<QProcess>();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("DISPLAY", displayName);
    // Pointing the daemon at this desktop's display and runtime directory ties the buses it starts
    // to this desktop.
    env.insert("XDG_RUNTIME_DIR", runtimeDirectory.path());
    sessionBus->setProcessEnvironment(env);
    // --nofork keeps the daemon as this QProcess, so endProcess can end it. --print-address=1
    // writes the bus address as the first line on stdout.
    sessionBus->start(program, {"--session", "--nofork", "--print-address=1"});
    busAddress = firstLineOf(*sessionBus, kStartTimeoutMs);
    if (busAddress.isEmpty()) {
        missing = "the session bus did not start: " +
                  QString::fromLocal8Bit(sessionBus->readAllStandardError()).toStdString();
        return false;
    }
    return true;
}

bool DesktopSession::startAccessibilityBus()
{
    // Asking for the accessibility bus's address starts its launcher, as a
    // desktop session does at login; Qt only joins a bus that is there.
    const QString connectionName = "kestrune-desktop-" + QUuid::createUuid().toString(QUuid::WithoutBraces);
    // Recorded only after disconnecting, so the connection is closed on every path.
    std::string failure;
    {
        QDBusConnection bus = QDBusConnection::connectToBus(busAddress, connectionName);
        if (!bus.isConnected()) {
            failure = "cannot connect to the session bus: " + bus.lastError().message().toStdString();
        } else {
            const QDBusMessage reply = bus.call(
                QDBusMessage::createMethodCall("org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus", "GetAddress"),
                QDBus::Block, kBusCallTimeoutMs);
            // Either an error reply or an empty address counts as no accessibility bus.
            if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().value(0).toString().isEmpty())
                failure = "no accessibility bus (Debian package at-spi2-core): " + reply.errorMessage().toStdString();
        }
    }
    QDBusConnection::disconnectFromBus(connectionName);
    if (!failure.empty()) {
        missing = failure;
        return false;
    }
    return true;
}

QProcessEnvironment DesktopSession::environment() const
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Inherited values are removed so the host's own buses, display server and accessibility
    // settings do not reach the program.
    for (const char* name : {"QT_QPA_PLATFORM", "DBUS_SESSION_BUS_ADDRESS", "AT_SPI_BUS_ADDRESS",
                             "QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "QT_ACCESSIBILITY", "WAYLAND_DISPLAY"})
        env.remove(name);
    env.insert("QT_QPA_PLATFORM", "xcb");
    env.insert("DISPLAY", displayName);
    env.insert("XDG_RUNTIME_DIR", runtimeDirectory.path());
    if (accessibility == Accessibility::on) {
        env.insert("DBUS_SESSION_BUS_ADDRESS", busAddress);
        // Makes Qt's accessibility bridge start without a desktop setting that turns it on.
        env.insert("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1");
    } else {
        // No session bus at all, and none started on the display's behalf.
        env.insert("DBUS_SESSION_BUS_ADDRESS", "disabled:");
    }
    return env;
}

/*
 * Reads an application's accessibility (AT-SPI) tree over D-Bus, as a screen reader does. The
 * constructor asks the session bus for the accessibility bus's address over a short-lived
 * connection, then keeps its own named connection to that bus. Every query afterwards is a
 * blocking call on that connection, bounded by kCallTimeoutMs. waitForApplication polls the
 * registry root's children for a matching Name, tree walks an object's descendants, and labels and
 * waitForLabel filter that walk by role and poll it until a predicate accepts a label or the
 * deadline passes. A failed call yields an empty result rather than an error.
 */
#include "AtSpiClient.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QDeadlineTimer>
#include <QThread>
#include <QUuid>

namespace {

// Upper bound on each blocking D-Bus call.
constexpr int kCallTimeoutMs = 10000;
// Pause between two looks while polling.
constexpr int kPollMs = 50;

const QString kAccessible = QStringLiteral("org.a11y.atspi.Accessible");
const QString kRegistry = QStringLiteral("org.a11y.atspi.Registry");
const QString kRootPath = QStringLiteral("/org/a11y/atspi/accessible/root");

} // namespace

AtSpiClient::AtSpiClient(const QString& sessionBusAddress)
{
    // Qt keys connections by name and connectToBus returns an existing connection under a reused
    // name, so a fresh UUID keeps this client's connections apart from any other's.
    const QString sessionName = "kestrune-session-" + QUuid::createUuid().toString(QUuid::WithoutBraces);
    QString address;
    {
        // The block scope ends this local handle before the named connection is dropped below.
        QDBusConnection session = QDBusConnection::connectToBus(sessionBusAddress, sessionName);
        const QDBusMessage reply = session.call(
            QDBusMessage::createMethodCall("org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus", "GetAddress"),
            QDBus::Block, kCallTimeoutMs);
        // On an error reply the argument list is empty, value(0) is an invalid QVariant and the
        // address comes out empty, so the error message is recorded.
        address = reply.arguments().value(0).toString();
        if (address.isEmpty())
            error = "no accessibility bus: " + reply.errorMessage().toStdString();
    }
    QDBusConnection::disconnectFromBus(sessionName);
    // Without an address `bus` stays empty, and failure() explains why.
    if (address.isEmpty())
        return;
    connectionName = "kestrune-atspi-" + QUuid::createUuid().toString(QUuid::WithoutBraces);
    bus = QDBusConnection::connectToBus(address, connectionName);
    if (!bus->isConnected())
        error = "cannot connect to the accessibility bus: " + bus->lastError().message().toStdString();
}

AtSpiClient::~AtSpiClient()
{
    // The handle is released first so that no QDBusConnection still refers to the name when it is
    // disconnected.
    bus.reset();
    if (!connectionName.isEmpty())
        QDBusConnection::disconnectFromBus(connectionName);
}

std::vector<AtSpiClient::Object> AtSpiClient::children(const Object& object)
{
    std::vector<Object> found;
    const QDBusMessage reply = bus->call(QDBusMessage::createMethodCall(object.service, object.path, kAccessible,
                                                                        "GetChildren"),
                                         QDBus::Block, kCallTimeoutMs);
    // An error reply or a timeout reads as an object with no children.
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return found;
    // a(so): the bus name and the object path of each child.
    const QDBusArgument list = reply.arguments().at(0).value<QDBusArgument>();
    list.beginArray();
    while (!list.atEnd()) {
        QString service;
        QDBusObjectPath path;
        list.beginStructure();
        list >> service >> path;
        list.endStructure();
        found.push_back({service, path.path()});
    }
    list.endArray();
    return found;
}

QVariant AtSpiClient::property(const Object& object, const char* interface, const char* name)
{
    QDBusMessage call =
        QDBusMessage::createMethodCall(object.service, object.path, "org.freedesktop.DBus.Properties", "Get");
    // Properties.Get takes the interface name, then the property name.
    call << QString::fromLatin1(interface) << QString::fromLatin1(name);
    const QDBusMessage reply = bus->call(call, QDBus::Block, kCallTimeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return {};
    // The value arrives wrapped as a QDBusVariant and is unwrapped here. Every failure returns an
    // invalid QVariant, which values() tests.
    return reply.arguments().at(0).value<QDBusVariant>().variant();
}

QString AtSpiClient::roleName(const Object& object)
{
    const QDBusMessage reply = bus->call(
        QDBusMessage::createMethodCall(object.service, object.path, kAccessible, "GetRoleName"), QDBus::Block,
        kCallTimeoutMs);
    // Empty when the call fails.
    return reply.arguments().value(0).toString();
}

std::optional<AtSpiClient::Object> AtSpiClient::waitForApplication(const QString& name, int timeoutMs)
{
    if (!bus)
        return std::nullopt;
    // The do-while makes at least one look even when timeoutMs is 0.
    const QDeadlineTimer deadline(timeoutMs);
    do {
        // The registry root's children are the applications on the accessibility bus.
        for (const Object& application : children({kRegistry, kRootPath})) {
            if (property(application, "org.a11y.atspi.Accessible", "Name").toString() == name)
                return application;
        }
        QThread::msleep(kPollMs);
    } while (!deadline.hasExpired());
    return std::nullopt;
}

std::vector<AtSpiClient::Found> AtSpiClient::tree(const Object& root)
{
    std::vector<Found> found;
    // A stack, so the walk is depth-first and visits siblings in reverse. For a root with children
    // A and B the order is root, B and B's descendants, then A.
    std::vector<Object> pending{root};
    while (!pending.empty()) {
        const Object object = pending.back();
        pending.pop_back();
        found.push_back({roleName(object).toStdString(),
                         property(object, "org.a11y.atspi.Accessible", "Name").toString().toStdString(), object});
        for (const Object& child : children(object))
            pending.push_back(child);
    }
    return found;
}

std::vector<std::string> AtSpiClient::labels(const Object& root)
{
    std::vector<std::string> texts;
    for (const Found& found : tree(root)) {
        // The role text as AT-SPI names it.
        if (found.role == "label")
            texts.push_back(found.name);
    }
    return texts;
}

std::optional<std::string> AtSpiClient::waitForLabel(const Object& root,
                                                     const std::function<bool(const std::string&)>& wanted,
                                                     int timeoutMs)
{
    // Each look walks the whole tree again, so labels that appear after the call began are still
    // found.
    const QDeadlineTimer deadline(timeoutMs);
    do {
        for (const std::string& label : labels(root)) {
            if (wanted(label))
                return label;
        }
        QThread::msleep(kPollMs);
    } while (!deadline.hasExpired());
    return std::nullopt;
}

std::optional<std::string> AtSpiClient::waitForLabelHolding(const Object& root, const std::string& part,
                                                            int timeoutMs)
{
    // The reference capture of `part` holds, because waitForLabel runs the predicate only before
    // it returns.
    return waitForLabel(
        root, [&](const std::string& label) { return label.find(part) != std::string::npos; }, timeoutMs);
}

std::optional<AtSpiClient::Values> AtSpiClient::values(const Object& object)
{
    const QVariant current = property(object, "org.a11y.atspi.Value", "CurrentValue");
    // Invalid when the object lacks the Value interface or the call fails. The minimum and maximum
    // are not checked, so a failed read of either becomes 0.
    if (!current.isValid())
        return std::nullopt;
    return Values{current.toDouble(), property(object, "org.a11y.atspi.Value", "MinimumValue").toDouble(),
                  property(object, "org.a11y.atspi.Value", "MaximumValue").toDouble()};
}

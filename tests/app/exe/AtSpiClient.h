#pragma once

#include <QDBusConnection>
#include <QString>

#include <functional>
#include <optional>
#include <string>
#include <vector>

// A screen reader's view of the desktop: a client of the accessibility
// (AT-SPI) bus that finds an application through the registry and reads its
// objects' roles, names and values.
class AtSpiClient {
public:
    struct Object {
        QString service;
        QString path;
    };
    struct Values {
        double current = 0;
        double minimum = 0;
        double maximum = 0;
    };
    struct Found {
        std::string role; // as AT-SPI names it: "push button", "slider", "label"
        std::string name;
        Object object;
    };

    // Through the accessibility bus of the session bus at this address.
    explicit AtSpiClient(const QString& sessionBusAddress);
    ~AtSpiClient();
    AtSpiClient(const AtSpiClient&) = delete;
    AtSpiClient& operator=(const AtSpiClient&) = delete;

    // Empty when connected; otherwise why not.
    const std::string& failure() const { return error; }

    // The application of that name, waited for up to timeoutMs.
    std::optional<Object> waitForApplication(const QString& name, int timeoutMs);
    // Every object below `root`, the root included.
    std::vector<Found> tree(const Object& root);
    // The texts of the labels below `root`.
    std::vector<std::string> labels(const Object& root);
    // The first label below `root` that `wanted` takes, waited for up to
    // timeoutMs; none when none comes.
    std::optional<std::string>
    waitForLabel(const Object& root, const std::function<bool(const std::string&)>& wanted, int timeoutMs);
    // The first label below `root` whose text holds `part`, waited for.
    std::optional<std::string> waitForLabelHolding(const Object& root, const std::string& part,
                                                   int timeoutMs);
    std::optional<Values> values(const Object& object);

private:
    std::vector<Object> children(const Object& object);
    QString roleName(const Object& object);
    QVariant property(const Object& object, const char* interface, const char* name);

    QString connectionName;
    std::optional<QDBusConnection> bus;
    std::string error;
};

#pragma once

#include <cstdint>
#include <vector>

class INotifier;
class IObserver;

// Notification identifiers are told apart by identity; the text is the name.
using INotificationId = const char*;

// One word of event data: a number, or a pointer to a value that lives only
// while the notification is delivered.
class IEventData {
public:
    IEventData() = default;
    IEventData(unsigned long value) : word(value) {}
    IEventData(const void* pointer) : word(reinterpret_cast<std::uintptr_t>(pointer)) {}

    unsigned long asUnsignedLong() const { return static_cast<unsigned long>(word); }
    const void* asPointer() const { return reinterpret_cast<const void*>(word); }

private:
    std::uintptr_t word = 0;
};

class INotificationEvent {
public:
    INotificationEvent(INotificationId id, INotifier& notifier, IEventData eventData = {},
                       IEventData observerData = {})
        : id(id), source(&notifier), data(eventData), userData(observerData)
    {
    }

    INotificationId notificationId() const { return id; }
    INotifier& notifier() const { return *source; }
    IEventData eventData() const { return data; }
    IEventData observerData() const { return userData; }

private:
    friend class INotifier;
    INotificationId id;
    INotifier* source;
    IEventData data;
    IEventData userData;
};

// Hands every notification to its observers in the order they registered.
// Either side may be destroyed first: each forgets the other.
class INotifier {
public:
    INotifier() = default;
    INotifier(const INotifier&) = delete;
    INotifier& operator=(const INotifier&) = delete;
    virtual ~INotifier();

    // Delivers synchronously on the calling thread. An observer that stops
    // observing during delivery receives nothing more of it.
    void notifyObservers(INotificationId id, IEventData eventData = {});
    bool hasObservers() const { return !observers.empty(); }

private:
    friend class IObserver;
    struct Registration {
        IObserver* observer;
        IEventData observerData;
    };
    void add(IObserver& observer, IEventData observerData);
    void remove(IObserver& observer);
    std::vector<Registration> observers;
};

class IObserver {
public:
    IObserver() = default;
    IObserver(const IObserver&) = delete;
    IObserver& operator=(const IObserver&) = delete;
    virtual ~IObserver();

    IObserver& handleNotificationsFor(INotifier& notifier, IEventData observerData = {});
    IObserver& stopHandlingNotificationsFor(INotifier& notifier);

    virtual IObserver& dispatchNotificationEvent(const INotificationEvent& event) = 0;

private:
    friend class INotifier;
    std::vector<INotifier*> notifiers;
};

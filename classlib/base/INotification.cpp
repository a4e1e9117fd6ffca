/*
 * Keeps both ends of each observer link: a notifier lists its registrations in order, and an
 * observer lists the notifiers it watches, so whichever is destroyed first unlinks itself from the
 * other. Registration goes through IObserver::handleNotificationsFor, which updates both lists.
 */
#include "INotification.h"

#include <algorithm>

INotifier::~INotifier()
{
    // Only this notifier's pointer is dropped from each observer's list, so their destructors and
    // stopHandlingNotificationsFor do not reach this ended notifier.
    for (auto& registration : observers)
        std::erase(registration.observer->notifiers, this);
}

void INotifier::notifyObservers(INotificationId id, IEventData eventData)
{
    // Observers may register or unregister while being notified; walk a
    // snapshot and skip those that left meanwhile.
    const auto snapshot = observers;
    for (const auto& registration : snapshot) {
        const bool stillRegistered = std::any_of(observers.begin(), observers.end(), [&](const auto& r) {
            return r.observer == registration.observer;
        });
        if (!stillRegistered)
            continue;
        INotificationEvent event(id, *this, eventData, registration.observerData);
        registration.observer->dispatchNotificationEvent(event);
    }
}

void INotifier::add(IObserver& observer, IEventData observerData)
{
    // Registering an observer twice keeps its first place in the order and only replaces its
    // observer data.
    for (auto& registration : observers) {
        if (registration.observer == &observer) {
            registration.observerData = observerData;
            return;
        }
    }
    observers.push_back({&observer, observerData});
}

void INotifier::remove(IObserver& observer)
{
    std::erase_if(observers, [&](const auto& r) { return r.observer == &observer; });
}

IObserver::~IObserver()
{
    for (INotifier* notifier : notifiers)
        notifier->remove(*this);
}

IObserver& IObserver::handleNotificationsFor(INotifier& notifier, IEventData observerData)
{
    notifier.add(*this, observerData);
    // The notifier list holds each notifier once, however often it is registered.
    if (std::find(notifiers.begin(), notifiers.end(), &notifier) == notifiers.end())
        notifiers.push_back(&notifier);
    return *this;
}

IObserver& IObserver::stopHandlingNotificationsFor(INotifier& notifier)
{
    // A notifier that has ended already took itself off our list; it must not be touched.
    if (std::erase(notifiers, &notifier) > 0)
        notifier.remove(*this);
    return *this;
}

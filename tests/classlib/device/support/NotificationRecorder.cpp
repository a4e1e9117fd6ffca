/*
 * Observes a notifier from construction to destruction and appends every delivered notification to
 * a list. deviceEvents and summary filter and shorten that list for assertions.
 */
#include "NotificationRecorder.h"

#include "IMMAudioCD.h"

NotificationRecorder::NotificationRecorder(INotifier& notifier) : notifier(notifier)
{
    handleNotificationsFor(notifier);
}

NotificationRecorder::~NotificationRecorder()
{
    stopHandlingNotificationsFor(notifier);
}

IObserver& NotificationRecorder::dispatchNotificationEvent(const INotificationEvent& event)
{
    Event e;
    e.id = event.notificationId();
    e.word = event.eventData().asUnsignedLong();
    if (event.notificationId() == IMMAudioCD::positionTimerId || event.notificationId() == IMMAudioCD::trackStartedId)
        e.time = *static_cast<const IMMTrackTime*>(event.eventData().asPointer());
    recorded.push_back(e);
    if (onNotification) {
        // The note is stored through an index taken before the callback runs. The callback may act
        // on the device and record further events, which can grow the vector and move its
        // elements, so a reference taken earlier could dangle.
        const std::size_t index = recorded.size() - 1;
        std::string note = onNotification(e);
        recorded[index].note = std::move(note);
    }
    return *this;
}

std::vector<NotificationRecorder::Event> NotificationRecorder::deviceEvents() const
{
    std::vector<Event> result;
    for (const auto& e : recorded) {
        if (e.id != IMMDevice::commandNotifyId)
            result.push_back(e);
    }
    return result;
}

std::vector<std::string> NotificationRecorder::summary() const
{
    std::vector<std::string> result;
    for (const auto& e : deviceEvents()) {
        if (e.id == IMMAudioCD::positionTimerId)
            result.push_back("tick");
        else if (e.id == IMMAudioCD::trackStartedId)
            result.push_back("track " + std::to_string(e.time.track()));
        else if (e.id == IMMRemovableMedia::mediaLoadedId)
            result.push_back("media " + std::to_string(e.word));
        else
            result.push_back(e.id);
    }
    return result;
}

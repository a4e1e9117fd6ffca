#pragma once

#include "IMMTime.h"
#include "INotification.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// Records the notifications of a CD-audio device object, in order, with a copy
// of the track-time a position tick or a track start carries (it lives only
// while the notification is delivered). A test may act inside a delivery
// through onNotification, as the player does.
class NotificationRecorder : public IObserver {
public:
    struct Event {
        std::string id; // the identifier's text
        unsigned long word = 0;
        IMMTrackTime time; // for position ticks and track starts
        std::string note;  // whatever onNotification returned
    };

    // Starts observing `notifier`.
    explicit NotificationRecorder(INotifier& notifier);
    ~NotificationRecorder() override;

    // Runs inside each delivery; its result is kept with the event.
    std::function<std::string(const Event&)> onNotification;

    const std::vector<Event>& events() const { return recorded; }
    // The events without the "command completed" ones.
    std::vector<Event> deviceEvents() const;
    // deviceEvents() in short: "tick", "track 3" (a track start in track 3), "media 1", "media 0".
    std::vector<std::string> summary() const;
    void clear() { recorded.clear(); }

    IObserver& dispatchNotificationEvent(const INotificationEvent& event) override;

private:
    INotifier& notifier;
    std::vector<Event> recorded;
};

/*
 * Checks INotifier delivery to IObserver subclasses: observers are called in registration order
 * with the event's data and their own registration data, an observer removed during a delivery
 * receives nothing further, and either side may be destroyed first. RecordingObserver writes each
 * call into a shared log as name:id:eventData:observerData, and its optional onEvent hook lets a
 * test act in the middle of a delivery.
 */
#include "INotification.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

const INotificationId kTick = "tick";

struct RecordingObserver : IObserver {
    explicit RecordingObserver(std::string name, std::vector<std::string>& log) : name(std::move(name)), log(log) {}
    IObserver& dispatchNotificationEvent(const INotificationEvent& event) override
    {
        log.push_back(name + ":" + event.notificationId() + ":" + std::to_string(event.eventData().asUnsignedLong()) +
                      ":" + std::to_string(event.observerData().asUnsignedLong()));
        if (onEvent)
            onEvent();
        return *this;
    }
    std::string name;
    std::vector<std::string>& log;
    std::function<void()> onEvent;
};

} // namespace

TEST(NotificationTest, DeliversInRegistrationOrderWithObserverData)
{
    std::vector<std::string> log;
    INotifier notifier;
    RecordingObserver first("a", log), second("b", log);
    // 7 is the observer data handed back with every event; second registers without any and sees
    // 0.
    first.handleNotificationsFor(notifier, 7ul);
    second.handleNotificationsFor(notifier);

    notifier.notifyObservers(kTick, 3ul);

    EXPECT_EQ(log, (std::vector<std::string>{"a:tick:3:7", "b:tick:3:0"}));
}

TEST(NotificationTest, ObserverLeavingDuringDeliveryGetsNothingMore)
{
    std::vector<std::string> log;
    INotifier notifier;
    RecordingObserver first("a", log), second("b", log);
    first.handleNotificationsFor(notifier);
    second.handleNotificationsFor(notifier);
    // a is called first, so b is removed before its turn in the first delivery and never appears
    // in the log.
    first.onEvent = [&] { second.stopHandlingNotificationsFor(notifier); };

    notifier.notifyObservers(kTick);
    notifier.notifyObservers(kTick);

    EXPECT_EQ(log, (std::vector<std::string>{"a:tick:0:0", "a:tick:0:0"}));
}

TEST(NotificationTest, EitherSideMayEndFirst)
{
    std::vector<std::string> log;
    auto notifier = std::make_unique<INotifier>();
    {
        RecordingObserver observer("a", log);
        observer.handleNotificationsFor(*notifier);
    }
    // The observer was destroyed at the end of the block, so the log must stay empty.
    notifier->notifyObservers(kTick);
    EXPECT_TRUE(log.empty());

    RecordingObserver survivor("b", log);
    INotifier* gone = notifier.get();
    survivor.handleNotificationsFor(*gone);
    notifier.reset();
    // Neither stopping nor the observer's destructor may touch the ended notifier.
    survivor.stopHandlingNotificationsFor(*gone);
}

#include "PlayerObserver.h"

PlayerObserver::PlayerObserver(PlayerWindow& window) : playerWindow(&window) {}

PlayerObserver::~PlayerObserver() = default;

IObserver& PlayerObserver::dispatchNotificationEvent(const INotificationEvent&)
{
    return *this;
}

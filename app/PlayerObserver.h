#pragma once

#include "IMMTime.h"
#include "INotification.h"

class PlayerWindow;

// The main window's listener on its CD-audio device object.
class PlayerObserver : public IObserver {
public:
    explicit PlayerObserver(PlayerWindow& window);
    ~PlayerObserver() override;

    IObserver& dispatchNotificationEvent(const INotificationEvent& event) override;

    // Where the current play-order entry ends on the disc; invalid until first written.
    IMMTime entryEnd;
    PlayerWindow* playerWindow;
};

#pragma once

#include "IHandler.h"

class IMouseClickEvent;

// Every mouse-button event (press, release, click, double click, chord) of
// the windows it serves. A consumed press or release does not reach the
// window's own Qt handling.
class IMouseHandler : public IHandler {
protected:
    bool dispatchHandlerEvent(IEvent& event) override;

    virtual bool mouseClicked(IMouseClickEvent& event);
};

#pragma once

#include "IHandler.h"

class IControlEvent;

// Selections of controls (a check box ticked or cleared, a button clicked)
// and their enter notifications.
class ISelectHandler : public IHandler {
protected:
    bool dispatchHandlerEvent(IEvent& event) override;

    virtual bool selected(IControlEvent& event);
    virtual bool enter(IControlEvent& event);
};

#pragma once

#include "IHandler.h"

class IResizeEvent;

// Size changes of the windows it serves.
class IResizeHandler : public IHandler {
protected:
    bool dispatchHandlerEvent(IEvent& event) override;

    virtual bool windowResized(IResizeEvent& event);
};

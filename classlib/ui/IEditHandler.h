#pragma once

#include "IHandler.h"

class IControlEvent;

// Changes of a control's content or value (entry text, a slider arm come to rest).
class IEditHandler : public IHandler {
protected:
    bool dispatchHandlerEvent(IEvent& event) override;

    virtual bool edit(IControlEvent& event);
};

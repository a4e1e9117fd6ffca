#pragma once

#include "IHandler.h"

class ICommandEvent;

// Commands (buttons, accelerator keys, posted or sent commands) and system
// commands of the windows it serves. Neither is consumed unless overridden.
class ICommandHandler : public IHandler {
protected:
    bool dispatchHandlerEvent(IEvent& event) override;

    virtual bool command(ICommandEvent& event);
    virtual bool systemCommand(ICommandEvent& event);
};

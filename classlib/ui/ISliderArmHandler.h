#pragma once

#include "IHandler.h"

class IControlEvent;

// Arm notifications of sliders and circular sliders: tracking while the user
// moves the arm, changed when the value has changed. Parameter 2 of the event
// is the arm's value.
class ISliderArmHandler : public IHandler {
protected:
    bool dispatchHandlerEvent(IEvent& event) override;

    virtual bool armTracking(IControlEvent& event);
    virtual bool armChanged(IControlEvent& event);
};

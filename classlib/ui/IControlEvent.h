#pragma once

#include "IEvent.h"

// A notification of a control (selection, enter, edit, slider arm): parameter 1
// holds the window id of the control that reports it; slider-arm events carry
// the arm's value in parameter 2.
class IControlEvent : public IEvent {
public:
    explicit IControlEvent(const IEvent& event) : IEvent(event) {}

    unsigned long controlId() const { return parameter1().asUnsignedLong(); }
};

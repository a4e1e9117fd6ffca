#pragma once

#include "IEvent.h"

// A command or a system command. The command id is the low 16 bits of
// parameter 1, unsigned: the high half never changes which command it is.
class ICommandEvent : public IEvent {
public:
    explicit ICommandEvent(const IEvent& event) : IEvent(event) {}

    unsigned long commandId() const { return parameter1().number1(); }
    bool isSystemCommand() const { return type() == IEventType::systemCommand; }
};

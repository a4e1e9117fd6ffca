#pragma once

#include "IEventParameter.h"

class IWindow;

// What an event reports. The number is the event id that IEvent::eventId gives.
enum class IEventType : unsigned long {
    command = 0x0020,           // parameter 1: command id in the low 16 bits
    systemCommand = 0x0021,     // parameter 1: system command in the low 16 bits
    select = 0x0100,            // a control's selection changed; parameter 1: control id
    enter = 0x0101,             // a control was activated (double click, Enter); parameter 1: control id
    edit = 0x0102,              // a control's content or value changed; parameter 1: control id
    sliderArmTracking = 0x0103, // parameter 1: control id, parameter 2: the arm's new value
    sliderArmChanged = 0x0104,  // parameter 1: control id, parameter 2: the arm's value
    resize = 0x0200,            // parameter 1: new width, parameter 2: new height (signed)
    mouseClick = 0x0300,        // parameter 1: mouse button, parameter 2: mouse action
};

// System commands carried by IEventType::systemCommand events.
namespace ISystemCommand {
inline constexpr unsigned long close = 0x8004;
}

// An event as handlers and default processing see it: its type, two words of
// data and the window it is being dispatched to. The typed events
// (ICommandEvent, IControlEvent, ...) are views of the same data.
class IEvent {
public:
    IEvent(IEventType type, IEventParameter1 parameter1 = {}, IEventParameter2 parameter2 = {},
           IWindow* controlWindow = nullptr)
        : eventType(type), p1(parameter1), p2(parameter2), control(controlWindow)
    {
    }
    virtual ~IEvent() = default;

    IEventType type() const { return eventType; }
    unsigned long eventId() const { return static_cast<unsigned long>(eventType); }
    IEventParameter1 parameter1() const { return p1; }
    IEventParameter2 parameter2() const { return p2; }

    // The window the event is dispatched to at the moment; a command that
    // travels to an owner shows the owner here.
    IWindow* window() const { return target; }
    // The window that raised the event (a control), when it did so directly.
    IWindow* controlWindow() const { return control; }

    void setWindow(IWindow* window) { target = window; }

private:
    IEventType eventType;
    IEventParameter1 p1;
    IEventParameter2 p2;
    IWindow* target = nullptr;
    IWindow* control = nullptr;
};

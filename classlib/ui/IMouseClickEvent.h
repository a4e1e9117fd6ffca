#pragma once

#include "IEvent.h"

// Any mouse-button event of a window: press, release, click or double click
// of one button, or of a chord of buttons.
class IMouseClickEvent : public IEvent {
public:
    enum MouseButton { button1 = 0, button2 = 1, button3 = 2, buttonChord = 3 };
    enum MouseAction { click = 0, doubleClick = 1, down = 2, up = 3 };

    explicit IMouseClickEvent(const IEvent& event) : IEvent(event) {}
    IMouseClickEvent(MouseButton button, MouseAction action, IWindow* window = nullptr)
        : IEvent(IEventType::mouseClick, static_cast<unsigned long>(button),
                 static_cast<unsigned long>(action), window)
    {
    }

    MouseButton mouseButton() const { return static_cast<MouseButton>(parameter1().asUnsignedLong()); }
    MouseAction mouseAction() const { return static_cast<MouseAction>(parameter2().asUnsignedLong()); }
};

#pragma once

#include <vector>

class IEvent;
class IWindow;

// Receives the events of the windows it is attached to, before their default
// processing. A window offers each event to its handlers newest first; the
// first one that returns true consumes it.
//
// Either side may be destroyed first: a destroyed window (or one whose Qt
// widget is gone) drops its handlers, and a destroyed handler leaves every
// window it served. A handler may detach or be detached while an event is
// being dispatched; it then receives nothing more of it.
class IHandler {
public:
    IHandler() = default;
    IHandler(const IHandler&) = delete;
    IHandler& operator=(const IHandler&) = delete;
    virtual ~IHandler();

    IHandler& handleEventsFor(IWindow* window);
    // Does nothing when the handler does not serve the window.
    IHandler& stopHandlingEventsFor(IWindow* window);

    bool isHandling(const IWindow* window) const;

protected:
    // True when the event was consumed.
    virtual bool dispatchHandlerEvent(IEvent& event) = 0;

private:
    friend class IWindow;
    std::vector<IWindow*> windows;
};

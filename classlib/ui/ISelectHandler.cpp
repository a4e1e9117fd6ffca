/*
 * Routes select and enter events to the selected and enter overrides, each with an IControlEvent
 * made from the event; other types and both defaults return false.
 */
#include "ISelectHandler.h"

#include "IControlEvent.h"

bool ISelectHandler::dispatchHandlerEvent(IEvent& event)
{
    if (event.type() == IEventType::select) {
        IControlEvent controlEvent(event);
        return selected(controlEvent);
    }
    if (event.type() == IEventType::enter) {
        IControlEvent controlEvent(event);
        return enter(controlEvent);
    }
    return false;
}

bool ISelectHandler::selected(IControlEvent&)
{
    return false;
}

bool ISelectHandler::enter(IControlEvent&)
{
    return false;
}

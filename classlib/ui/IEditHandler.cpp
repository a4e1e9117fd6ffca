/*
 * Hands edit events to the edit hook as an IControlEvent; other event types, and the default hook,
 * leave events unconsumed.
 */
#include "IEditHandler.h"

#include "IControlEvent.h"

bool IEditHandler::dispatchHandlerEvent(IEvent& event)
{
    if (event.type() != IEventType::edit)
        return false;
    IControlEvent controlEvent(event);
    return edit(controlEvent);
}

bool IEditHandler::edit(IControlEvent&)
{
    return false;
}

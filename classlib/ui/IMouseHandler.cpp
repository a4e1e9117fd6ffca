/*
 * Passes only mouse-button events to mouseClicked, wrapped as IMouseClickEvent; the default
 * mouseClicked consumes nothing.
 */
#include "IMouseHandler.h"

#include "IMouseClickEvent.h"

bool IMouseHandler::dispatchHandlerEvent(IEvent& event)
{
    if (event.type() != IEventType::mouseClick)
        return false;
    IMouseClickEvent clickEvent(event);
    return mouseClicked(clickEvent);
}

bool IMouseHandler::mouseClicked(IMouseClickEvent&)
{
    return false;
}

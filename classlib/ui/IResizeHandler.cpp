/*
 * Turns resize events into windowResized calls; other event types return false without calling it.
 */
#include "IResizeHandler.h"

#include "IResizeEvent.h"

bool IResizeHandler::dispatchHandlerEvent(IEvent& event)
{
    if (event.type() != IEventType::resize)
        return false;
    IResizeEvent resizeEvent(event);
    return windowResized(resizeEvent);
}

bool IResizeHandler::windowResized(IResizeEvent&)
{
    return false;
}

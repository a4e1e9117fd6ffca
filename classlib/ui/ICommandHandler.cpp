/*
 * Routes command and system command events to the two virtual hooks, each given an ICommandEvent
 * view of the same event; the defaults return false, so nothing is consumed.
 */
#include "ICommandHandler.h"

#include "ICommandEvent.h"

bool ICommandHandler::dispatchHandlerEvent(IEvent& event)
{
    if (event.type() == IEventType::command) {
        ICommandEvent commandEvent(event);
        return command(commandEvent);
    }
    if (event.type() == IEventType::systemCommand) {
        ICommandEvent commandEvent(event);
        return systemCommand(commandEvent);
    }
    return false;
}

bool ICommandHandler::command(ICommandEvent&)
{
    return false;
}

bool ICommandHandler::systemCommand(ICommandEvent&)
{
    return false;
}

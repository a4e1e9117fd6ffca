/*
 * Holds the bodies of RecordingCommandHandler's two hooks: each logs the event, and the
 * constructor's consume flag decides whether dispatch stops here.
 */
#include "TestWindows.h"

#include "ICommandEvent.h"

bool RecordingCommandHandler::command(ICommandEvent& event)
{
    log.push_back(name + ":" + std::to_string(event.commandId()));
    if (onCommand)
        onCommand();
    return consume;
}

bool RecordingCommandHandler::systemCommand(ICommandEvent& event)
{
    log.push_back(name + ":sys" + std::to_string(event.commandId()));
    return consume;
}

/*
 * Registers itself with the frame for its whole lifetime and records each command id, then calls
 * onCommand if one is set. Returning false lets the frame's own handling go on.
 */
#include "CommandRecorder.h"

#include "ICommandEvent.h"
#include "IFrameWindow.h"

CommandRecorder::CommandRecorder(IFrameWindow& frame) : frame(frame)
{
    handleEventsFor(&frame);
}

CommandRecorder::~CommandRecorder()
{
    stopHandlingEventsFor(&frame);
}

bool CommandRecorder::command(ICommandEvent& event)
{
    commands.push_back(event.commandId());
    if (onCommand)
        onCommand(event.commandId());
    return false;
}

bool CommandRecorder::systemCommand(ICommandEvent& event)
{
    if (event.commandId() == ISystemCommand::close)
        ++closes;
    return false;
}

#pragma once

#include "ICommandHandler.h"

#include <functional>
#include <vector>

class IFrameWindow;

// Sits in front of the main window's own command handling and notes every
// command and every system command Close that reaches the frame, sent or
// posted, nested ones included, in the order they arrive. It consumes
// nothing, so the player goes on to handle each of them.
class CommandRecorder : public ICommandHandler {
public:
    explicit CommandRecorder(IFrameWindow& frame);
    ~CommandRecorder() override;

    // Runs as each command arrives, before the player handles it.
    std::function<void(unsigned long command)> onCommand;

    std::vector<unsigned long> commands;
    unsigned closes = 0;

protected:
    bool command(ICommandEvent& event) override;
    bool systemCommand(ICommandEvent& event) override;

private:
    IFrameWindow& frame;
};

#pragma once

#include "ICommandHandler.h"
#include "IFrameWindow.h"

// The About box, built from dialog template 100 of the program's resources
// and run modally by PlayerWindow::showAboutDialog. It serves as its own
// command handler: OK ends the box with the result 100.
class AboutDialog : public IFrameWindow, public ICommandHandler {
public:
    static constexpr unsigned long kOkResult = 100;

    explicit AboutDialog(IWindow* owner);
    ~AboutDialog() override;

    // OK dismisses the box; any other command is left to the frame.
    bool command(ICommandEvent& event) override;
};

#pragma once

#include "ICommandHandler.h"
#include "IFrameWindow.h"
#include "IMultiCellCanvas.h"
#include "ISelectHandler.h"

#include <memory>

class ICheckBox;
class INumericSpinButton;
class IPushButton;
class ISetCanvas;
class IStaticText;
class PlayerWindow;

// The setup dialog: the music-scan segment as two whole numbers of seconds
// (written to the main window only by OK) and the play-on-insertion flag
// (set on the device each time the box is toggled).
//
// Built and run modally by PlayerWindow::showSetupDialog, which puts the
// dialog's frame style in force around it. It serves as its own command
// handler (on the frame) and selection handler (on the check box only).
class SetupDialog : public IFrameWindow, public ICommandHandler, public ISelectHandler {
public:
    // Builds, sizes and shows the frame; the opener starts the modal run.
    explicit SetupDialog(PlayerWindow& window);
    ~SetupDialog() override;

    // OK: the times go to the main window and the frame is asked to close.
    bool command(ICommandEvent& event) override;
    // The check box: the device's play-on-insertion flag follows it at once.
    bool selected(IControlEvent& event) override;

    IMultiCellCanvas clientCanvas;
    std::unique_ptr<IStaticText> playingTimeLabel;
    std::unique_ptr<IStaticText> startAfterLabel;
    std::unique_ptr<ISetCanvas> scanTimesGroup;
    std::unique_ptr<INumericSpinButton> startAfterSpin;  // seconds after an entry's start
    std::unique_ptr<INumericSpinButton> playingTimeSpin; // seconds played
    std::unique_ptr<IPushButton> okButton;
    PlayerWindow* playerWindow;
    std::unique_ptr<ICheckBox> playOnInsertBox;
};

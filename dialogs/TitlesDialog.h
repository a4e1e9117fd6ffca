#pragma once

#include "ICommandHandler.h"
#include "IFrameWindow.h"
#include "IMultiCellCanvas.h"
#include "IViewPort.h"
#include "IWindowPointer.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class IEntryField;
class IGraphicPushButton;
class IPushButton;
class ISetCanvas;
class IStaticText;
class PlayerWindow;

// The modeless dialog in which the user names the disc in the drive and its
// tracks and sets the order in which they play. It writes through the main
// window's device object only, and only when "Apply and save" is pressed.
//
// Lifetime: PlayerWindow::showTitlesDialog marks it delete-on-destroy, so
// the object goes once its frame has been closed (or destroyed with the main
// window's frame); the destructor clears the main window's titlesDialog.
// Controls kept through IWindowPointer delete themselves with their windows;
// the track labels and fields are the dialog's own.
class TitlesDialog : public IFrameWindow, public ICommandHandler {
public:
    // Window ids of the dialog's parts; the buttons carry their commands.
    enum WindowId : unsigned long {
        applyButtonId = 20,
        defaultOrderButtonId = 21,
        trackLabelIdBase = 99, // + track number
        discTitleFieldId = 499,
        trackTitleFieldIdBase = 499, // + track number: right after the disc title's field
        titlesCanvasId = 1000,
        discTitleGroupId = 1001,
        songTitlesGroupId = 1002,
        fillerLabelId = 1003,
        fillerSpaceId = 1004,
        playOrderGroupId = 1005,
        playOrderFieldId = 1006,
        viewPortId = 0x8008, // the frame's client
    };

    // Built on the disc in the drive; raises when there is none.
    explicit TitlesDialog(PlayerWindow& mainWindow);
    ~TitlesDialog() override;

    // Apply and save (20), Default play order (21) and the close button
    // (4029); true for those three, false for any other command.
    bool command(ICommandEvent& event) override;

    std::int32_t trackCount = 0; // of the disc the dialog was built for
    std::vector<std::unique_ptr<IStaticText>> trackLabels;
    std::vector<std::unique_ptr<IEntryField>> trackTitleFields;
    IWindowPointer<IEntryField> discTitleField;
    IWindowPointer<IEntryField> playOrderField;
    IWindowPointer<IStaticText> fillerLabel; // only for an odd track count
    IWindowPointer<IStaticText> fillerSpace; // only for an odd track count
    PlayerWindow* playerWindow;
    // The disc the fields belong to: nothing is stored under another one.
    std::string discIdentifier;
    IViewPort viewPort;
    IWindowPointer<ISetCanvas> discTitleGroup;
    IWindowPointer<ISetCanvas> playOrderGroup;
    IWindowPointer<ISetCanvas> songTitlesGroup;
    IMultiCellCanvas titlesCanvas;
    IWindowPointer<IPushButton> applyButton;
    IWindowPointer<IPushButton> defaultOrderButton;
    IWindowPointer<IGraphicPushButton> closeButton;

private:
    void buildSongTitles();
    void buildPlayOrder();
    void placeOnDesktop();
    bool applyAndSave();
    bool isDiscInDrive();
    void rejectNumber(const std::string& text, std::size_t byteOffset);
    void setPlayOrderText(const std::string& text);
};

#pragma once

#include "IAccelerator.h"
#include "IFrameWindow.h"
#include "IMultiCellCanvas.h"
#include "ISetCanvas.h"
#include "IStaticText.h"
#include "ITitle.h"
#include "IWindowPointer.h"
#include "PlayState.h"

#include <cstdint>
#include <memory>

class IAnimatedButton;
class ICheckBox;
class IGraphicPushButton;
class IMMAudioCD;
class IProfile;
class IPushButton;
class ISlider;
class PlayerObserver;
class PlayerWindowHandlers;
class ProgramTable;
class ScanButtonMouseHandler;
class TitlesDialog;
class VolumeKnob;

// The player's main window: it builds every control, owns the CD-audio device
// object with its titles profile, the play-order table, the handlers and the
// observer, and holds the player's state.
//
// The members are open to the player's own classes (handlers, observer, knob,
// mouse handler, dialogs), which read and write them directly; the device
// object and the buttons are read the same way. They are declared in the order
// they are built, which the destructor relies on: the device object, for
// instance, ends before the titles profile it writes to.
//
// Controls that delete themselves with their window are held through
// IWindowPointer, which reads as null once such a control has gone.
class PlayerWindow : public IFrameWindow {
public:
    // Builds and shows the window. Raises when the CD-audio device cannot be
    // opened; what was built is released then and the window never appears.
    explicit PlayerWindow(unsigned long windowId);
    ~PlayerWindow() override;

    // Brings the window in line with the disc in the drive: the play-order
    // table, the position at the first entry, the slider and the four display
    // lines. Never raises: a failure leaves the rest as it was.
    void refreshDiscInfo();
    // The ten controls that need a disc.
    void enableControls();
    void disableControls();

    void loadSettings();
    void saveSettings();

    // The titles dialog is modeless; the setup dialog and the About box are modal.
    bool showTitlesDialog();
    bool showSetupDialog();
    bool showAboutDialog();

    IMultiCellCanvas clientCanvas;
    std::uint32_t startTimeInTrack; // music scan: the segment played, in ms from the start of each entry
    std::uint32_t endTimeInTrack;
    ITitle title;
    std::int32_t continuousPlay = 0; // 0 off, any other value on
    std::int32_t scanPassEnded = 0;
    std::unique_ptr<ISlider> trackSlider;
    PlayState playState = PlayState::initial;
    std::uint32_t entryCount = 0;
    std::int32_t currentEntry = 0; // from 1
    std::uint32_t currentTrack = 0;
    std::unique_ptr<ProgramTable> programTable;
    std::unique_ptr<PlayerObserver> observer;
    IWindowPointer<ICheckBox> continuousPlayBox;
    IWindowPointer<ICheckBox> musicScanBox;
    std::unique_ptr<VolumeKnob> volumeKnob;
    IStaticText discTitleLine;
    IStaticText trackTitleLine;
    IStaticText trackInfoLine;
    IStaticText timeInfoLine;
    std::unique_ptr<ScanButtonMouseHandler> mouseHandler;
    IAccelerator accelerator;
    IWindowPointer<IGraphicPushButton> closeButton;
    IWindowPointer<IPushButton> titlesButton;
    std::unique_ptr<IProfile> titlesProfile;
    std::unique_ptr<IMMAudioCD> cdDevice; // declared after titlesProfile: it ends first
    ISetCanvas trackSliderCanvas;
    ISetCanvas optionsCanvas;
    IWindowPointer<IPushButton> aboutButton;
    IWindowPointer<IPushButton> setupButton;
    IWindowPointer<IAnimatedButton> scanForwardButton;
    IWindowPointer<IAnimatedButton> scanBackwardButton;
    IWindowPointer<IAnimatedButton> playButton;
    IWindowPointer<IAnimatedButton> pauseButton;
    IWindowPointer<IAnimatedButton> stopButton;
    IWindowPointer<IAnimatedButton> ejectButton;
    TitlesDialog* titlesDialog = nullptr; // while it is open; the dialog deletes itself and clears this
    std::unique_ptr<PlayerWindowHandlers> handlers;

private:
    // The auto-play value the settings file held, written back as it was while
    // the flag is as it was read.
    std::uint32_t autoPlayAsStored = 0;

    void createTransportButtons();
    void createOptions();
    void layOut();
    void styleDisplayLines();
    void addTitleBarButtons();
    void createTrackSlider();
    void attachHandlers();
};

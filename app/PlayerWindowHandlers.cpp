#include "PlayerWindowHandlers.h"

#include "IAnimatedButton.h"
#include "ICheckBox.h"
#include "ICommandEvent.h"
#include "IControlEvent.h"
#include "IMMAudioCD.h"
#include "IResizeEvent.h"
#include "ISlider.h"
#include "PlayerIds.h"
#include "PlayerObserver.h"
#include "PlayerWindow.h"
#include "ProgramTable.h"
#include "VolumeKnob.h"

#include <cstdint>

// Nesting: a command that is sent runs inside its sender (4006 inside the
// slider jump; 4003, 4004, 4033 and 4034 inside the scan buttons' mouse
// handler), and the track start that moving to an entry raises is handled by
// the device observer before goToEntry or a skip returns. Commands posted
// here (4003 by 4033, 4028 by 4034, 4021 and 4007 by the Music scan box, the
// system command Close by 4029) run after the current handler has returned.

namespace {

// A frame this small or smaller in either direction counts as minimized.
constexpr long kSmallFramePixels = 100;
// The slider is this much narrower than the frame, and this high.
constexpr int kSliderWidthMargin = 30;
constexpr int kSliderHeight = 45;

// The step of the 30-second moves, in device units (1/3000 s) of time format 2.
constexpr std::uint32_t kThirtySeconds = 30 * IMMTime::kUnitsPerSecond;

IMMAudioCD& device(PlayerWindow& window)
{
    return *window.cdDevice;
}

unsigned long deviceMode(PlayerWindow& window)
{
    return device(window).mode(IMMDevice::wait);
}

void lockDoor(PlayerWindow& window)
{
    device(window).lockDoor(true, IMMDevice::wait);
}

// The current entry from the current position; a paused device resumes instead.
void playCurrentEntry(PlayerWindow& window)
{
    device(window).play(IMMTime(), IMMTime(), true, IMMDevice::notify);
}

void post(PlayerWindow& window, PlayerCommand command)
{
    window.postEvent(IEventType::command, static_cast<unsigned long>(command), 0UL);
}

void scanForward(PlayerWindow& window)
{
    lockDoor(window);
    window.playState = PlayState::scanningForward;
    // The button's own click has already toggled the latch: latched means "start".
    if (window.scanForwardButton->isLatched()) {
        device(window).startScanningForward();
        window.scanForwardButton->latch();
        window.scanBackwardButton->unlatch();
    } else {
        playCurrentEntry(window);
        window.scanForwardButton->unlatch();
        window.playState = PlayState::playing;
    }
}

void scanBackward(PlayerWindow& window)
{
    lockDoor(window);
    if (window.scanBackwardButton->isLatched()) {
        device(window).startScanningBackward();
        window.scanBackwardButton->latch();
        window.scanForwardButton->unlatch();
        window.playState = PlayState::scanningBackward;
    } else if (window.programTable->atEndOfProgram()) {
        // A backward scan that has wrapped round to the end of the play order
        // goes on: the click that released the button is taken back.
        window.scanBackwardButton->latch();
    } else {
        playCurrentEntry(window);
        window.scanBackwardButton->unlatch();
        window.playState = PlayState::playing;
    }
}

// A move that plays on has done its work once the device plays the entry
// moved to: from then on the player plays, and the end of the play order is
// handled as after any other play.
void playsOnAfterMove(PlayerWindow& window)
{
    if (deviceMode(window) == IMMDevice::playing)
        window.playState = PlayState::playing;
}

// Asking the mode first lets an entry the play has just gone on into by
// itself count as the current one before the skip is counted from it.
void nextEntry(PlayerWindow& window)
{
    deviceMode(window);
    window.playState = PlayState::nextEntry;
    device(window).skipForward(1);
    playsOnAfterMove(window);
}

void previousEntry(PlayerWindow& window)
{
    deviceMode(window);
    window.playState = PlayState::previousEntry;
    device(window).skipBackward(1);
    playsOnAfterMove(window);
}

void play(PlayerWindow& window)
{
    window.playState = PlayState::playing;
    lockDoor(window);
    if (deviceMode(window) == IMMDevice::playing) {
        window.playButton->latch();
    } else {
        window.scanBackwardButton->unlatch();
        window.scanForwardButton->unlatch();
        playCurrentEntry(window);
    }
}

void pauseResumeOrStop(PlayerWindow& window)
{
    if (deviceMode(window) == IMMDevice::paused) {
        playCurrentEntry(window);
        window.pauseButton->unlatch();
        window.playButton->latch();
    } else if (deviceMode(window) == IMMDevice::playing) {
        device(window).pause(IMMDevice::wait);
        window.pauseButton->latch();
    } else {
        device(window).stop(IMMDevice::wait);
        window.playButton->unlatch();
        window.scanForwardButton->unlatch();
        window.scanBackwardButton->unlatch();
        window.pauseButton->unlatch();
    }
}

void stopAtFirstEntry(PlayerWindow& window)
{
    window.playState = PlayState::stopped;
    device(window).stop(IMMDevice::wait);
    device(window).goToEntry(1);
    window.refreshDiscInfo();
    // The backward scan button keeps its latch.
    window.playButton->unlatch();
    window.pauseButton->unlatch();
    window.scanForwardButton->unlatch();
}

void stop(PlayerWindow& window)
{
    window.scanPassEnded = 1;
    window.musicScanBox->deselect();
    device(window).unlockDoor(IMMDevice::wait);
    stopAtFirstEntry(window);
}

void eject(PlayerWindow& window)
{
    device(window).stop(IMMDevice::wait);
    // The drive opens a locked door as well. The eject button stays latched
    // until a disc comes back.
    device(window).openDoor(true, IMMDevice::wait);
    window.disableControls();
    window.playState = PlayState::stopped;
}

void toggle(const IWindowPointer<IAnimatedButton>& button)
{
    if (button->isLatched())
        button->unlatch();
    else
        button->latch();
}

void restartEntry(PlayerWindow& window)
{
    if (deviceMode(window) != IMMDevice::playing)
        return;
    window.playState = PlayState::jump;
    device(window).goToEntry(static_cast<unsigned long>(window.currentEntry));
    playsOnAfterMove(window);
}

// Positions here count from the start of the disc (time format 2). The
// format the device had is set again at the end; a failure on the way leaves
// format 2 in place.
void forwardThirtySeconds(PlayerWindow& window)
{
    IMMAudioCD& cd = device(window);
    const IMMTime::Format held = cd.timeFormat(IMMDevice::wait);
    cd.setTimeFormat(IMMTime::mmTime, IMMDevice::wait);
    cd.stop(IMMDevice::wait);
    const IMMTime target = cd.position(IMMDevice::wait) + IMMTime(kThirtySeconds);
    if (target < window.observer->entryEnd)
        cd.seek(target, IMMDevice::wait);
    else
        post(window, nextEntryCommand);
    // Plays on in both cases; the posted skip then moves a playing device on.
    playCurrentEntry(window);
    cd.setTimeFormat(held, IMMDevice::wait);
}

void backThirtySeconds(PlayerWindow& window)
{
    IMMAudioCD& cd = device(window);
    const IMMTime::Format held = cd.timeFormat(IMMDevice::wait);
    cd.setTimeFormat(IMMTime::mmTime, IMMDevice::wait);
    const IMMTime position = cd.position(IMMDevice::wait);
    const IMMTime step(kThirtySeconds);
    if (position < step) {
        post(window, restartEntryCommand);
    } else {
        const IMMTime target = position - step;
        if (target > window.programTable->startOfTrackNumber(window.currentTrack)) {
            cd.stop(IMMDevice::wait);
            cd.seek(target, IMMDevice::wait);
            playCurrentEntry(window);
        } else {
            post(window, restartEntryCommand);
        }
    }
    cd.setTimeFormat(held, IMMDevice::wait);
}

// Runs the steps of one command; false for an identifier that has none.
bool runCommand(PlayerWindow& window, unsigned long id)
{
    switch (id) {
    case scanForwardCommand:
        scanForward(window);
        return true;
    case scanBackwardCommand:
        scanBackward(window);
        return true;
    case nextEntryCommand:
        nextEntry(window);
        return true;
    case previousEntryCommand:
        previousEntry(window);
        return true;
    case playCommand:
        play(window);
        return true;
    case pauseCommand:
        pauseResumeOrStop(window);
        return true;
    case stopCommand:
        stop(window);
        return true;
    case ejectCommand:
        eject(window);
        return true;
    case titlesCommand:
        window.showTitlesDialog();
        return true;
    case aboutCommand:
        window.showAboutDialog();
        return true;
    case firstEntryCommand:
        stopAtFirstEntry(window);
        return true;
    case setupCommand:
        window.showSetupDialog();
        return true;
    case toggleScanForwardCommand:
        toggle(window.scanForwardButton);
        scanForward(window);
        return true;
    case toggleScanBackwardCommand:
        toggle(window.scanBackwardButton);
        scanBackward(window);
        return true;
    case volumeUpCommand:
        window.volumeKnob->volumeUp();
        return true;
    case volumeDownCommand:
        window.volumeKnob->volumeDown();
        return true;
    case restartEntryCommand:
        restartEntry(window);
        return true;
    case closeCommand:
        // The settings are saved when the system command arrives.
        window.postEvent(IEventType::systemCommand, ISystemCommand::close, 0UL);
        return true;
    case forward30SecondsCommand:
        forwardThirtySeconds(window);
        return true;
    case back30SecondsCommand:
        backThirtySeconds(window);
        return true;
    default:
        return false;
    }
}

} // namespace

PlayerWindowHandlers::PlayerWindowHandlers(PlayerWindow& window) : playerWindow(&window) {}

PlayerWindowHandlers::~PlayerWindowHandlers() = default;

bool PlayerWindowHandlers::command(ICommandEvent& event)
{
    try {
        return runCommand(*playerWindow, event.commandId());
    } catch (...) {
        // A command that fails (no disc, a device error, an entry out of
        // range) is dropped without a word; the steps it took stay taken.
        return false;
    }
}

bool PlayerWindowHandlers::systemCommand(ICommandEvent& event)
{
    if (event.commandId() == ISystemCommand::close)
        playerWindow->saveSettings();
    // Not consumed: the frame's own handling closes the window on Close.
    return false;
}

bool PlayerWindowHandlers::edit(IControlEvent&)
{
    PlayerWindow& window = *playerWindow;
    const auto entry = static_cast<std::int32_t>(window.trackSlider->armTickOffset()) + 1;
    // The program moves the arm only after setting currentEntry, so its own
    // moves end here.
    if (window.currentEntry == entry)
        return true;
    // A paused device resumes first; a stopped one is stopped with its
    // transport buttons released.
    if (deviceMode(window) != IMMDevice::playing)
        window.sendEvent(IEventType::command, static_cast<unsigned long>(pauseCommand), 0UL);
    window.currentEntry = entry;
    window.playState = PlayState::jump;
    device(window).goToEntry(static_cast<unsigned long>(entry));
    playsOnAfterMove(window);
    return true;
}

bool PlayerWindowHandlers::selected(IControlEvent& event)
{
    PlayerWindow& window = *playerWindow;
    switch (event.controlId()) {
    case continuousPlayBoxId:
        window.continuousPlay = window.continuousPlayBox->isSelected() ? 1 : 0;
        return true;
    case musicScanBoxId:
        if (window.musicScanBox->isSelected()) {
            // The track start of entry 1 that 4021 brings begins the first segment.
            window.scanPassEnded = 0;
            post(window, firstEntryCommand);
            lockDoor(window);
        } else {
            post(window, stopCommand);
        }
        return true;
    default:
        return false;
    }
}

bool PlayerWindowHandlers::windowResized(IResizeEvent& event)
{
    const long width = event.newWidth();
    const long height = event.newHeight();
    if (width > kSmallFramePixels && height > kSmallFramePixels) {
        playerWindow->trackSlider->setMinimumSize(
            ISize(static_cast<int>(width) - kSliderWidthMargin, kSliderHeight));
        playerWindow->title.setTitleText(IResourceId(productTitleString));
    } else {
        playerWindow->title.setTitleText(playerWindow->cdDevice->trackTitle(playerWindow->currentTrack));
    }
    return false;
}

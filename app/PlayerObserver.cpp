#include "PlayerObserver.h"

#include "IAnimatedButton.h"
#include "ICheckBox.h"
#include "IEvent.h"
#include "IException.h"
#include "IMMAudioCD.h"
#include "IMessageBox.h"
#include "ISlider.h"
#include "PlayerIds.h"
#include "PlayerWindow.h"
#include "ProgramTable.h"
#include "TimeText.h"
#include "VolumeKnob.h"

#include <cstdint>
#include <string>

namespace {

const IString kBlank(" ");

// The music-scan segment's times count from this far into the entry's track.
constexpr double kSegmentLeadMs = 80.0;
constexpr double kUnitsPerMs = 3.0;

// The position a tick or a track start carries; it lives only while the
// notification is delivered.
const IMMTrackTime& trackTimeOf(const INotificationEvent& event)
{
    const auto* time = static_cast<const IMMTrackTime*>(event.eventData().asPointer());
    if (time == nullptr)
        throw IInvalidRequest(std::string("The notification ") + event.notificationId() +
                              " of the CD-audio device carries no position");
    return *time;
}

} // namespace

PlayerObserver::PlayerObserver(PlayerWindow& window) : playerWindow(&window) {}

PlayerObserver::~PlayerObserver() = default;

IObserver& PlayerObserver::dispatchNotificationEvent(const INotificationEvent& event)
{
    // Once the main window is closing its controls may already be gone, and
    // the device's timers still fire until the destructor stops the drive: a
    // report then would only fail on a gone control and hold up the end of
    // the event loop with a message box.
    if (!playerWindow->isValid())
        return *this;
    // Identifiers are told apart by identity, not by their text.
    const INotificationId id = event.notificationId();
    if (id == IMMAudioCD::positionTimerId) {
        // Ticks that race a removal find no disc; they have nothing to show.
        // A failing presence test is the device's own to report.
        if (!playerWindow->cdDevice->isMediaPresent(IMMDevice::wait))
            return *this;
        try {
            positionTick(trackTimeOf(event));
        } catch (const IException& error) {
            showFailure("Position timer id (observer)", error);
        }
    } else if (id == IMMAudioCD::trackStartedId) {
        // Track starts mostly arrive inside a command's device call; whatever
        // goes wrong here must not end that command, and the next track start
        // brings the display in line again.
        try {
            trackStarted(trackTimeOf(event));
        } catch (...) {
        }
    } else if (id == IMMRemovableMedia::mediaLoadedId) {
        try {
            mediaLoaded(event.eventData().asUnsignedLong() != 0);
        } catch (const IException& error) {
            showFailure("Media loaded (observer)", error);
        }
    }
    // Other notifications (completed commands, drive reports) are not ours.
    return *this;
}

void PlayerObserver::positionTick(const IMMTrackTime& time)
{
    PlayerWindow& window = *playerWindow;

    // 1, 2. Raises when either time is invalid. A position past the end of the
    //       entry (a music-scan segment running on into the next track) has
    //       nothing left to play in the entry: it shows no time remaining
    //       rather than the wrapped-around difference.
    const IMMTime position = time.position();
    IMMTime remaining = entryEnd - position;
    if (position > entryEnd)
        remaining = IMMTime::zero();

    // 3.
    window.programTable->setPosition(position);

    // 4, 5.
    window.trackInfoLine.setText(" Track   Time in track   Remaining");
    window.timeInfoLine.setText(positionText(time, remaining));

    // 6. Also during a fast scan; the latch releases pause and eject.
    if (!window.playButton->isLatched())
        window.playButton->latch();
}

void PlayerObserver::trackStarted(const IMMTrackTime& time)
{
    PlayerWindow& window = *playerWindow;
    IMMAudioCD& device = *window.cdDevice;

    // 1. A device that plays on by itself has moved on in the play order.
    if (device.mode(IMMDevice::wait) == IMMDevice::playing)
        window.playState = PlayState::playing;

    // 2. The play order has played out: stop and go back to its first entry,
    //    and with continuous play start it again.
    const auto entryCount = static_cast<std::int32_t>(window.entryCount);
    if (window.playState == PlayState::playing && window.currentEntry == entryCount) {
        postCommand(stopCommand);
        if (window.continuousPlay != 0)
            postCommand(playCommand);
    }

    // 3. Step the entry by what brought the device here; jumps, restarts and
    //    stops have set it already.
    switch (window.playState) {
    case PlayState::playing:
    case PlayState::scanningForward:
    case PlayState::nextEntry:
        ++window.currentEntry;
        break;
    case PlayState::scanningBackward:
    case PlayState::previousEntry:
        --window.currentEntry;
        break;
    case PlayState::initial:
    case PlayState::stopped:
    case PlayState::jump:
        break;
    }
    if (window.currentEntry < 1)
        window.currentEntry = entryCount;
    if (window.currentEntry > entryCount)
        window.currentEntry = 1;

    // 4.
    if (window.musicScanBox->isSelected())
        playMusicScanSegment(time);

    // 5. currentEntry is current already, so the slider handling finds the arm
    //    where the player is. A player that has known no disc yet counts no
    //    entry (a disc inserted after starting without one): its arm stays.
    if (window.currentEntry >= 1) {
        const auto entryTick = static_cast<unsigned long>(window.currentEntry - 1);
        if (window.trackSlider->armTickOffset() != entryTick)
            window.trackSlider->moveArmToTick(entryTick);
    }

    // 6 to 8.
    const unsigned long track = time.track();
    window.trackInfoLine.setText(trackText(track));
    window.timeInfoLine.setText(trackLengthText(window.programTable->lengthOfTrackNumber(track)));
    const IString trackTitle = device.trackTitle(track);
    window.trackTitleLine.setText(kBlank + trackTitle);

    // 9.
    if (window.isMinimized())
        window.title.setTitleText(trackTitle);
    else
        window.title.setTitleText(IResourceId(productTitleString));

    // 10.
    window.currentTrack = track;
    entryEnd = window.programTable->endOfEntry(static_cast<std::uint32_t>(window.currentEntry));
}

void PlayerObserver::playMusicScanSegment(const IMMTrackTime& time)
{
    PlayerWindow& window = *playerWindow;
    IMMAudioCD& device = *window.cdDevice;

    // 4.1, 4.2. The segment of the last entry has been started: this track
    //           start ends the pass.
    window.volumeKnob->fadeIn();
    if (window.scanPassEnded != 0) {
        postCommand(stopCommand);
        if (window.continuousPlay != 0)
            postCommand(playCommand);
    }

    // 4.3 to 4.7. The segment is given in milliseconds from the start of the
    //             disc; the device gets its own format back on every path,
    //             since its timers and reports read positions in it.
    const IMMTime::Format heldFormat = device.timeFormat(IMMDevice::wait);
    device.setTimeFormat(IMMTime::milliseconds, IMMDevice::wait);
    try {
        const auto trackStartMs =
            static_cast<std::uint32_t>(static_cast<double>(time.value()) / kUnitsPerMs + kSegmentLeadMs);
        device.stop(IMMDevice::wait);
        device.play(IMMTime(window.startTimeInTrack + trackStartMs),
                    IMMTime(window.endTimeInTrack + trackStartMs), true, IMMDevice::notify);
    } catch (...) {
        try {
            device.setTimeFormat(heldFormat, IMMDevice::wait);
        } catch (...) {
            // The first failure is the one that ends the handling.
        }
        throw;
    }
    device.setTimeFormat(heldFormat, IMMDevice::wait);

    // 4.8.
    if (window.currentEntry == static_cast<std::int32_t>(window.entryCount))
        window.scanPassEnded = 1;
}

void PlayerObserver::mediaLoaded(bool inserted)
{
    PlayerWindow& window = *playerWindow;
    if (inserted) {
        window.enableControls();
        window.ejectButton->unlatch();
        window.refreshDiscInfo();
        // The device starts a play on insertion only once this has returned,
        // so the door is locked before the disc plays.
        if (window.cdDevice->isAutoPlayEnabled())
            window.cdDevice->lockDoor(true, IMMDevice::wait);
    } else {
        // The table, the play state and the place in the play order stay as
        // they are until the next disc comes.
        window.disableControls();
        window.discTitleLine.setText("No Audio CD");
        window.trackTitleLine.setText("Insert an Audio CD");
        window.trackInfoLine.setText(kBlank);
        window.timeInfoLine.setText(kBlank);
    }
}

void PlayerObserver::postCommand(unsigned long command)
{
    playerWindow->postEvent(IEventType::command, command, 0UL);
}

void PlayerObserver::showFailure(const char* title, const IException& error)
{
    IMessageBox box(IWindow::desktopWindow());
    box.setTitle(title);
    box.show(error.text(), IMessageBox::okButton);
}

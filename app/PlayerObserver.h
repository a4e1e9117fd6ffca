#pragma once

#include "IMMTime.h"
#include "INotification.h"

class IException;
class PlayerWindow;

// The main window's listener on its CD-audio device object. It keeps the
// window's display, its place in the play order and the music scan in step
// with the drive: the position tick shows where the disc plays, a track start
// moves the player to the entry the device stands on (and starts the music-scan
// segment there), and media loaded switches the player between a disc and none.
//
// Everything runs on the user-interface thread, often inside a device call
// that a handler of the window made (a track start raised by moving to an
// entry). So the observer never runs a command itself: the commands it gives
// are posted to the window and run once the current handling has returned.
//
// Failures: a position tick or a media change that fails shows a message box
// and is over; a track start that fails ends silently where it failed. A
// failure never leaves the device in the milliseconds format the music scan
// switches to.
class PlayerObserver : public IObserver {
public:
    explicit PlayerObserver(PlayerWindow& window);
    ~PlayerObserver() override;

    IObserver& dispatchNotificationEvent(const INotificationEvent& event) override;

    // Where the current play-order entry ends on the disc; invalid until first written.
    IMMTime entryEnd;
    PlayerWindow* playerWindow;

private:
    void positionTick(const IMMTrackTime& time);
    void trackStarted(const IMMTrackTime& time);
    void playMusicScanSegment(const IMMTrackTime& time);
    void mediaLoaded(bool inserted);
    void postCommand(unsigned long command);
    static void showFailure(const char* title, const IException& error);
};

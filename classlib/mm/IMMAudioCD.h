#pragma once

#include "IBase.h"
#include "IMMAudioCDContents.h"
#include "IMMTime.h"
#include "INotification.h"
#include "IString.h"

#include <memory>
#include <vector>

class IProfile;

// A multimedia device. Operations that take a call type are either carried out
// before they return (wait) or taken and reported later (notify). Failures
// raise IDeviceError (or another IException) with a text naming the device.
class IMMDevice : public INotifier {
public:
    enum CallType { wait, notify };
    enum AudioChannel { allChannels = 0, leftChannel = 1, rightChannel = 2 };
    // Values of mode(): 1 not ready, 2 paused, 3 playing, 4 stopped.
    enum Mode : unsigned long { notReady = 1, paused = 2, playing = 3, stopped = 4 };

    // Raised after each command completed with the wait call type.
    static const INotificationId commandNotifyId;

    virtual unsigned long mode(CallType callType = wait) const = 0;
    virtual IMMTime::Format timeFormat(CallType callType = wait) const = 0;
    virtual IMMDevice& setTimeFormat(IMMTime::Format format, CallType callType = wait) = 0;
    // Level in percent; an invalid ramp time sets it at once, a valid one ramps
    // smoothly from the current level over that many milliseconds.
    virtual IMMDevice& setVolume(unsigned long level, AudioChannel channel = allChannels,
                                 const IMMMillisecondTime& ramp = IMMMillisecondTime(),
                                 CallType callType = wait) = 0;
    // True while this program holds the use of the drive.
    virtual bool isAcquired(CallType callType = wait) const = 0;
};

class IMMPlayableDevice : public IMMDevice {
public:
    // Positions are given and taken in the current time format.
    virtual IMMTime position(CallType callType = wait) const = 0;
    virtual IMMPlayableDevice& seek(const IMMTime& position, CallType callType = wait) = 0;
};

class IMMRemovableMedia {
public:
    // Event data 1 when a disc has been inserted, 0 when it has been removed.
    static const INotificationId mediaLoadedId;

    virtual ~IMMRemovableMedia() = default;
    virtual bool isMediaPresent(IMMDevice::CallType callType = IMMDevice::wait) const = 0;
    virtual IMMRemovableMedia& lockDoor(IBase::Boolean lock = true, IMMDevice::CallType callType = IMMDevice::wait) = 0;
    virtual IMMRemovableMedia& unlockDoor(IMMDevice::CallType callType = IMMDevice::wait) = 0;
    virtual IMMRemovableMedia& openDoor(IBase::Boolean open = true, IMMDevice::CallType callType = IMMDevice::wait) = 0;
};

// The CD-audio device "CDAUDIO" with the disc's play order, its titles (kept in
// the titles profile) and the three notifications the player observes. Every
// notification is delivered on the user-interface thread; those that a call
// raises are delivered before the call returns.
class IMMAudioCD : public IMMPlayableDevice, public IMMRemovableMedia {
public:
    // Position tick and track started; event data points to an IMMTrackTime.
    static const INotificationId positionTimerId;
    static const INotificationId trackStartedId;

    // Opens the device at once when openNow is set; a failed open raises.
    explicit IMMAudioCD(IProfile& titlesProfile, IBase::Boolean openNow = true, unsigned long deviceIndex = 0,
                        IBase::Boolean shareable = true);
    ~IMMAudioCD() override;

    // IMMDevice. A play heard to its end whose end has not been reported yet
    // ends first, with its notifications.
    unsigned long mode(CallType callType = wait) const override;
    IMMTime::Format timeFormat(CallType callType = wait) const override;
    IMMAudioCD& setTimeFormat(IMMTime::Format format, CallType callType = wait) override;
    IMMAudioCD& setVolume(unsigned long level, AudioChannel channel = allChannels,
                          const IMMMillisecondTime& ramp = IMMMillisecondTime(), CallType callType = wait) override;
    bool isAcquired(CallType callType = wait) const override;

    // IMMPlayableDevice
    IMMTime position(CallType callType = wait) const override;
    IMMAudioCD& seek(const IMMTime& position, CallType callType = wait) override;

    // IMMRemovableMedia
    bool isMediaPresent(CallType callType = wait) const override;
    IMMAudioCD& lockDoor(IBase::Boolean lock = true, CallType callType = wait) override;
    IMMAudioCD& unlockDoor(CallType callType = wait) override;
    IMMAudioCD& openDoor(IBase::Boolean open = true, CallType callType = wait) override;

    // Transport. An invalid `from` is the current position, an invalid `to` the
    // end of the current entry. With `resume`, a paused device resumes instead.
    IMMAudioCD& play(const IMMTime& from = IMMTime(), const IMMTime& to = IMMTime(),
                     IBase::Boolean resume = true, CallType callType = notify);
    IMMAudioCD& stop(CallType callType = wait);
    IMMAudioCD& pause(CallType callType = wait);

    // Moving to a play-order entry (from 1): stops the drive, positions it at
    // the entry's start, reports track started, and plays on if it played.
    IMMAudioCD& goToEntry(unsigned long entry);
    IMMAudioCD& moveOneTrack(IBase::Boolean forward, unsigned long count = 1);
    IMMAudioCD& skipForward(unsigned long count = 1);
    IMMAudioCD& skipBackward(unsigned long count = 1);
    IMMAudioCD& startScanningForward();
    IMMAudioCD& startScanningBackward();
    bool isScanning() const;

    // The play order and the disc.
    IMMAudioCDContents program() const;
    // Stops the drive if it plays, stores the order in the titles profile,
    // loads it back and reports track started at its first entry.
    IMMAudioCD& setProgram(const IMMAudioCDContents& program);
    unsigned long numberOfTracks(CallType callType = wait) const;
    // "IMMAudioCD" is not part of it: the 8-character disc identifier.
    IString uniqueDiscIdentifier() const;

    // Titles of the disc in the drive; the empty text when none is stored.
    IString discTitle() const;
    IString trackTitle(unsigned long track) const;
    IMMAudioCD& setDiscTitle(const IString& title);
    IMMAudioCD& setTrackTitle(const IString& title, unsigned long track);
    // The disc title and the titles of tracks 1, 2, ... in one write of the profile.
    IMMAudioCD& setTitles(const IString& discTitle, const std::vector<IString>& trackTitles);

    // Play as soon as a disc is inserted.
    bool isAutoPlayEnabled() const;
    IMMAudioCD& enableAutoPlay(IBase::Boolean enable = true);

    struct Impl;

private:
    std::unique_ptr<Impl> impl;
};

#pragma once

#include "AudioCdTransport.h"
#include "AudioEngine.h"
#include "AudioOutput.h"
#include "DiscDrive.h"
#include "DiscPresencePoller.h"
#include "IMMAudioCD.h"
#include "IMMClock.h"
#include "TitlesStore.h"

#include <memory>
#include <string>

// What the CD-audio device object holds: the drive, the engine and its output,
// the transport and the presence poll, the titles and the device's own
// settings; and what it does by itself: opening, choosing the output, taking
// in and letting go of discs.
//
// Threads: everything here runs on the user-interface thread. The drive is
// opened on a short-lived thread while the constructor goes on dispatching
// events; after that only the engine's reader and the output have threads of
// their own, and their reports come back through the clock.
struct IMMAudioCD::Impl : AudioCdTransport::Listener {
    Impl(IMMAudioCD& device, IProfile& profile) : device(device), titles(profile) {}
    ~Impl() override;

    void open();
    void startOutput();
    bool loadDisc();
    bool discInserted();
    bool discRemoved();
    void notifyFromTimer(INotificationId id, IEventData data);

    void requireOpen() const;
    void requireDisc(const char* action) const;
    void completed(CallType callType);
    std::string driveName() const;

    void positionTick(const IMMTrackTime& time) override
    {
        device.notifyObservers(IMMAudioCD::positionTimerId, IEventData(&time));
    }
    void trackStarted(const IMMTrackTime& time) override
    {
        device.notifyObservers(IMMAudioCD::trackStartedId, IEventData(&time));
    }

    IMMAudioCD& device;
    TitlesStore titles;
    bool autoPlay = false;
    IMMTime::Format format = IMMTime::trackMinuteSecondFrame;
    std::string discId;

    // Built in this order when the device opens, and torn down the other way:
    // the poll and the timers first, the output before the engine it pulls from.
    std::shared_ptr<IMMClock> clock;
    std::shared_ptr<DiscDrive> drive;
    std::unique_ptr<AudioEngine> engine;
    std::shared_ptr<AudioOutput> output;
    std::unique_ptr<AudioCdTransport> transport;
    std::unique_ptr<DiscPresencePoller> poller;
};

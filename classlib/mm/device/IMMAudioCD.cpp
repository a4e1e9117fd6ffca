// The CD-audio device object: its operations check that the device is open
// and holds a disc where they need one, convert positions from and to the
// current time format, and hand the work to the transport, the engine, the
// drive or the titles store (see IMMAudioCDImpl.h).
#include "IMMAudioCD.h"

#include "DeviceTimeFormat.h"
#include "IException.h"
#include "IMMAudioCDImpl.h"

#include <algorithm>

// Each id's text is its own qualified name, so the ids declared by different classes never compare
// equal.
const INotificationId IMMDevice::commandNotifyId = "IMMDevice::commandNotifyId";
const INotificationId IMMRemovableMedia::mediaLoadedId = "IMMRemovableMedia::mediaLoadedId";
const INotificationId IMMAudioCD::positionTimerId = "IMMAudioCD::positionTimerId";
const INotificationId IMMAudioCD::trackStartedId = "IMMAudioCD::trackStartedId";

// IMMAudioCD

IMMAudioCD::IMMAudioCD(IProfile& titlesProfile, IBase::Boolean openNow, unsigned long deviceIndex,
                       IBase::Boolean)
    : impl(std::make_unique<Impl>(*this, titlesProfile))
{
    // Left unopened, the object stays closed. requireOpen throws, and isAcquired and
    // isMediaPresent report false.
    if (!openNow)
        return;
    // Only device 0 exists. The index is checked only when the device is opened here.
    if (deviceIndex != 0)
        throw IDeviceError("There is no CD-audio device number " + std::to_string(deviceIndex));
    impl->open();
}

// Defined here, where Impl is complete, as std::unique_ptr requires. Impl's destructor ends the
// poll and the transport, then stops the output.
IMMAudioCD::~IMMAudioCD() = default;

unsigned long IMMAudioCD::mode(CallType) const
{
    impl->requireOpen();
    // A play that has been heard to its end has ended, even while the report
    // of it is still on its way: the caller learns of it (and of its track
    // start) before it acts on the mode.
    impl->transport->endHeardPlay();
    switch (impl->transport->mode()) {
    case AudioCdTransport::Mode::noDisc:
        return notReady;
    case AudioCdTransport::Mode::stopped:
        return stopped;
    case AudioCdTransport::Mode::playing:
        return playing;
    case AudioCdTransport::Mode::paused:
        return paused;
    }
    // Reached only for a value outside the four modes handled above.
    return notReady;
}

IMMTime::Format IMMAudioCD::timeFormat(CallType) const
{
    impl->requireOpen();
    return impl->format;
}

IMMAudioCD& IMMAudioCD::setTimeFormat(IMMTime::Format format, CallType callType)
{
    impl->requireOpen();
    // checkTimeFormat throws before the stored format changes.
    checkTimeFormat(format);
    impl->format = format;
    // Sends commandNotifyId only for wait calls.
    impl->completed(callType);
    return *this;
}

IMMAudioCD& IMMAudioCD::setVolume(unsigned long level, AudioChannel channel, const IMMMillisecondTime& ramp,
                                  CallType callType)
{
    impl->requireOpen();
    // Levels above 100 are clamped. For example, 150 gives a gain of 1.0 and 50 gives 0.5. An
    // invalid ramp applies the new gain at once.
    const double gain = static_cast<double>(std::min(level, 100ul)) / 100.0;
    const std::uint32_t rampFrames = ramp.isValid() ? framesOfMilliseconds(ramp.value()) : 0;
    if (channel == allChannels || channel == leftChannel)
        impl->engine->setVolume(VolumeRamp::Channel::left, gain, rampFrames);
    if (channel == allChannels || channel == rightChannel)
        impl->engine->setVolume(VolumeRamp::Channel::right, gain, rampFrames);
    if (callType == wait && rampFrames > 0) {
        // An output that has stopped pulling must not hold the caller for ever.
        const std::int64_t deadline = impl->clock->nowMs() + ramp.value() + 1000;
        impl->clock->runUntil([&] { return !impl->engine->isRamping() || impl->clock->nowMs() >= deadline; });
    }
    impl->completed(callType);
    return *this;
}

bool IMMAudioCD::isAcquired(CallType) const
{
    // True only once open() has built the transport.
    return impl->transport != nullptr;
}

IMMTime IMMAudioCD::position(CallType) const
{
    impl->requireDisc("tell the position");
    const DiscFrame at = impl->transport->position();
    // The track time at that frame is passed in for the formats that count from the track start.
    return deviceTimeOfFrames(at, impl->format, impl->transport->trackTimeAt(at));
}

IMMAudioCD& IMMAudioCD::seek(const IMMTime& position, CallType callType)
{
    impl->requireDisc("seek");
    if (!position.isValid())
        throw IInvalidParameter("The CD-audio device cannot seek to a position that is not given");
    // The TOC is needed to turn track-relative times into disc frames.
    impl->transport->seek(framesOfDeviceTime(position, impl->format, *impl->transport->toc()));
    impl->completed(callType);
    return *this;
}

bool IMMAudioCD::isMediaPresent(CallType) const
{
    // Does not throw when the device is closed; it reports false.
    return impl->transport && impl->transport->hasDisc();
}

IMMAudioCD& IMMAudioCD::lockDoor(IBase::Boolean lock, CallType callType)
{
    impl->requireOpen();
    impl->drive->setDoorLocked(lock);
    impl->completed(callType);
    return *this;
}

IMMAudioCD& IMMAudioCD::unlockDoor(CallType callType)
{
    return lockDoor(false, callType);
}

IMMAudioCD& IMMAudioCD::openDoor(IBase::Boolean open, CallType callType)
{
    impl->requireOpen();
    // With open false, no drive call is made; only the completion notice is given.
    if (open) {
        // The drive stops before its tray opens; the poll then reports the removal.
        if (impl->transport->hasDisc())
            impl->transport->stop();
        impl->drive->eject();
    }
    impl->completed(callType);
    return *this;
}

IMMAudioCD& IMMAudioCD::play(const IMMTime& from, const IMMTime& to, IBase::Boolean resume, CallType callType)
{
    impl->requireDisc("play");
    const IMMDiscToc& toc = *impl->transport->toc();
    std::optional<DiscFrame> start;
    std::optional<DiscFrame> end;
    if (from.isValid())
        start = framesOfDeviceTime(from, impl->format, toc);
    if (to.isValid())
        end = framesOfDeviceTime(to, impl->format, toc);
    AudioCdTransport& transport = *impl->transport;
    // A notify play returns at once, moves on at its end and sends no completion notice.
    if (callType == notify) {
        transport.play(start, end, resume, AudioCdTransport::EndAction::moveOn);
        return *this;
    }
    transport.play(start, end, resume, AudioCdTransport::EndAction::stay);
    // The wait ends when this play stops, when the device is gone, or when another play replaces
    // it (playCount changes).
    const std::uint64_t request = transport.playCount();
    impl->clock->runUntil([&] {
        return !impl->transport || transport.mode() != AudioCdTransport::Mode::playing ||
               transport.playCount() != request;
    });
    impl->completed(callType);
    return *this;
}

IMMAudioCD& IMMAudioCD::stop(CallType callType)
{
    impl->requireDisc("stop");
    impl->transport->stop();
    impl->completed(callType);
    return *this;
}

IMMAudioCD& IMMAudioCD::pause(CallType callType)
{
    impl->requireDisc("pause");
    impl->transport->pause();
    impl->completed(callType);
    return *this;
}

IMMAudioCD& IMMAudioCD::goToEntry(unsigned long entry)
{
    // Like moveOneTrack and the scans, this takes no call type and sends no completion notice.
    impl->requireDisc("go to an entry of the play order");
    impl->transport->goToEntry(entry);
    return *this;
}

IMMAudioCD& IMMAudioCD::moveOneTrack(IBase::Boolean forward, unsigned long count)
{
    impl->requireDisc("move to another entry of the play order");
    impl->transport->moveOneTrack(forward ? AudioCdTransport::Direction::forward
                                          : AudioCdTransport::Direction::backward,
                                  count);
    return *this;
}

IMMAudioCD& IMMAudioCD::skipForward(unsigned long count)
{
    return moveOneTrack(true, count);
}

IMMAudioCD& IMMAudioCD::skipBackward(unsigned long count)
{
    return moveOneTrack(false, count);
}

IMMAudioCD& IMMAudioCD::startScanningForward()
{
    impl->requireDisc("scan");
    impl->transport->startScan(AudioCdTransport::Direction::forward);
    return *this;
}

IMMAudioCD& IMMAudioCD::startScanningBackward()
{
    impl->requireDisc("scan");
    impl->transport->startScan(AudioCdTransport::Direction::backward);
    return *this;
}

bool IMMAudioCD::isScanning() const
{
    return impl->transport && impl->transport->isScanning();
}

IMMAudioCDContents IMMAudioCD::program() const
{
    // A closed device yields empty contents instead of throwing.
    if (!impl->transport)
        return {};
    return impl->transport->program();
}

IMMAudioCD& IMMAudioCD::setProgram(const IMMAudioCDContents& prog)
{
    impl->requireDisc("store a play order");
    AudioCdTransport& transport = *impl->transport;
    // Playback and scanning stop before the identity check, so a program for another disc still
    // stops the drive.
    if (transport.mode() != AudioCdTransport::Mode::stopped || transport.isScanning())
        transport.stop();
    if (!(uniqueDiscIdentifier() == prog.discId()))
        throw IAssertionFailure("uniqueDiscIdentifier() == prog.discId()");
    const std::shared_ptr<const IMMDiscToc> toc = transport.toc();
    impl->titles.setProgram(impl->discId, prog.tracks());
    // The order is read back from the titles store, so what gets loaded is whatever the store
    // returns for this TOC.
    const std::vector<unsigned long> stored = impl->titles.program(impl->discId, *toc);
    transport.load(IMMAudioCDContents(toc, impl->discId, stored));
    return *this;
}

unsigned long IMMAudioCD::numberOfTracks(CallType) const
{
    impl->requireDisc("count the tracks");
    return impl->transport->toc()->numberOfTracks();
}

IString IMMAudioCD::uniqueDiscIdentifier() const
{
    // Empty when no disc has been loaded or after a removal. It is readable without a disc.
    return impl->discId;
}

IString IMMAudioCD::discTitle() const
{
    impl->requireDisc("read the disc title");
    return impl->titles.discTitle(impl->discId);
}

IString IMMAudioCD::trackTitle(unsigned long track) const
{
    impl->requireDisc("read a track title");
    return impl->titles.trackTitle(impl->discId, track);
}

IMMAudioCD& IMMAudioCD::setDiscTitle(const IString& title)
{
    impl->requireDisc("store the disc title");
    impl->titles.setDiscTitle(impl->discId, title);
    return *this;
}

IMMAudioCD& IMMAudioCD::setTrackTitle(const IString& title, unsigned long track)
{
    impl->requireDisc("store a track title");
    impl->titles.setTrackTitle(impl->discId, track, title);
    return *this;
}

IMMAudioCD& IMMAudioCD::setTitles(const IString& discTitle, const std::vector<IString>& trackTitles)
{
    impl->requireDisc("store the titles");
    impl->titles.setTitles(impl->discId, discTitle, trackTitles);
    return *this;
}

bool IMMAudioCD::isAutoPlayEnabled() const
{
    return impl->autoPlay;
}

IMMAudioCD& IMMAudioCD::enableAutoPlay(IBase::Boolean enable)
{
    // This is read only when the poll reports an inserted disc. A disc already present at open()
    // is loaded without auto-play.
    impl->autoPlay = enable;
    return *this;
}

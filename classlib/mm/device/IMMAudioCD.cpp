// The CD-audio device object: a façade over the drive, the audio engine and
// its output, the transport and the presence poll.
//
// Threads: everything here runs on the user-interface thread. The drive is
// opened on a short-lived thread while the constructor goes on dispatching
// events; after that only the engine's reader and the output have threads of
// their own, and their reports come back through the clock.
#include "IMMAudioCD.h"

#include "AudioCdTransport.h"
#include "AudioEngine.h"
#include "DeviceTimeFormat.h"
#include "DiscDrive.h"
#include "DiscPresencePoller.h"
#include "IException.h"
#include "IMMCaptureOutput.h"
#include "IMMClock.h"
#include "IMMDeviceEnvironment.h"
#include "QtAudioOutput.h"
#include "SilentAudioOutput.h"
#include "StrayFailure.h"
#include "TitlesStore.h"

#include <QCoreApplication>
#include <QEventLoop>

#include <atomic>
#include <exception>
#include <thread>

const INotificationId IMMDevice::commandNotifyId = "IMMDevice::commandNotifyId";
const INotificationId IMMRemovableMedia::mediaLoadedId = "IMMRemovableMedia::mediaLoadedId";
const INotificationId IMMAudioCD::positionTimerId = "IMMAudioCD::positionTimerId";
const INotificationId IMMAudioCD::trackStartedId = "IMMAudioCD::trackStartedId";

namespace {

// Runs `work` on a thread of its own while the calling thread keeps
// dispatching its events.
void runAside(const std::function<void()>& work)
{
    QEventLoop loop;
    std::atomic<bool> done = false;
    std::thread worker([&] {
        work();
        done = true;
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    if (QCoreApplication::instance() && !done)
        loop.exec();
    worker.join();
}

} // namespace

struct IMMAudioCD::Impl : AudioCdTransport::Listener {
    Impl(IMMAudioCD& device, IProfile& profile) : device(device), titles(profile) {}
    ~Impl() override;

    void open();
    void startOutput();
    void fallBackToSilence(const std::string& reason);
    bool loadDisc();
    bool discInserted();
    bool discRemoved();
    void notifyFromTimer(INotificationId id, IEventData data);

    void requireOpen() const;
    void requireDisc(const char* action) const;
    void completed(CallType callType);
    std::string driveName() const { return drive ? drive->description() : std::string("of the CD-audio device"); }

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
    // Reports of the output hold a weak copy; once the device is gone they do nothing.
    std::shared_ptr<Impl*> alive = std::make_shared<Impl*>(this);
};

IMMAudioCD::Impl::~Impl()
{
    poller.reset();
    transport.reset();
    if (output)
        output->stop();
}

void IMMAudioCD::Impl::requireOpen() const
{
    if (!transport)
        throw IDeviceError("The CD-audio device is not open");
}

void IMMAudioCD::Impl::requireDisc(const char* action) const
{
    requireOpen();
    if (!transport->hasDisc())
        throw IDeviceError("No disc in the drive " + driveName() + ": cannot " + action);
}

void IMMAudioCD::Impl::completed(CallType callType)
{
    if (callType == wait)
        device.notifyObservers(IMMDevice::commandNotifyId, IEventData(0ul));
}

void IMMAudioCD::Impl::open()
{
    clock = IMMDeviceEnvironment::clock();
    const IMMDeviceEnvironment::DriveFactory factory = IMMDeviceEnvironment::driveFactory();
    std::shared_ptr<DiscDrive> opened;
    std::exception_ptr failure;
    runAside([&] {
        try {
            opened = factory();
        } catch (...) {
            failure = std::current_exception();
        }
    });
    if (failure) {
        try {
            std::rethrow_exception(failure);
        } catch (const IException&) {
            throw;
        } catch (const std::exception& e) {
            throw IDeviceError(std::string("The CD-audio device could not be opened: ") + e.what());
        }
    }
    if (!opened)
        throw IDeviceError("The CD-audio device could not be opened: there is no drive");
    drive = std::move(opened);

    engine = std::make_unique<AudioEngine>(
        drive, *clock, clock->isManual() ? AudioEngine::Reading::onDemand : AudioEngine::Reading::onThread);
    startOutput();
    transport = std::make_unique<AudioCdTransport>(*clock, *engine, *this);
    transport->setDriveName(drive->description());
    poller = std::make_unique<DiscPresencePoller>(
        *clock, [this] { return drive->isDiscPresent(); },
        [this](bool present) { return present ? discInserted() : discRemoved(); });

    bool present = false;
    try {
        present = drive->isDiscPresent() && loadDisc();
    } catch (const std::exception& e) {
        // A disc that can't be read yet is taken up by the poll once it can.
        reportStrayFailure(e.what());
        present = false;
    }
    poller->start(present);
}

void IMMAudioCD::Impl::startOutput()
{
    std::weak_ptr<Impl*> token = alive;
    std::shared_ptr<IMMClock> reportClock = clock;
    auto failed = [token, reportClock](const std::string& reason) {
        reportClock->post([token, reason] {
            if (const auto impl = token.lock())
                (*impl)->fallBackToSilence(reason);
        });
    };
    switch (IMMDeviceEnvironment::output()) {
    case IMMDeviceEnvironment::Output::capture:
        output = IMMDeviceEnvironment::captureOutput();
        break;
    case IMMDeviceEnvironment::Output::silent:
        output = std::make_shared<SilentAudioOutput>();
        break;
    case IMMDeviceEnvironment::Output::system:
        try {
            auto sink = std::make_shared<QtAudioOutput>();
            sink->start(*engine, *clock, failed);
            output = std::move(sink);
            return;
        } catch (const IException& e) {
            fallBackToSilence(e.text());
            return;
        }
    }
    output->start(*engine, *clock, failed);
}

void IMMAudioCD::Impl::fallBackToSilence(const std::string& reason)
{
    static bool told = false;
    if (!told) {
        told = true;
        reportStrayFailure(reason + "; playing on without sound");
    }
    if (output)
        output->stop();
    output = std::make_shared<SilentAudioOutput>();
    output->start(*engine, *clock, {});
}

bool IMMAudioCD::Impl::loadDisc()
{
    const IMMDiscToc toc = drive->readToc();
    if (toc.isEmpty())
        return false;
    auto shared = std::make_shared<const IMMDiscToc>(toc);
    const std::string id = freedbDiscId(toc);
    std::vector<unsigned long> tracks;
    try {
        tracks = titles.program(id, toc);
    } catch (const IException& e) {
        // A titles profile that can't be read leaves the disc in its natural order.
        reportStrayFailure(e.text());
        for (const auto& t : toc.tracks)
            tracks.push_back(t.number);
    }
    discId = id;
    format = IMMTime::trackMinuteSecondFrame;
    transport->load(IMMAudioCDContents(shared, id, tracks));
    return true;
}

void IMMAudioCD::Impl::notifyFromTimer(INotificationId id, IEventData data)
{
    runGuarded([&] { device.notifyObservers(id, data); });
}

bool IMMAudioCD::Impl::discInserted()
{
    format = IMMTime::trackMinuteSecondFrame;
    try {
        if (!loadDisc())
            return false;
    } catch (const std::exception& e) {
        // The table of contents may not be readable yet; the next poll tries again.
        if (!transport->hasDisc())
            return false;
        // The disc is in; an observer of its track start failed.
        reportStrayFailure(e.what());
    }
    notifyFromTimer(IMMRemovableMedia::mediaLoadedId, IEventData(1ul));
    if (autoPlay && transport->hasDisc())
        runGuarded([this] { transport->play(std::nullopt, std::nullopt, true, AudioCdTransport::EndAction::moveOn); });
    return true;
}

bool IMMAudioCD::Impl::discRemoved()
{
    transport->unload();
    discId.clear();
    notifyFromTimer(IMMRemovableMedia::mediaLoadedId, IEventData(0ul));
    return true;
}

// IMMAudioCD

IMMAudioCD::IMMAudioCD(IProfile& titlesProfile, IBase::Boolean openNow, unsigned long deviceIndex,
                       IBase::Boolean)
    : impl(std::make_unique<Impl>(*this, titlesProfile))
{
    if (!openNow)
        return;
    if (deviceIndex != 0)
        throw IDeviceError("There is no CD-audio device number " + std::to_string(deviceIndex));
    impl->open();
}

IMMAudioCD::~IMMAudioCD() = default;

unsigned long IMMAudioCD::mode(CallType) const
{
    impl->requireOpen();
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
    checkTimeFormat(format);
    impl->format = format;
    impl->completed(callType);
    return *this;
}

IMMAudioCD& IMMAudioCD::setVolume(unsigned long level, AudioChannel channel, const IMMMillisecondTime& ramp,
                                  CallType callType)
{
    impl->requireOpen();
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
    return impl->transport != nullptr;
}

IMMTime IMMAudioCD::position(CallType) const
{
    impl->requireDisc("tell the position");
    const DiscFrame at = impl->transport->position();
    return deviceTimeOfFrames(at, impl->format, impl->transport->trackTimeAt(at));
}

IMMAudioCD& IMMAudioCD::seek(const IMMTime& position, CallType callType)
{
    impl->requireDisc("seek");
    if (!position.isValid())
        throw IInvalidParameter("The CD-audio device cannot seek to a position that is not given");
    impl->transport->seek(framesOfDeviceTime(position, impl->format, *impl->transport->toc()));
    impl->completed(callType);
    return *this;
}

bool IMMAudioCD::isMediaPresent(CallType) const
{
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
    if (callType == notify) {
        transport.play(start, end, resume, AudioCdTransport::EndAction::moveOn);
        return *this;
    }
    transport.play(start, end, resume, AudioCdTransport::EndAction::stay);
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
    if (!impl->transport)
        return {};
    return impl->transport->program();
}

IMMAudioCD& IMMAudioCD::setProgram(const IMMAudioCDContents& prog)
{
    impl->requireDisc("store a play order");
    AudioCdTransport& transport = *impl->transport;
    if (transport.mode() != AudioCdTransport::Mode::stopped || transport.isScanning())
        transport.stop();
    if (!(uniqueDiscIdentifier() == prog.discId()))
        throw IAssertionFailure("uniqueDiscIdentifier() == prog.discId()");
    const std::shared_ptr<const IMMDiscToc> toc = transport.toc();
    impl->titles.setProgram(impl->discId, prog.tracks());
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

bool IMMAudioCD::isAutoPlayEnabled() const
{
    return impl->autoPlay;
}

IMMAudioCD& IMMAudioCD::enableAutoPlay(IBase::Boolean enable)
{
    impl->autoPlay = enable;
    return *this;
}

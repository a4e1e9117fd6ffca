#include "IMMAudioCDImpl.h"

#include "DeviceTimeFormat.h"
#include "IException.h"
#include "IMMCaptureOutput.h"
#include "IMMDeviceEnvironment.h"
#include "ServerAudioOutput.h"
#include "SilentAudioOutput.h"
#include "StrayFailure.h"

#include <QCoreApplication>
#include <QEventLoop>

#include <exception>
#include <thread>

namespace {

// Runs `work` on a thread of its own while the calling thread keeps
// dispatching its events.
void runAside(const std::function<void()>& work)
{
    const bool dispatching = QCoreApplication::instance() != nullptr;
    QEventLoop loop;
    std::thread worker([&] {
        work();
        // Queued: it ends the loop even when it comes before the loop runs.
        if (dispatching)
            QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    if (dispatching)
        loop.exec();
    worker.join();
}

} // namespace

IMMAudioCD::Impl::~Impl()
{
    poller.reset();
    transport.reset();
    if (output)
        output->stop();
}

std::string IMMAudioCD::Impl::driveName() const
{
    return drive ? drive->description() : std::string("of the CD-audio device");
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
    } catch (const DiscRefusedError&) {
        present = false; // the drive has said why
    } catch (const std::exception& e) {
        // A disc that can't be read yet is taken up by the poll once it can.
        reportStrayFailure(e.what());
        present = false;
    }
    poller->start(present);
}

void IMMAudioCD::Impl::startOutput()
{
    switch (IMMDeviceEnvironment::output()) {
    case IMMDeviceEnvironment::Output::capture:
        output = IMMDeviceEnvironment::captureOutput();
        break;
    case IMMDeviceEnvironment::Output::silent:
        output = std::make_shared<SilentAudioOutput>();
        break;
    case IMMDeviceEnvironment::Output::system:
        // It falls back to silence, and comes back, by itself.
        output = std::make_shared<ServerAudioOutput>();
        break;
    }
    output->start(*engine, *clock);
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


/*
 * Keeps the drive factory, clock, output kind and capture output that device objects are built on
 * in one function-local Settings object, and hands each back with its default when nothing was
 * set. Each setter overwrites one field, and reset assigns a fresh Settings, which also lets go of
 * the clock and capture output it held. The real clock lives apart from the settings and is made
 * once, so reset never destroys it.
 */
#include "IMMDeviceEnvironment.h"

#include "DiscDrive.h"
#include "IMMCaptureOutput.h"
#include "RealClock.h"

#include <cstdlib>

namespace {

// An empty factory or a null pointer here means the default is used.
struct Settings {
    IMMDeviceEnvironment::DriveFactory driveFactory;
    std::shared_ptr<IMMClock> clock;
    IMMDeviceEnvironment::Output output = IMMDeviceEnvironment::Output::system;
    std::shared_ptr<IMMCaptureOutput> capture;
};

Settings& settings()
{
    static Settings instance;
    return instance;
}

// One real clock for the whole program, made on first use on the
// user-interface thread.
std::shared_ptr<IMMClock> realClock()
{
    static std::shared_ptr<IMMClock> instance = std::make_shared<RealClock>();
    return instance;
}

} // namespace

void IMMDeviceEnvironment::setDriveFactory(DriveFactory factory)
{
    settings().driveFactory = std::move(factory);
}

void IMMDeviceEnvironment::setClock(std::shared_ptr<IMMClock> clock)
{
    settings().clock = std::move(clock);
}

void IMMDeviceEnvironment::setOutput(Output output)
{
    settings().output = output;
}

void IMMDeviceEnvironment::setCaptureOutput(std::shared_ptr<IMMCaptureOutput> capture)
{
    settings().capture = std::move(capture);
    // Choosing a capture output also selects capture, so no setOutput call is needed after it.
    settings().output = Output::capture;
}

void IMMDeviceEnvironment::reset()
{
    settings() = Settings();
}

IMMDeviceEnvironment::DriveFactory IMMDeviceEnvironment::driveFactory()
{
    if (settings().driveFactory)
        return settings().driveFactory;
    return [] {
        const char* named = std::getenv("CDAUDIO_DRIVE");
        return std::shared_ptr<DiscDrive>(DiscDrive::open(named ? named : ""));
    };
}

std::shared_ptr<IMMClock> IMMDeviceEnvironment::clock()
{
    return settings().clock ? settings().clock : realClock();
}

IMMDeviceEnvironment::Output IMMDeviceEnvironment::output()
{
    return settings().output;
}

std::shared_ptr<IMMCaptureOutput> IMMDeviceEnvironment::captureOutput()
{
    // A capture output made here is kept, so later calls return the same one until reset or
    // setCaptureOutput.
    if (!settings().capture)
        settings().capture = std::make_shared<IMMCaptureOutput>();
    return settings().capture;
}

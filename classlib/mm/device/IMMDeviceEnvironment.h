#pragma once

#include <functional>
#include <memory>

class AudioOutput;
class DiscDrive;
class IMMCaptureOutput;
class IMMClock;

// What a CD-audio device object is built on: its drive, its clock and its
// audio output. The program leaves the defaults. A test puts a generated disc,
// an IMMManualClock and an IMMCaptureOutput in place before it builds the
// device object and calls reset() when it is done:
//
//     auto clock = std::make_shared<IMMManualClock>();
//     auto capture = std::make_shared<IMMCaptureOutput>();
//     IMMDeviceEnvironment::setDriveFactory([drive] { return drive; });
//     IMMDeviceEnvironment::setClock(clock);
//     IMMDeviceEnvironment::setCaptureOutput(capture);
//
// A device object reads these once, while it is being built. All of it
// belongs to the user-interface thread.
class IMMDeviceEnvironment {
public:
    using DriveFactory = std::function<std::shared_ptr<DiscDrive>()>;
    enum class Output { system, silent, capture };

    // Default: DiscDrive::open with the CDAUDIO_DRIVE environment variable,
    // or with "" (the system's CD drive) when it is not set. An empty factory
    // puts the default back.
    static void setDriveFactory(DriveFactory factory);
    // Default: the real clock (Qt timers on the user-interface thread).
    static void setClock(std::shared_ptr<IMMClock> clock);
    // Default: system, the sound card; silent when it has none.
    static void setOutput(Output output);
    // Records the device's audio into this output (and selects Output::capture).
    // It serves one device object at a time: destroy one before building the next.
    static void setCaptureOutput(std::shared_ptr<IMMCaptureOutput> capture);
    // All of the above back to the defaults.
    static void reset();

    // For the device object: the factory in force (the default one when none
    // was set). The device calls it on a thread of its own.
    static DriveFactory driveFactory();
    static std::shared_ptr<IMMClock> clock();
    static Output output();
    // The capture output, or a new one when none was set.
    static std::shared_ptr<IMMCaptureOutput> captureOutput();
};

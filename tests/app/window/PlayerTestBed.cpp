/*
 * Builds and tears down what the player window tests run in. The constructor saves the current
 * directory, the message box presenter and the exception reporter, then moves into a temporary
 * directory and installs recorders and the player resources. The destructor deletes the window and
 * then restores each saved item. Between the two, open, closeAndDestroy and destroy create and end
 * the window.
 */
#include "PlayerTestBed.h"

#include "IEvent.h"
#include "PlayerIds.h"
#include "PlayerResources.h"
#include "PlayerWindow.h"

#include <algorithm>
#include <cstdlib>

PlayerTestBed::PlayerTestBed(std::vector<std::uint32_t> trackSectors, Disc disc)
    : env(std::move(trackSectors), disc == Disc::inserted ? DeviceTestEnvironment::Disc::inDrive
                                                          : DeviceTestEnvironment::Disc::outOfDrive),
      previousDirectory(std::filesystem::current_path())
{
    std::filesystem::current_path(temporaryDirectory.path().toStdString());
    // Each box is recorded and answered with OK, so the code that showed it carries on as if the
    // user confirmed.
    previousPresenter = IMessageBox::setPresenter([this](const IMessageBox::Request& request) {
        boxes.push_back(request);
        return IMessageBox::Response::ok;
    });
    previousReporter = IApplication::current().setExceptionReporter(
        [this](const std::exception& error) { reportedErrors.emplace_back(error.what()); });
    installPlayerResources(IApplication::current().userResourceLibrary());
}

PlayerTestBed::~PlayerTestBed()
{
    // The window goes first, so its teardown still runs in the temporary directory with the
    // recorders in place. The temporary directory is removed only after this body, once the
    // current directory has left it.
    playerWindow.reset();
    IApplication::current().setExceptionReporter(previousReporter);
    IMessageBox::setPresenter(previousPresenter);
    std::filesystem::current_path(previousDirectory);
}

PlayerWindow& PlayerTestBed::open()
{
    playerWindow = std::make_unique<PlayerWindow>(mainWindowId);
    return *playerWindow;
}

void PlayerTestBed::closeAndDestroy()
{
    // This needs an open window. The close is posted, not sent, so it takes effect inside run.
    playerWindow->postEvent(IEventType::systemCommand, ISystemCommand::close);
    IApplication::current().run();
    playerWindow.reset();
}

void PlayerTestBed::destroy()
{
    playerWindow.reset();
}

std::filesystem::path PlayerTestBed::directory() const
{
    return temporaryDirectory.path().toStdString();
}

double PlayerTestBed::track1GainAt(std::int64_t ms) const
{
    // 441 frames are the header's 10 ms at 44100 frames a second. The tone is read from frame
    // 44100, one second into track 1. Only the left channel counts: a heard peak of 16384 against
    // a tone peak of 32767 gives about 0.5.
    constexpr std::uint32_t kWindowFrames = 441;
    int heard = 0;
    for (const auto& frame : env.framesFrom(ms, kWindowFrames))
        heard = std::max(heard, std::abs(int{frame.left}));
    int original = 0;
    for (std::uint32_t i = 0; i < kWindowFrames; ++i)
        original = std::max(original, std::abs(int{env.disc().sampleAt(1, 44100 + i).left}));
    return static_cast<double>(heard) / original;
}

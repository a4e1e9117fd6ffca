#pragma once

#include "DeviceTestEnvironment.h"
#include "IApplication.h"
#include "IMessageBox.h"

#include <QTemporaryDir>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

class PlayerWindow;

// The real main window on a generated disc: a synthetic drive, a manual clock
// and a capture output (DeviceTestEnvironment), in a fresh current directory
// where the window keeps its profiles. Message boxes are recorded instead of
// shown, and so are exceptions that reach the class library's reporter.
// Everything is put back when the test bed ends; the window goes first.
class PlayerTestBed {
public:
    // Three tracks of 8, 6 and 10 s.
    static std::vector<std::uint32_t> defaultTracks() { return DeviceTestEnvironment::defaultTracks(); }
    enum class Disc { inserted, absent };

    explicit PlayerTestBed(std::vector<std::uint32_t> trackSectors = defaultTracks(),
                           Disc disc = Disc::inserted);
    ~PlayerTestBed();
    PlayerTestBed(const PlayerTestBed&) = delete;
    PlayerTestBed& operator=(const PlayerTestBed&) = delete;

    // Builds the main window as the program entry does.
    PlayerWindow& open();
    PlayerWindow& window() { return *playerWindow; }
    // Closes the window with the system command Close, runs the event loop
    // until the frame is gone (as the program entry does), then deletes it.
    void closeAndDestroy();
    // Deletes the window without closing it first.
    void destroy();

    DeviceTestEnvironment env;
    std::vector<IMessageBox::Request> boxes;
    std::vector<std::string> reportedErrors;
    std::filesystem::path directory() const;
    // The gain heard over the 10 ms from clock time ms while the steady tone
    // of track 1 plays: the loudest captured sample against the tone's loudest.
    double track1GainAt(std::int64_t ms) const;

private:
    std::filesystem::path previousDirectory;
    QTemporaryDir temporaryDirectory;
    IMessageBox::Presenter previousPresenter;
    IApplication::ExceptionReporter previousReporter;
    std::unique_ptr<PlayerWindow> playerWindow;
};

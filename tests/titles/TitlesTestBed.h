#pragma once

#include "ICommandHandler.h"
#include "IString.h"
#include "PlayerTestBed.h"

#include <optional>
#include <string>
#include <vector>

class PlayerWindow;
class TitlesDialog;

// The real main window on a generated disc of a given number of tracks, with
// the titles dialog's ways in and out: open it as command 4015 does, press
// its buttons, let queued events run, and read what was stored in the
// window's titles profile. The commands that reach the main frame are
// recorded (and passed on), each with whether the dialog was still open.
class TitlesTestBed {
public:
    struct PostedCommand {
        unsigned long id;
        bool dialogOpen;
        bool operator==(const PostedCommand&) const = default;
    };

    explicit TitlesTestBed(int trackCount, PlayerTestBed::Disc disc = PlayerTestBed::Disc::inserted);
    TitlesTestBed(const TitlesTestBed&) = delete;
    TitlesTestBed& operator=(const TitlesTestBed&) = delete;

    PlayerWindow& window() { return *mainWindow; }
    // Opens the dialog; a test failure when there is none afterwards.
    TitlesDialog& open();
    // The open dialog, or null.
    TitlesDialog* dialog();
    // The command arrives at the dialog's frame, as a button's click does.
    bool press(unsigned long command);
    // Runs what is queued: posted commands, close requests, deferred deletions.
    static void settle();

    // A value of the disc in the drive in the titles profile file; none when absent.
    std::optional<IString> stored(const std::string& key);
    std::vector<unsigned long> programTracks();

    PlayerTestBed bed;
    std::vector<PostedCommand> commands;

private:
    class Recorder : public ICommandHandler {
    public:
        explicit Recorder(TitlesTestBed& owner) : owner(owner) {}

    protected:
        bool command(ICommandEvent& event) override;

    private:
        TitlesTestBed& owner;
    };

    PlayerWindow* mainWindow = nullptr;
    std::string discId;
    // Last, so it leaves the main frame before the window goes.
    Recorder recorder{*this};
};

// Track lengths of a disc of `count` short tracks.
std::vector<std::uint32_t> shortTracks(int count);

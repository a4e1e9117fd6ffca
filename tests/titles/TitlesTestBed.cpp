/*
 * Sets up the real main window on a generated disc, opens the titles dialog through it, sends
 * commands and reads back the titles profile. A Recorder hooked onto the main frame notes each
 * command that reaches it, with whether the dialog was still open, and passes it on. settle runs
 * the queued events that closing and posted commands need.
 */
#include "TitlesTestBed.h"

#include "ICommandEvent.h"
#include "IMMAudioCD.h"
#include "IProfile.h"
#include "PlayerWindow.h"
#include "TitlesDialog.h"

#include <QCoreApplication>
#include <QEvent>

#include <stdexcept>

std::vector<std::uint32_t> shortTracks(int count)
{
    // Every track has the same length, 150.
    return std::vector<std::uint32_t>(static_cast<std::size_t>(count), 150);
}

TitlesTestBed::TitlesTestBed(int trackCount, PlayerTestBed::Disc disc) : bed(shortTracks(trackCount), disc)
{
    mainWindow = &bed.open();
    // The id is taken once, so stored keeps reading the first disc's entries even after the disc
    // changes.
    discId = mainWindow->cdDevice->uniqueDiscIdentifier();
    recorder.handleEventsFor(mainWindow);
}

TitlesDialog& TitlesTestBed::open()
{
    mainWindow->showTitlesDialog();
    TitlesDialog* dialog = mainWindow->titlesDialog;
    if (dialog == nullptr)
        throw std::runtime_error("The titles dialog did not open");
    return *dialog;
}

TitlesDialog* TitlesTestBed::dialog()
{
    return mainWindow->titlesDialog;
}

bool TitlesTestBed::press(unsigned long command)
{
    TitlesDialog* open = dialog();
    if (open == nullptr)
        throw std::runtime_error("No titles dialog to press " + std::to_string(command) + " on");
    // The result is the dialog's own answer: true when it handled the command.
    return open->sendEvent(IEventType::command, command);
}

void TitlesTestBed::settle()
{
    // Several rounds, since handling one queued event can post or schedule another, as a close
    // followed by a deferred deletion.
    for (int round = 0; round < 3; ++round) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
}

std::optional<IString> TitlesTestBed::stored(const std::string& key)
{
    // A new profile each call, opened on the file in the bed's directory, so each read is taken
    // from that file.
    const IProfile profile((bed.directory() / "VORML._QZ").string().c_str());
    // Values are grouped under "IMMAudioCD" followed by the disc id.
    const std::string application = "IMMAudioCD" + discId;
    if (!profile.containsKeyName(key.c_str(), application.c_str()))
        return std::nullopt;
    return profile.elementWithKey(key.c_str(), application.c_str());
}

std::vector<unsigned long> TitlesTestBed::programTracks()
{
    return mainWindow->cdDevice->program().tracks();
}

bool TitlesTestBed::Recorder::command(ICommandEvent& event)
{
    const TitlesDialog* open = owner.dialog();
    // A command counts as arriving with the dialog open only while the dialog exists and is still
    // valid.
    owner.commands.push_back({event.commandId(), open != nullptr && open->isValid()});
    // False lets the main frame go on to handle the command.
    return false;
}

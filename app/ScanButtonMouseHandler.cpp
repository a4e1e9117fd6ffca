#include "ScanButtonMouseHandler.h"

#include "IColor.h"
#include "IMouseClickEvent.h"
#include "IWindow.h"
#include "PlayerIds.h"
#include "PlayerWindow.h"

namespace {

constexpr IColor kSkipFlash(255, 255, 0);
constexpr IColor kThirtySecondsFlash(255, 255, 255);
// The main window's background.
constexpr IColor kPaleGray(204, 204, 204);

// Sends the command to the main window with the button flashing meanwhile.
// The command handler swallows a command's failure, so the colour always
// comes back.
void sendFlashing(PlayerWindow& window, IWindow& button, const IColor& flash, PlayerCommand command)
{
    button.setBackgroundColor(flash);
    window.sendEvent(IEventType::command, static_cast<unsigned long>(command), 0UL);
    button.setBackgroundColor(kPaleGray);
}

} // namespace

ScanButtonMouseHandler::ScanButtonMouseHandler(PlayerWindow& window) : playerWindow(&window) {}

ScanButtonMouseHandler::~ScanButtonMouseHandler() = default;

bool ScanButtonMouseHandler::mouseClicked(IMouseClickEvent& event)
{
    // Presses, releases, double clicks, chords and the first button go on to
    // the button's own handling.
    if (event.mouseAction() != IMouseClickEvent::click)
        return false;
    IWindow& button = *event.window();
    const bool forward = button.id() == scanForwardCommand;

    if (event.mouseButton() == IMouseClickEvent::button2) {
        sendFlashing(*playerWindow, button, kSkipFlash, forward ? nextEntryCommand : previousEntryCommand);
        return true;
    }
    if (event.mouseButton() == IMouseClickEvent::button3) {
        const PlayState state = playerWindow->playState;
        if (state == PlayState::scanningForward || state == PlayState::scanningBackward)
            return false;
        sendFlashing(*playerWindow, button, kThirtySecondsFlash,
                     forward ? forward30SecondsCommand : back30SecondsCommand);
        return true;
    }
    return false;
}

#pragma once

#include "ICommandHandler.h"
#include "IEditHandler.h"
#include "IResizeHandler.h"
#include "ISelectHandler.h"

class PlayerWindow;

// The one object through which the main window reacts to its user: its
// commands and system commands, the selections of its two check boxes, the
// moves of its track slider and the resizes of its frame. Each base is
// attached to its windows on its own (see the accessors).
class PlayerWindowHandlers : public ICommandHandler,
                             public IEditHandler,
                             public ISelectHandler,
                             public IResizeHandler {
public:
    explicit PlayerWindowHandlers(PlayerWindow& window);
    ~PlayerWindowHandlers() override;

    ICommandHandler& commandHandler() { return *this; }
    IEditHandler& editHandler() { return *this; }
    ISelectHandler& selectHandler() { return *this; }
    IResizeHandler& resizeHandler() { return *this; }

    bool command(ICommandEvent& event) override;
    bool systemCommand(ICommandEvent& event) override;
    bool edit(IControlEvent& event) override;
    bool selected(IControlEvent& event) override;
    // Lets the track slider follow the frame's width and shows the product
    // name in the title, or the current track's title while the frame is
    // small (minimized). Never consumes the event.
    bool windowResized(IResizeEvent& event) override;

    PlayerWindow* playerWindow;
};

#pragma once

#include "IMouseHandler.h"

class PlayerWindow;

// Mouse clicks on the two scan buttons of the main window.
class ScanButtonMouseHandler : public IMouseHandler {
public:
    explicit ScanButtonMouseHandler(PlayerWindow& window);
    ~ScanButtonMouseHandler() override;

    bool mouseClicked(IMouseClickEvent& event) override;

    PlayerWindow* playerWindow;
};

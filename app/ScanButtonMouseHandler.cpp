#include "ScanButtonMouseHandler.h"

ScanButtonMouseHandler::ScanButtonMouseHandler(PlayerWindow& window) : playerWindow(&window) {}

ScanButtonMouseHandler::~ScanButtonMouseHandler() = default;

bool ScanButtonMouseHandler::mouseClicked(IMouseClickEvent&)
{
    // Every click goes on to the button's own handling.
    return false;
}

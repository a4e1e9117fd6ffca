#include "PlayerWindow.h"

#include "IRectangle.h"
#include "ISize.h"

#include <algorithm>
#include <fstream>

namespace {

constexpr const char* kSettingsProfileName = "VORML.INI";

} // namespace

void PlayerWindow::loadSettings()
{
    // Only the existence test matters here: a file that can't be read counts as missing.
    if (std::ifstream(kSettingsProfileName))
        return;

    // No settings yet: continuous play off, and the client area sized to what
    // the grid needs plus a margin, near the lower-left corner of the screen.
    continuousPlay = 0;
    const ISize least = clientCanvas.minimumSize();
    const int x1 = 5;
    const int y1 = 4;
    const int x2 = least.width() + 25;
    const int y2 = least.height() + 24;
    const IRectangle client(std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2));
    moveSizeTo(frameRectFor(client));
}

void PlayerWindow::saveSettings() {}

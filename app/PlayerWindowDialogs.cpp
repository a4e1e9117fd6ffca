#include "PlayerWindow.h"

#include "AboutDialog.h"
#include "DefaultFrameStyleScope.h"
#include "SetupDialog.h"

#include <memory>

bool PlayerWindow::showTitlesDialog()
{
    return true;
}

bool PlayerWindow::showSetupDialog()
{
    // A fixed-size dialog frame. The held default comes back on every way
    // out, after the dialog has gone, also when building or running it fails.
    const DefaultFrameStyleScope style((IFrameWindow::defaultStyle() & ~IFrameWindow::minimizeButton &
                                        ~IFrameWindow::maximizeButton & ~IFrameWindow::sizingBorder) |
                                       IFrameWindow::dialogBorder);
    const auto dialog = std::make_unique<SetupDialog>(*this);
    dialog->showModally(); // closed with OK or otherwise: the result tells nothing more
    return true;
}

bool PlayerWindow::showAboutDialog()
{
    const auto dialog = std::make_unique<AboutDialog>(this);
    dialog->showModally(); // the box changes nothing, however it ended
    return true;
}

#include "PlayerWindow.h"

#include "AboutDialog.h"
#include "DefaultFrameStyleScope.h"
#include "SetupDialog.h"
#include "TitlesDialog.h"

#include <memory>

bool PlayerWindow::showTitlesDialog()
{
    // 1. One dialog at a time; an open one is left where it is. A dialog that
    //    is closing no longer counts.
    if (titlesDialog != nullptr && titlesDialog->isValid())
        return true;

    // 2 to 5. The default style comes back on every way out, also when the
    //    dialog cannot be built (no disc, say): the exception goes on to the
    //    caller, and titlesDialog keeps its value.
    const DefaultFrameStyleScope style(IFrameWindow::defaultStyle() & ~IFrameWindow::minimizeButton);
    auto* dialog = new TitlesDialog(*this);
    titlesDialog = dialog;
    dialog->setDeleteOnDestroy();
    dialog->show();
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

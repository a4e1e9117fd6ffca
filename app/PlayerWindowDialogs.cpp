#include "PlayerWindow.h"

#include "DefaultFrameStyleScope.h"
#include "TitlesDialog.h"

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
    return true;
}

bool PlayerWindow::showAboutDialog()
{
    return true;
}

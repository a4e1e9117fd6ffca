#include "PlayerWindow.h"

bool PlayerWindow::showTitlesDialog()
{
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

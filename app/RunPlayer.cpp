#include "RunPlayer.h"

#include "IApplication.h"
#include "IException.h"
#include "IMessageBox.h"
#include "IWindow.h"
#include "PlayerIds.h"
#include "PlayerResources.h"
#include "PlayerWindow.h"

int runPlayer()
{
    installPlayerResources(IApplication::current().userResourceLibrary());
    try {
        PlayerWindow window(mainWindowId);
        IApplication::current().run();
    } catch (const IException& error) {
        // The window is gone by now, or was never completed.
        IMessageBox box(IWindow::desktopWindow());
        box.setTitle("Exeption Caught Ext");
        box.show(error.text(), IMessageBox::okButton | IMessageBox::noIcon);
    }
    return 0;
}

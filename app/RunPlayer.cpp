#include "RunPlayer.h"

#include "IApplication.h"
#include "IException.h"
#include "IMessageBox.h"
#include "IWindow.h"
#include "PlayerIds.h"
#include "PlayerResources.h"
#include "PlayerWindow.h"

#include <new>

namespace {

void showError(const IException& error)
{
    IMessageBox box(IWindow::desktopWindow());
    box.setTitle("Exeption Caught Ext");
    box.show(error.text(), IMessageBox::okButton | IMessageBox::noIcon);
}

} // namespace

int runPlayer()
{
    installPlayerResources(IApplication::current().userResourceLibrary());
    // The window is gone, or was never completed, by the time a handler runs.
    try {
        PlayerWindow window(mainWindowId);
        IApplication::current().run();
    } catch (const IException& error) {
        showError(error);
    } catch (const std::bad_alloc&) {
        // Running out of memory is the class library's out-of-memory error.
        showError(IOutOfMemory("Not enough memory for the player"));
    }
    return 0;
}

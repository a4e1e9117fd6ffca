#include "AboutDialog.h"

#include "IApplication.h"
#include "ICommandEvent.h"
#include "PlayerIds.h"

AboutDialog::AboutDialog(IWindow* owner)
{
    // Without the template a plain empty frame stands in.
    tryToLoadDialog(IResourceId(aboutDialogTemplate, IApplication::current().userResourceLibrary()), nullptr,
                    owner, FrameSource::tryDialogResource);
    handleEventsFor(this);
}

AboutDialog::~AboutDialog()
{
    // The frame's window goes with the frame part, after this handler part has left it.
    stopHandlingEventsFor(this);
}

bool AboutDialog::command(ICommandEvent& event)
{
    if (event.commandId() != aboutOkButtonId)
        return false;
    dismiss(kOkResult);
    return true;
}

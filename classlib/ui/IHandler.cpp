/*
 * Keeps the handler's list of windows in step with each window's handler list; the destructor
 * detaches from every window still listed.
 */
#include "IHandler.h"

#include "IWindow.h"

#include <algorithm>

IHandler::~IHandler()
{
    for (IWindow* window : windows)
        window->removeHandler(this);
}

IHandler& IHandler::handleEventsFor(IWindow* window)
{
    // Null and already-served windows are ignored, so no window gets this handler twice from here.
    if (window == nullptr || isHandling(window))
        return *this;
    window->addHandler(this);
    windows.push_back(window);
    return *this;
}

IHandler& IHandler::stopHandlingEventsFor(IWindow* window)
{
    if (!isHandling(window))
        return *this;
    window->removeHandler(this);
    std::erase(windows, window);
    return *this;
}

bool IHandler::isHandling(const IWindow* window) const
{
    return std::find(windows.begin(), windows.end(), window) != windows.end();
}

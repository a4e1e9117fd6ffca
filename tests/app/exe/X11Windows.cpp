/*
 * Finds and drives the player's top-level windows through a plain Xlib connection. A lookup lists
 * the root window's children, matches them by exact name and viewable map state, and then applies
 * a filter from the caller; the waits repeat that lookup every 20 ms. Close requests and key
 * presses are sent as synthetic events to the window itself and flushed at once, so they arrive
 * without a window manager or an input device.
 */
#include "X11Windows.h"

#include <QDeadlineTimer>
#include <QThread>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

constexpr int kPollMs = 20;

// A window may go between listing it and asking for its name; Xlib's own
// handler would end the test process for that.
int ignoreError(Display*, XErrorEvent*)
{
    // Returning 0 drops the error. The lookups here wait for replies, so a window that has gone
    // shows up as a failed return of that call.
    return 0;
}

} // namespace

X11Windows::X11Windows(const std::string& display) : connection(XOpenDisplay(display.c_str()))
{
    // Xlib's error handler is process-wide rather than per connection, so it also covers any other
    // display connection in the test process.
    XSetErrorHandler(ignoreError);
}

X11Windows::~X11Windows()
{
    // A display that could not be opened leaves connection null, and then there is nothing to
    // close.
    if (connection != nullptr)
        XCloseDisplay(connection);
}

unsigned long X11Windows::shownWindowTitled(const std::string& title,
                                            const std::function<bool(unsigned long)>& accepted)
{
    // Without a window manager the top-level windows are the root's children.
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    // When XQueryTree fails, no window is found.
    if (XQueryTree(connection, DefaultRootWindow(connection), &root, &parent, &children, &count) == 0)
        return 0;
    unsigned long found = 0;
    // XQueryTree lists children bottom-most first, and the first match ends the loop.
    for (unsigned i = 0; i < count && found == 0; ++i) {
        char* name = nullptr;
        XWindowAttributes attributes;
        if (XFetchName(connection, children[i], &name) != 0 && name != nullptr) {
            // The title must match exactly, and IsViewable needs the window and all its ancestors
            // mapped. `accepted` is asked last, so it only sees windows that are shown and match.
            if (title == name && XGetWindowAttributes(connection, children[i], &attributes) != 0 &&
                attributes.map_state == IsViewable && accepted(children[i]))
                found = children[i];
            // The name Xlib allocated is freed whether or not it matched.
            XFree(name);
        }
    }
    if (children != nullptr)
        XFree(children);
    return found;
}

unsigned long X11Windows::waitForWindow(const std::string& title, int timeoutMs,
                                        const std::function<bool()>& keepWaiting, unsigned long other)
{
    return waitForWindowWhere(title, timeoutMs, keepWaiting,
                              [other](unsigned long window) { return window != other; });
}

unsigned long X11Windows::waitForWindowWhere(const std::string& title, int timeoutMs,
                                             const std::function<bool()>& keepWaiting,
                                             const std::function<bool(unsigned long)>& accepted)
{
    const QDeadlineTimer deadline(timeoutMs);
    // Also stops as soon as keepWaiting() turns false, so a wait need not run out its whole
    // timeout.
    while (isOpen() && !deadline.hasExpired() && keepWaiting()) {
        // 0 is never returned for a real window here, so it means none.
        if (const unsigned long window = shownWindowTitled(title, accepted))
            return window;
        QThread::msleep(kPollMs);
    }
    return 0;
}

X11Windows::Size X11Windows::size(unsigned long window)
{
    XWindowAttributes attributes;
    // Fails for a window that is gone, which gives 0 x 0.
    if (XGetWindowAttributes(connection, window, &attributes) == 0)
        return {};
    return {attributes.width, attributes.height};
}

bool X11Windows::isTransient(unsigned long window)
{
    Window standsFor = 0;
    // A hint set to None (0) counts as not transient.
    return XGetTransientForHint(connection, window, &standsFor) != 0 && standsFor != 0;
}

void X11Windows::requestClose(unsigned long window)
{
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    // Interned with only_if_exists False, so the atoms are created if they do not exist yet.
    event.xclient.message_type = XInternAtom(connection, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(connection, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    // An event mask of 0 sends the event to the client that created the window, which is the
    // player itself.
    XSendEvent(connection, window, False, NoEventMask, &event);
    XFlush(connection);
}

void X11Windows::pressKey(unsigned long window, const char* keyName, Modifier modifier)
{
    XKeyEvent key{};
    key.display = connection;
    key.window = window;
    key.root = DefaultRootWindow(connection);
    key.time = CurrentTime;
    key.same_screen = True;
    // Control is the only modifier that can be held.
    key.state = modifier == Modifier::control ? ControlMask : 0;
    // An unknown key name gives NoSymbol and then keycode 0.
    key.keycode = XKeysymToKeycode(connection, XStringToKeysym(keyName));
    key.type = KeyPress;
    XSendEvent(connection, window, True, KeyPressMask, reinterpret_cast<XEvent*>(&key));
    key.type = KeyRelease;
    XSendEvent(connection, window, True, KeyReleaseMask, reinterpret_cast<XEvent*>(&key));
    // Flushed so both events leave before the test goes on.
    XFlush(connection);
}

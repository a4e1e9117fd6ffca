#pragma once

#include <functional>
#include <string>

// The top-level windows of an X display, reached as a window manager or the
// user's keyboard reaches them: by title, with the close request a window
// manager sends for Alt+F4 and with key presses.
class X11Windows {
public:
    // `display` as in $DISPLAY (":5"); isOpen() tells whether it could be opened.
    explicit X11Windows(const std::string& display);
    ~X11Windows();
    X11Windows(const X11Windows&) = delete;
    X11Windows& operator=(const X11Windows&) = delete;

    bool isOpen() const { return connection != nullptr; }

    // A shown top-level window with this title (other than `other`), waited
    // for up to timeoutMs while keepWaiting() holds; 0 when there is none by then.
    unsigned long waitForWindow(const std::string& title, int timeoutMs,
                                const std::function<bool()>& keepWaiting, unsigned long other = 0);
    // The same for a window that `accepted` takes.
    unsigned long waitForWindowWhere(const std::string& title, int timeoutMs,
                                     const std::function<bool()>& keepWaiting,
                                     const std::function<bool(unsigned long)>& accepted);
    // The window's size in pixels; 0 x 0 when it is gone.
    struct Size {
        int width = 0;
        int height = 0;
    };
    Size size(unsigned long window);
    // A window that stands for another one (a message box over its frame).
    bool isTransient(unsigned long window);
    // What a window manager sends on Alt+F4 (WM_DELETE_WINDOW).
    void requestClose(unsigned long window);
    enum class Modifier { none, control };
    // A press and release of the key named as in X ("Return") in the window,
    // with Ctrl held for Modifier::control.
    void pressKey(unsigned long window, const char* keyName, Modifier modifier = Modifier::none);

private:
    unsigned long shownWindowTitled(const std::string& title,
                                    const std::function<bool(unsigned long)>& accepted);

    struct _XDisplay* connection = nullptr;
};

#pragma once

#include "IRectangle.h"
#include "IWindow.h"

// A window that the user works with: a button, a check box, an entry field,
// a spin button or a slider. Controls start without a tab stop (a click still
// gives them the focus) and without starting a group.
class IControl : public IWindow {
public:
    // The Tab key stops at the control.
    IControl& enableTabStop(bool on = true);
    IControl& disableTabStop() { return enableTabStop(false); }
    bool isTabStop() const;

    // The control starts a group of sibling windows: the group runs up to
    // the next sibling that starts one.
    IControl& enableGroup(bool on = true);
    IControl& disableGroup() { return enableGroup(false); }
    bool isGroup() const;

protected:
    IControl() = default;
    // IWindow::initialize, then the control's starting focus behaviour and,
    // unless it is empty, its initial rectangle (from the parent's lower-left
    // corner; canvases place their children themselves).
    void initializeControl(QWidget* widget, unsigned long id, IWindow* parent, IWindow* owner,
                           const IRectangle& initial);
};

#pragma once

#include "ButtonFaceWidget.h"
#include "ButtonLatching.h"

// A face-painted button with a latch. A click first applies the latching
// rules and only then reports `activated`, so whoever handles the button's
// command sees the latch state the click left.
class CustomButtonWidget : public ButtonFaceWidget {
    Q_OBJECT
public:
    explicit CustomButtonWidget(QWidget* parent);

    void setLatchStyle(LatchStyle style) { latchStyle = style; }
    LatchStyle latching() const { return latchStyle; }
    bool isLatched() const { return latched; }

    // Requests of the program: latching works only on a button that is
    // latchable or latches on click; unlatching always works and never
    // touches another button.
    void latch();
    void unlatch();

signals:
    void activated();

protected:
    bool isHeldDown() const override { return latched; }
    // Called after every change of the latch state.
    virtual void latchChanged() {}

private:
    void handleClick();
    void setLatched(bool on);
    void releaseGroup();

    LatchStyle latchStyle;
    bool latched = false;
};

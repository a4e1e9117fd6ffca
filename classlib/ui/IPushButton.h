#pragma once

#include "IButton.h"

class QAbstractButton;

// A push button: a click raises its command at its owner.
class IPushButton : public IButton {
public:
    IPushButton(unsigned long id, IWindow* parent, IWindow* owner, const IRectangle& initial = IRectangle());

    // The default push button of its frame: Enter pressed anywhere in the
    // frame, unless the window with the focus uses it, presses this button.
    IPushButton& enableDefault(bool on = true);
    IPushButton& disableDefault() { return enableDefault(false); }
    bool isDefault() const;

protected:
    IPushButton() = default;
    // Initializes the control and lets clicks raise the command.
    void initializeButton(QAbstractButton* button, unsigned long id, IWindow* parent, IWindow* owner,
                          const IRectangle& initial);
};

#pragma once

#include "IControl.h"

// The base of the button controls. A "~" in a button's text marks the letter
// after it as the button's mnemonic.
class IButton : public IControl {
public:
    IButton& setText(const IString& text) override;

protected:
    IButton() = default;
    // Raises the button's command (its window id) at its owner; from there it
    // travels on to the frame. The button's own handlers do not see it. For
    // Qt slots: a handler's exception goes to the application's reporter.
    void raiseCommand() noexcept;
};

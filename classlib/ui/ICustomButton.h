#pragma once

#include "IButton.h"

// A button with a latch: a latched button is drawn held down. How clicks and
// latch requests change the latch depends on the style of the concrete
// button (IAnimatedButton).
class ICustomButton : public IButton {
public:
    // Has an effect only on a button that latches by its style; latching a
    // latched button changes nothing.
    ICustomButton& latch();
    // Unlatching never changes another button.
    ICustomButton& unlatch();
    bool isLatched() const;

protected:
    ICustomButton() = default;
};

#pragma once

#include "IButton.h"

// A button that is either selected or not (a check box). A click of the user
// changes the state and then reports a selection (IEventType::select, the
// control's id in parameter 1) to the handlers of the button itself. Changes
// by the program report nothing.
class ISettingButton : public IButton {
public:
    ISettingButton& select(bool selected = true);
    ISettingButton& deselect() { return select(false); }
    bool isSelected() const;

protected:
    ISettingButton() = default;
    // For Qt slots: reports the user's change; never throws.
    void raiseSelection() noexcept;
};

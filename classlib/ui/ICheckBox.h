#pragma once

#include "ISettingButton.h"

// A check box with its text beside it.
class ICheckBox : public ISettingButton {
public:
    ICheckBox(unsigned long id, IWindow* parent, IWindow* owner, const IRectangle& initial = IRectangle());
};

#pragma once

#include "IColor.h"

// A colour of the desktop's current colour scheme.
class IGUIColor : public IColor {
public:
    enum class SysColor { dialogBackground, windowBackground, windowText, buttonBackground };

    explicit IGUIColor(SysColor color);
};

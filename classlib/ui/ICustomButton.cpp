#include "ICustomButton.h"

#include "CustomButtonWidget.h"

ICustomButton& ICustomButton::latch()
{
    if (auto* button = static_cast<CustomButtonWidget*>(widget())) {
        button->latch();
        // Drawn at once: the program may go on with a long call before the
        // event loop would paint.
        button->repaint();
    }
    return *this;
}

ICustomButton& ICustomButton::unlatch()
{
    if (auto* button = static_cast<CustomButtonWidget*>(widget()))
        button->unlatch();
    return *this;
}

bool ICustomButton::isLatched() const
{
    const auto* button = static_cast<const CustomButtonWidget*>(widget());
    return button != nullptr && button->isLatched();
}

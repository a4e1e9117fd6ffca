/*
 * Keeps the check state in the QAbstractButton widget, reading false when there is none;
 * raiseSelection builds the select event and passes it to dispatchSafely.
 */
#include "ISettingButton.h"

#include <QAbstractButton>

ISettingButton& ISettingButton::select(bool selected)
{
    // setChecked emits no click, so no selection is reported.
    if (auto* button = static_cast<QAbstractButton*>(widget()))
        button->setChecked(selected);
    return *this;
}

bool ISettingButton::isSelected() const
{
    const auto* button = static_cast<const QAbstractButton*>(widget());
    return button != nullptr && button->isChecked();
}

void ISettingButton::raiseSelection() noexcept
{
    IEvent event(IEventType::select, id(), 0UL, this);
    dispatchSafely(event);
}

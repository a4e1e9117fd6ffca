#include "IControl.h"

#include "ControlFlags.h"

#include <QWidget>

void IControl::initializeControl(QWidget* control, unsigned long id, IWindow* parent, IWindow* owner)
{
    initialize(control, id, parent, owner);
    control->setFocusPolicy(Qt::ClickFocus);
}

IControl& IControl::enableTabStop(bool on)
{
    if (QWidget* control = widget())
        control->setFocusPolicy(on ? Qt::StrongFocus : Qt::ClickFocus);
    return *this;
}

bool IControl::isTabStop() const
{
    const QWidget* control = widget();
    return control != nullptr && (control->focusPolicy() & Qt::TabFocus) != 0;
}

IControl& IControl::enableGroup(bool on)
{
    if (QWidget* control = widget())
        ControlFlags::setStartsGroup(*control, on);
    return *this;
}

bool IControl::isGroup() const
{
    const QWidget* control = widget();
    return control != nullptr && ControlFlags::startsGroup(*control);
}

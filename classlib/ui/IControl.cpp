/*
 * Sets up a control's Qt widget and maps its tab-stop and group state onto that widget; every
 * query answers false once there is no widget.
 */
#include "IControl.h"

#include "ControlFlags.h"

#include <QWidget>

void IControl::initializeControl(QWidget* control, unsigned long id, IWindow* parent, IWindow* owner,
                                 const IRectangle& initial)
{
    initialize(control, id, parent, owner);
    control->setFocusPolicy(Qt::ClickFocus);
    if (!initial.isEmpty()) {
        const QWidget* parentWidget = control->parentWidget();
        // Flips the upward y of the initial rectangle to the downward y that placeWidget takes: a
        // parent 200 high and a top of 150 give 50; without a parent widget the top itself is
        // used, so y becomes 0.
        const int parentHeight = parentWidget != nullptr ? parentWidget->height() : initial.top();
        placeWidget(initial.left(), parentHeight - initial.top(), initial.width(), initial.height());
    }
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

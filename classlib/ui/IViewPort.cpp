#include "IViewPort.h"

#include <QScrollArea>

IViewPort::IViewPort(unsigned long id, IWindow* parent, IWindow* owner, const IRectangle&)
{
    auto* area = new QScrollArea(parentWidgetFor(parent));
    area->setFrameShape(QFrame::NoFrame);
    area->setWidgetResizable(true);
    // No tab stop of its own: Tab goes round the controls inside, and the
    // scroll area still brings the focused one into view and takes the
    // scrolling keys they leave.
    area->setFocusPolicy(Qt::NoFocus);
    initialize(area, id, parent, owner);
}

IWindow* IViewPort::viewWindow() const
{
    const auto view = viewLink.lock();
    return view ? *view : nullptr;
}

QWidget* IViewPort::childParentWidget() const
{
    auto* area = static_cast<QScrollArea*>(widget());
    return area != nullptr ? area->viewport() : nullptr;
}

ISize IViewPort::calcMinimumSize() const
{
    IWindow* view = viewWindow();
    return view != nullptr ? view->minimumSize() : ISize();
}

void IViewPort::childAdded(IWindow* child)
{
    auto* area = static_cast<QScrollArea*>(widget());
    if (area == nullptr || child->widget() == nullptr)
        return;
    // The scroll area takes over the child's widget; an earlier view window
    // (there is only ever one) is let go first so that Qt does not delete it.
    if (area->widget() != nullptr)
        area->takeWidget();
    viewLink = child->lifeLink();
    area->setWidget(child->widget());
    updateChildMinimum();
    minimumSizeChanged();
}

void IViewPort::childMinimumSizeChanged(IWindow*)
{
    updateChildMinimum();
    minimumSizeChanged();
}

void IViewPort::childDestroyed(IWindow* child)
{
    // The scroll area may be in the middle of its own destruction: no Qt calls.
    if (viewWindow() == child)
        viewLink.reset();
}

void IViewPort::updateChildMinimum()
{
    // The scroll area keeps the view window at least this large and scrolls.
    IWindow* view = viewWindow();
    if (view == nullptr || view->widget() == nullptr)
        return;
    const ISize least = view->minimumSize();
    view->widget()->setMinimumSize(least.width(), least.height());
}

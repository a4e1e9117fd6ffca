/*
 * Implements the canvas. It places the widget from a rectangle counted from the parent's lower
 * left. It re-runs the subclass's layout() on resize and on each child change. It reports its
 * minimum size upward only when that size differs from the last one seen.
 */
#include "ICanvas.h"

#include <QWidget>

ICanvas::ICanvas(unsigned long id, IWindow* parent, IWindow* owner, const IRectangle& initial)
{
    initialize(new QWidget(parentWidgetFor(parent)), id, parent, owner);
    applyInitial(initial);
}

ICanvas::ICanvas(QWidget* widget, unsigned long id, IWindow* parent, IWindow* owner,
                 const IRectangle& initial)
{
    initialize(widget, id, parent, owner);
    applyInitial(initial);
}

void ICanvas::applyInitial(const IRectangle& initial)
{
    // Rectangles of child windows count from the parent's lower-left corner.
    if (initial.isEmpty() || widget() == nullptr)
        return;
    const QWidget* parentWidget = widget()->parentWidget();
    // Parent height 300, top 250, height 50: y = 50. Without a parent, top stands in for the
    // height, giving y 0.
    const int parentHeight = parentWidget != nullptr ? parentWidget->height() : initial.top();
    widget()->setGeometry(initial.left(), parentHeight - initial.top(), initial.width(), initial.height());
}

ICanvas& ICanvas::setColor(ColorArea, const IColor& color)
{
    // The area is ignored, since background is the only one.
    setBackgroundColor(color);
    return *this;
}

IColor ICanvas::color(ColorArea) const
{
    return backgroundColor();
}

void ICanvas::relayout()
{
    if (widget() == nullptr)
        return;
    layout();
    const ISize least = minimumSize();
    // lastMinimum starts at -1 by -1, so the first relayout always reports.
    if (least != lastMinimum) {
        lastMinimum = least;
        minimumSizeChanged();
    }
}

std::vector<IWindow*> ICanvas::childWindows() const
{
    std::vector<IWindow*> children;
    const QWidget* inner = childParentWidget();
    if (inner == nullptr)
        return children;
    for (const QObject* object : inner->children()) {
        // Widgets that are windows of their own are skipped, as are widgets with no IWindow behind
        // them.
        if (!object->isWidgetType() || static_cast<const QWidget*>(object)->isWindow())
            continue;
        if (IWindow* child = IWindow::windowFor(static_cast<const QWidget*>(object)))
            children.push_back(child);
    }
    return children;
}

void ICanvas::placeChild(IWindow* child, int x, int y, int width, int height)
{
    if (child != nullptr)
        child->placeWidget(x, y, width, height);
}

void ICanvas::childAdded(IWindow*)
{
    relayout();
}

void ICanvas::childMinimumSizeChanged(IWindow*)
{
    relayout();
}

void ICanvas::childDestroyed(IWindow*)
{
    // This canvas's own widget may be on its way out too; then it is already null.
    relayout();
}

void ICanvas::widgetResized()
{
    // Only layout(), without reporting a minimum size, since a resize comes from the parent.
    if (widget() != nullptr)
        layout();
}

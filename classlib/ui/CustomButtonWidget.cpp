/*
 * Adds latching to the painted button face. Clicks and program requests both go through
 * setLatched, which ignores no-change calls and, when a latch-on-click button latches, unlatches
 * the other such buttons in its sibling group, then repaints and calls latchChanged for
 * subclasses. The group comes from the parent's child widgets in child order and their
 * starts-group flags.
 */
#include "CustomButtonWidget.h"

#include "ControlFlags.h"

#include <vector>

CustomButtonWidget::CustomButtonWidget(QWidget* parent) : ButtonFaceWidget(parent)
{
    connect(this, &QAbstractButton::clicked, this, &CustomButtonWidget::handleClick);
}

void CustomButtonWidget::latch()
{
    // A program latch follows the style rule, while unlatch always applies.
    if (ButtonLatching::acceptsLatchRequest(latchStyle))
        setLatched(true);
}

void CustomButtonWidget::unlatch()
{
    setLatched(false);
}

void CustomButtonWidget::handleClick()
{
    setLatched(ButtonLatching::stateAfterClick(latchStyle, latched));
    // activated is emitted on every click, even when the latch state stays the same.
    emit activated();
}

void CustomButtonWidget::setLatched(bool on)
{
    if (on == latched)
        return;
    latched = on;
    // Only latch-on-click buttons release their group.
    if (latched && latchStyle.latchesOnClick)
        releaseGroup();
    update();
    latchChanged();
}

void CustomButtonWidget::releaseGroup()
{
    QWidget* parent = parentWidget();
    if (parent == nullptr)
        return;
    std::vector<QWidget*> siblings;
    for (QObject* child : parent->children()) {
        // Child windows are not counted as siblings.
        if (auto* widget = qobject_cast<QWidget*>(child); widget != nullptr && !widget->isWindow())
            siblings.push_back(widget);
    }
    std::vector<bool> startsGroup;
    // If this button is not found, self stays past the end and groupOf returns an empty range.
    std::size_t self = siblings.size();
    for (std::size_t i = 0; i < siblings.size(); ++i) {
        startsGroup.push_back(ControlFlags::startsGroup(*siblings[i]));
        if (siblings[i] == this)
            self = i;
    }
    const auto group = ButtonLatching::groupOf(startsGroup, self);
    for (std::size_t i = group.first; i < group.last; ++i) {
        auto* other = qobject_cast<CustomButtonWidget*>(siblings[i]);
        // Only latch-on-click siblings are released; latchable ones keep their state. unlatch
        // cannot come back here, since releaseGroup runs only on latching.
        if (other != nullptr && other != this && other->latchStyle.latchesOnClick)
            other->unlatch();
    }
}

#include "AccessibleControls.h"

#include "CircularSliderWidget.h"
#include "SliderWidget.h"

#include <QAccessible>
#include <QAccessibleValueInterface>
#include <QAccessibleWidget>

namespace {

// Moving a control is the user's own doing, by the mouse or the keys; a
// value set from outside would bypass the reports the program relies on, so
// assistive technology reads the values and does not set them.
class AccessibleRange : public QAccessibleWidget, public QAccessibleValueInterface {
public:
    AccessibleRange(QWidget* widget, QAccessible::Role role) : QAccessibleWidget(widget, role) {}

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::ValueInterface)
            return static_cast<QAccessibleValueInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    void setCurrentValue(const QVariant&) override {}
};

// The ticks count from 1 here, as a listener counts the entries they stand for.
class AccessibleSlider : public AccessibleRange {
public:
    explicit AccessibleSlider(SliderWidget* slider) : AccessibleRange(slider, QAccessible::Slider) {}

    QString text(QAccessible::Text kind) const override
    {
        if (kind != QAccessible::Name)
            return AccessibleRange::text(kind);
        QString name = widget()->accessibleName();
        if (name.isEmpty() && widget()->parentWidget() != nullptr)
            name = widget()->parentWidget()->accessibleName();
        return name;
    }

    QVariant currentValue() const override
    {
        return slider()->tickCount() == 0 ? 0 : static_cast<int>(slider()->armTick()) + 1;
    }
    QVariant minimumValue() const override { return slider()->tickCount() == 0 ? 0 : 1; }
    QVariant maximumValue() const override { return static_cast<int>(slider()->tickCount()); }
    QVariant minimumStepSize() const override { return 1; }

private:
    SliderWidget* slider() const { return static_cast<SliderWidget*>(widget()); }
};

class AccessibleKnob : public AccessibleRange {
public:
    explicit AccessibleKnob(CircularSliderWidget* knob) : AccessibleRange(knob, QAccessible::Dial) {}

    QString text(QAccessible::Text kind) const override
    {
        if (kind != QAccessible::Name)
            return AccessibleRange::text(kind);
        const QString name = widget()->accessibleName();
        return name.isEmpty() ? knob()->label() : name;
    }

    QVariant currentValue() const override { return static_cast<int>(knob()->value()); }
    QVariant minimumValue() const override { return static_cast<int>(knob()->lowest()); }
    QVariant maximumValue() const override { return static_cast<int>(knob()->highest()); }
    QVariant minimumStepSize() const override { return static_cast<int>(knob()->rotationIncrement()); }

private:
    CircularSliderWidget* knob() const { return static_cast<CircularSliderWidget*>(widget()); }
};

// Qt asks once per class of the object's ancestry, the object's own class first.
QAccessibleInterface* accessibleControl(const QString& className, QObject* object)
{
    if (className == QLatin1String(SliderWidget::staticMetaObject.className()))
        return new AccessibleSlider(static_cast<SliderWidget*>(object));
    if (className == QLatin1String(CircularSliderWidget::staticMetaObject.className()))
        return new AccessibleKnob(static_cast<CircularSliderWidget*>(object));
    return nullptr;
}

} // namespace

void installAccessibleControls()
{
    QAccessible::installFactory(accessibleControl);
}

void reportAccessibleValue(QWidget* control, long value)
{
    if (!QAccessible::isActive())
        return;
    QAccessibleValueChangeEvent event(control, QVariant(static_cast<int>(value)));
    QAccessible::updateAccessibility(&event);
}

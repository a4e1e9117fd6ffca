/*
 * Wraps a CircularSliderWidget. The widget's armTracking and armChanged signals become
 * sliderArmTracking and sliderArmChanged events, carrying the new value as their parameter. They
 * go out through dispatchSafely. Every setter and getter forwards to the widget. The getters give
 * 0, or the range 0 to 0, once the widget has gone.
 */
#include "ICircularSlider.h"

#include "CircularSliderWidget.h"
#include "IException.h"

#include <string>

ICircularSlider::ICircularSlider(unsigned long id, IWindow* parent, IWindow* owner, const IRectangle& initial)
{
    auto* knob = new CircularSliderWidget(parentWidgetFor(parent));
    initializeControl(knob, id, parent, owner, initial);
    // The knob is the connection's context, so the lambda stops being called when the widget is
    // destroyed.
    QObject::connect(knob, &CircularSliderWidget::armTracking, knob, [this](long newValue) {
        IEvent event(IEventType::sliderArmTracking, this->id(), newValue, this);
        dispatchSafely(event);
    });
    QObject::connect(knob, &CircularSliderWidget::armChanged, knob, [this](long newValue) {
        IEvent event(IEventType::sliderArmChanged, this->id(), newValue, this);
        dispatchSafely(event);
    });
}

ICircularSlider& ICircularSlider::setRotationIncrement(unsigned long increment)
{
    if (auto* knob = static_cast<CircularSliderWidget*>(widget()))
        knob->setRotationIncrement(increment);
    return *this;
}

unsigned long ICircularSlider::rotationIncrement() const
{
    const auto* knob = static_cast<const CircularSliderWidget*>(widget());
    return knob != nullptr ? knob->rotationIncrement() : 0;
}

ICircularSlider& ICircularSlider::setTickSpacing(unsigned long spacing)
{
    if (auto* knob = static_cast<CircularSliderWidget*>(widget()))
        knob->setTickSpacing(spacing);
    return *this;
}

unsigned long ICircularSlider::tickSpacing() const
{
    const auto* knob = static_cast<const CircularSliderWidget*>(widget());
    return knob != nullptr ? knob->tickSpacing() : 0;
}

ICircularSlider& ICircularSlider::setArmRange(const IRange& range)
{
    // Only an inverted range is refused; equal bounds, such as 5 to 5, pass, while 10 to 5 throws.
    if (range.upperBound() < range.lowerBound())
        throw IInvalidParameter("Circular slider " + std::to_string(id()) + " cannot take the range " +
                                std::to_string(range.lowerBound()) + " to " +
                                std::to_string(range.upperBound()));
    if (auto* knob = static_cast<CircularSliderWidget*>(widget())) {
        knob->setRange(range.lowerBound(), range.upperBound());
        // Reported after the range changes, as after a text change, so the parent can lay out
        // again.
        minimumSizeChanged();
    }
    return *this;
}

IRange ICircularSlider::armRange() const
{
    const auto* knob = static_cast<const CircularSliderWidget*>(widget());
    // With no widget, the range 0 to 0 comes back whatever range was set.
    return knob != nullptr ? IRange(knob->lowest(), knob->highest()) : IRange(0, 0);
}

ICircularSlider& ICircularSlider::setValue(long newValue)
{
    if (auto* knob = static_cast<CircularSliderWidget*>(widget()))
        knob->setValue(newValue);
    return *this;
}

long ICircularSlider::value() const
{
    const auto* knob = static_cast<const CircularSliderWidget*>(widget());
    return knob != nullptr ? knob->value() : 0;
}

ICircularSlider& ICircularSlider::setText(const IString& text)
{
    // The base keeps the text, and the widget shows it as its label.
    IWindow::setText(text);
    if (auto* knob = static_cast<CircularSliderWidget*>(widget())) {
        knob->setLabel(QString::fromStdString(text));
        minimumSizeChanged();
    }
    return *this;
}

/*
 * Drives a tick slider widget as a control. initializeIndicator attaches the widget and turns its
 * signals into events; the tick accessors check indexes against the primary scale; raiseArmMoved
 * sends the two move reports. Each method fetches the widget through slider() and, when there is
 * none, changes nothing or returns 0 or an empty value.
 */
#include "IProgressIndicator.h"

#include "IApplication.h"
#include "IException.h"
#include "SliderWidget.h"

#include <algorithm>
#include <limits>
#include <string>

namespace {
// Pixel counts arrive as unsigned long but the widget takes int, so anything above the int maximum
// is cut to it.
constexpr unsigned long kMostPixels = static_cast<unsigned long>(std::numeric_limits<int>::max());
} // namespace

void IProgressIndicator::initializeIndicator(SliderWidget* slider, unsigned long id, IWindow* parent,
                                             IWindow* owner, const IRectangle& initial)
{
    initializeControl(slider, id, parent, owner, initial);
    QObject::connect(slider, &SliderWidget::armTracking, slider, [this](std::size_t tick) {
        IEvent event(IEventType::sliderArmTracking, this->id(), static_cast<unsigned long>(tick), this);
        dispatchSafely(event);
    });
    // raiseArmMoved lets handler exceptions through, which moveArmToTick relies on. Here they are
    // caught and reported, so none leaves the slot into Qt's signal delivery.
    QObject::connect(slider, &SliderWidget::armCameToRest, slider, [this](std::size_t tick) {
        try {
            raiseArmMoved(static_cast<unsigned long>(tick));
        } catch (const std::exception& error) {
            IApplication::reportException(error);
        } catch (...) {
            IApplication::reportException(IException("An exception of unknown type left a slider handler"));
        }
    });
}

SliderWidget* IProgressIndicator::slider() const
{
    return static_cast<SliderWidget*>(widget());
}

void IProgressIndicator::checkTick(unsigned long tick, const char* operation) const
{
    const unsigned long count = numberOfTicks(Scale::scale2);
    // Only the primary scale holds ticks, so the count is always that of scale2; with 0 ticks
    // every index throws.
    if (tick >= count)
        throw IInvalidParameter(std::string(operation) + ": slider " + std::to_string(id()) +
                                " has no tick " + std::to_string(tick) + " (it has " + std::to_string(count) +
                                ")");
}

IProgressIndicator& IProgressIndicator::setTicks(Scale scale, unsigned long count, unsigned long spacing)
{
    if (scale != Scale::scale2)
        throw IInvalidParameter("Slider " + std::to_string(id()) +
                                " carries ticks on its primary scale only");
    if (SliderWidget* s = slider()) {
        // The minimum size is announced again, because the tick count and spacing feed into it.
        s->setTicks(count, static_cast<int>(std::min(spacing, kMostPixels)));
        minimumSizeChanged();
    }
    return *this;
}

unsigned long IProgressIndicator::numberOfTicks(Scale scale) const
{
    const SliderWidget* s = slider();
    return s != nullptr && scale == Scale::scale2 ? static_cast<unsigned long>(s->tickCount()) : 0;
}

IProgressIndicator& IProgressIndicator::setTickText(unsigned long tick, const IString& text)
{
    if (SliderWidget* s = slider()) {
        // The index is checked only when the widget exists; without one, a bad tick is ignored
        // rather than refused.
        checkTick(tick, "setTickText");
        s->setTickText(tick, QString::fromStdString(text));
    }
    return *this;
}

IString IProgressIndicator::tickText(unsigned long tick) const
{
    const SliderWidget* s = slider();
    if (s == nullptr)
        return {};
    checkTick(tick, "tickText");
    return s->tickText(tick).toStdString();
}

IProgressIndicator& IProgressIndicator::setTickLength(unsigned long pixels)
{
    if (SliderWidget* s = slider()) {
        s->setTickLength(static_cast<int>(std::min(pixels, kMostPixels)));
        minimumSizeChanged();
    }
    return *this;
}

unsigned long IProgressIndicator::tickLength() const
{
    const SliderWidget* s = slider();
    return s != nullptr ? static_cast<unsigned long>(s->tickLength()) : 0;
}

IProgressIndicator& IProgressIndicator::moveArmToTick(unsigned long tick)
{
    SliderWidget* s = slider();
    if (s == nullptr)
        return *this;
    checkTick(tick, "moveArmToTick");
    // The reports go out only when setArmTick returns true.
    if (s->setArmTick(tick))
        raiseArmMoved(tick);
    return *this;
}

unsigned long IProgressIndicator::armTickOffset() const
{
    const SliderWidget* s = slider();
    return s != nullptr ? static_cast<unsigned long>(s->armTick()) : 0;
}

void IProgressIndicator::raiseArmMoved(unsigned long tick)
{
    // Taken before the first dispatch, so it can be tested before any member is read afterwards;
    // isValid() is only called once the link is known to be alive.
    const std::weak_ptr<IWindow*> alive = lifeLink();
    IEvent changed(IEventType::sliderArmChanged, id(), tick, this);
    dispatch(changed);
    // A handler of the first report may have ended the slider.
    if (alive.expired() || !isValid())
        return;
    IEvent edit(IEventType::edit, id(), 0UL, this);
    dispatch(edit);
}

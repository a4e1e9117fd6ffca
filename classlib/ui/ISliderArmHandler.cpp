/*
 * Routes sliderArmTracking and sliderArmChanged events to armTracking and armChanged, each with an
 * IControlEvent; other types and both defaults return false.
 */
#include "ISliderArmHandler.h"

#include "IControlEvent.h"

bool ISliderArmHandler::dispatchHandlerEvent(IEvent& event)
{
    if (event.type() == IEventType::sliderArmTracking) {
        IControlEvent controlEvent(event);
        return armTracking(controlEvent);
    }
    if (event.type() == IEventType::sliderArmChanged) {
        IControlEvent controlEvent(event);
        return armChanged(controlEvent);
    }
    return false;
}

bool ISliderArmHandler::armTracking(IControlEvent&)
{
    return false;
}

bool ISliderArmHandler::armChanged(IControlEvent&)
{
    return false;
}

/*
 * Builds the slider only from styles holding every flag of classDefaultStyle, then makes a
 * SliderWidget the indicator and sets tick count and spacing on the second scale.
 */
#include "ISlider.h"

#include "IException.h"
#include "SliderWidget.h"

#include <string>

ISlider::ISlider(unsigned long id, IWindow* parent, IWindow* owner, const IRectangle& initial,
                 unsigned long tickCount, unsigned long tickSpacing, const Style& style)
{
    if (!style.contains(classDefaultStyle))
        throw IInvalidParameter("Slider " + std::to_string(id) +
                                ": only a horizontal slider with its home at the left, its shaft at the top, "
                                "its arm snapping to ticks and its ticks on the second scale can be made");
    initializeIndicator(new SliderWidget(parentWidgetFor(parent)), id, parent, owner, initial);
    setTicks(Scale::scale2, tickCount, tickSpacing);
}

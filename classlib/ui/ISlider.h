#pragma once

#include "IProgressIndicator.h"
#include "IStyleSet.h"

// A slider the user moves: horizontal with its home (tick 0) at the left, the
// shaft at the top of the window and the ticks and their texts below it. The
// arm snaps to the ticks: the user's drag shows the arm moving, and the move
// is reported only when the arm comes to rest at a tick (sliderArmTracking
// reports the nearest tick while it is dragged). The arrow keys, Home and End
// move the arm a tick at a time.
//
// Assistive technology sees a slider whose value is the arm's tick counted
// from 1, and whose name is the title of the set canvas it sits in.
class ISlider : public IProgressIndicator {
public:
    struct StyleTag;
    using Style = IStyleSet<StyleTag>;
    static constexpr Style horizontal{1u << 0};
    static constexpr Style homeLeft{1u << 1};
    static constexpr Style alignTop{1u << 2};       // the shaft at the top of the window
    static constexpr Style snapToTickMark{1u << 3}; // the arm comes to rest on ticks only
    static constexpr Style primaryScale2{1u << 4};  // the ticks on the second scale, below the shaft
    // The one layout this slider draws; a style must hold all of it.
    static constexpr Style classDefaultStyle =
        horizontal | homeLeft | alignTop | snapToTickMark | primaryScale2;

    // IInvalidParameter for a style without all of classDefaultStyle.
    ISlider(unsigned long id, IWindow* parent, IWindow* owner, const IRectangle& initial,
            unsigned long tickCount, unsigned long tickSpacing, const Style& style = classDefaultStyle);
};

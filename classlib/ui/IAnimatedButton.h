#pragma once

#include "ICustomButton.h"
#include "IStyleSet.h"

#include <vector>

// A button that shows one of a set of bitmaps and can latch. Its text is
// drawn only while it has no bitmaps; it stays the button's name for
// assistive technology.
//
// Latching, by style: a click of mouse button 1 unlatches a latched latchable
// button and latches an unlatched button that is latchable or latches on
// click (autoLatch); other buttons keep their state. The latch changes before
// the button's command reaches its owner; the space bar on a button that has
// the focus counts as a click. A program latch works only on
// latchable or autoLatch buttons. When an autoLatch button becomes latched,
// every other autoLatch button in its group of siblings is unlatched.
//
// Animation: a latched button with animateWhenLatched steps through its
// bitmaps, one per animation period, from the moment it is latched; unlatched
// it shows its first bitmap.
class IAnimatedButton : public ICustomButton {
public:
    struct StyleTag;
    using Style = IStyleSet<StyleTag>;
    static constexpr Style latchable{1u << 0};
    static constexpr Style autoLatch{1u << 1};
    static constexpr Style animateWhenLatched{1u << 2};
    static constexpr Style classDefaultStyle{};

    // The class library's built-in bitmap sets; their bitmaps are resources
    // of the library's resource library (IApplication::resourceLibrary).
    enum class AnimatedBitmaps : unsigned long {
        stop = 1,          // 28953
        pause = 2,         // 28950
        play = 3,          // 28969 to 28973
        scanForward = 11,  // 28957 to 28962
        scanBackward = 12, // 28963 to 28968
        eject = 13,        // 28956
    };
    static constexpr unsigned long kDefaultAnimationRateMs = 1000;

    IAnimatedButton(unsigned long id, IWindow* parent, IWindow* owner,
                    const IRectangle& initial = IRectangle(), const Style& style = classDefaultStyle);

    // IAccessError naming the bitmap when one of the set is missing or unreadable.
    IAnimatedButton& setBitmaps(AnimatedBitmaps set);
    // The bitmap resource ids of a set, in the order they are shown.
    static std::vector<unsigned long> bitmapIds(AnimatedBitmaps set);

    // The period of one bitmap while the button animates.
    IAnimatedButton& setAnimationRate(unsigned long milliseconds);
    unsigned long animationRate() const;

    Style style() const { return buttonStyle; }
    unsigned long frameCount() const;
    // The bitmap shown now, counted from 0.
    unsigned long currentFrame() const;
    bool isAnimating() const;

private:
    Style buttonStyle;
};

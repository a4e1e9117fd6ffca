#pragma once

#include "IControl.h"

class SliderWidget;

// A shaft with an arm and a scale of ticks. The ticks lie on the primary
// scale (the second one); tick indexes count from 0.
//
// When the arm comes to rest at another tick, by moveArmToTick or by the
// user, the control raises IEventType::sliderArmChanged (its id, the tick in
// parameter 2) and then IEventType::edit (its id) at its own handlers.
class IProgressIndicator : public IControl {
public:
    enum class Scale { scale1, scale2 };

    // `count` ticks with `spacing` pixels between neighbours, or spread over
    // the whole shaft for spacing 0. Clears the tick texts; an arm beyond the
    // last tick goes to the last one, unreported. IInvalidParameter for a
    // scale other than the primary one.
    IProgressIndicator& setTicks(Scale scale, unsigned long count, unsigned long spacing);
    unsigned long numberOfTicks(Scale scale) const;

    // The text drawn under a tick. IInvalidParameter for a tick that does not exist.
    IProgressIndicator& setTickText(unsigned long tick, const IString& text);
    IString tickText(unsigned long tick) const;

    // The length in pixels of every tick mark.
    IProgressIndicator& setTickLength(unsigned long pixels);
    unsigned long tickLength() const;

    // Moves the arm to a tick and reports the move; nothing happens when the
    // arm already stands there. IInvalidParameter for a tick that does not
    // exist. A handler's exception reaches the caller.
    IProgressIndicator& moveArmToTick(unsigned long tick);
    // The tick at which the arm rests (while the user drags it: where it was).
    unsigned long armTickOffset() const;

protected:
    IProgressIndicator() = default;
    // Initializes the control over the slider widget and reports the user's moves.
    void initializeIndicator(SliderWidget* slider, unsigned long id, IWindow* parent, IWindow* owner,
                             const IRectangle& initial);

private:
    SliderWidget* slider() const;
    void checkTick(unsigned long tick, const char* operation) const;
    void raiseArmMoved(unsigned long tick);
};

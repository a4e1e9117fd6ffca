#pragma once

#include "IControl.h"
#include "IRange.h"

// A rotary knob showing its text as a label above the dial, its value as a
// number below it, and buttons beside the number that step the value by the
// rotation increment. The user turns it by dragging the dial, with those
// buttons or with the arrow keys.
//
// Every change the user makes raises IEventType::sliderArmTracking (the
// control's id, the new value in parameter 2) at the knob's own handlers, and
// IEventType::sliderArmChanged (id, value) follows when the move is done: the
// drag released, the button or key handled. Changes by the program report
// nothing.
//
// Assistive technology sees a dial named by the label, with the value and the
// range.
class ICircularSlider : public IControl {
public:
    ICircularSlider(unsigned long id, IWindow* parent, IWindow* owner,
                    const IRectangle& initial = IRectangle());

    // The step of the buttons and keys, in value units.
    ICircularSlider& setRotationIncrement(unsigned long increment);
    unsigned long rotationIncrement() const;
    // A tick mark around the dial every `spacing` value units; 0 for none.
    ICircularSlider& setTickSpacing(unsigned long spacing);
    unsigned long tickSpacing() const;

    // The lowest and highest value; the value is put back inside, unreported.
    // IInvalidParameter when the bounds are reversed.
    ICircularSlider& setArmRange(const IRange& range);
    IRange armRange() const;

    // Moves the arm and the shown number, clamped to the range.
    ICircularSlider& setValue(long value);
    long value() const;

    // The label.
    ICircularSlider& setText(const IString& text) override;
};

#pragma once

#include "IControl.h"
#include "IRange.h"

// A number field with up and down arrows over a range of whole numbers.
class INumericSpinButton : public IControl {
public:
    INumericSpinButton(unsigned long id, IWindow* parent, IWindow* owner,
                       const IRectangle& initial = IRectangle());

    // The value is put back inside the new range. IInvalidParameter when the
    // bounds are reversed.
    INumericSpinButton& setRange(const IRange& range);
    IRange range() const;

    // Clamped to the range.
    INumericSpinButton& setValue(long value);
    // The number the field holds now: its text read as a decimal number, as
    // typed, even before the user has left the field.
    long value() const;
};

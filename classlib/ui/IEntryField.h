#pragma once

#include "IControl.h"
#include "IRange.h"

// A single-line text field.
class IEntryField : public IControl {
public:
    IEntryField(unsigned long id, IWindow* parent, IWindow* owner, const IRectangle& initial = IRectangle());

    // The most characters the field accepts; a longer text is cut to it.
    IEntryField& setLimit(unsigned long characters);
    unsigned long limit() const;

    IEntryField& setText(const IString& text) override;
    // The text as it stands now, with the user's edits.
    IString text() const override;

    // Selects the characters from offset lowerBound to offset upperBound,
    // counted from 0, both included; the part beyond the text is left out.
    // IInvalidParameter for a negative offset or a range whose bounds are reversed.
    IEntryField& selectRange(const IRange& range);
};

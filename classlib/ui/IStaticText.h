#pragma once

#include "IRectangle.h"
#include "IWindow.h"

// A line of text.
//
// Its minimum width is the text's width, or, with a limit of n characters,
// n times the font's average character width (plus a tenth when the font is
// not of fixed pitch) if that is wider; the limit never cuts the text. Its
// minimum height is the font's height or the text's, whichever is larger.
class IStaticText : public IWindow {
public:
    // 3 is not used.
    enum class Alignment {
        topLeft = 0,
        topCenter = 1,
        topRight = 2,
        centerLeft = 4,
        centerCenter = 5,
        centerRight = 6,
        bottomLeft = 7,
        bottomCenter = 8,
        bottomRight = 9,
    };

    IStaticText(unsigned long id, IWindow* parent, IWindow* owner, const IRectangle& initial = IRectangle());

    IStaticText& setText(const IString& text) override;
    IStaticText& setAlignment(Alignment alignment);
    Alignment alignment() const { return align; }
    IStaticText& setLimit(unsigned long characters);
    unsigned long limit() const { return characterLimit; }

protected:
    ISize calcMinimumSize() const override;
    void fontChanged() override;

private:
    void refresh();

    Alignment align = Alignment::topLeft;
    unsigned long characterLimit = 0;
};

#pragma once

#include "IString.h"

class IWindow;
class QFont;

// A font by face name and size in points.
//
// The face "LED" stands for a seven-segment display font. Where no installed
// font has that family, the segment fonts "DSEG14 Classic" or "DSEG7 Classic"
// take its place, and blanks are drawn with the font's full-width blank so
// that columns of display lines line up; without those, a fixed-pitch font.
class IFont {
public:
    IFont(const IString& faceName, unsigned long pointSize);

    const IString& name() const { return face; }
    unsigned long pointSize() const { return points; }

    // The window draws its text in this font.
    const IFont& setWindowFont(IWindow* window) const;

    // ---- Class-library internals ----
    QFont qtFont() const;
    // The text as a window in this font draws it (blanks of a segment font).
    static IString displayText(const IWindow& window, const IString& text);

private:
    IString face;
    unsigned long points;
};

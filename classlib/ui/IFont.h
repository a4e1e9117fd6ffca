#pragma once

#include "IString.h"

class IWindow;
class QFont;

// A font by face name and size in points.
//
// The face "LED" stands for a seven-segment display font. Where no installed
// font has that family, the segment fonts "DSEG14 Classic" or "DSEG7 Classic"
// take its place, drawn small enough that its characters are no wider than
// those of the system's fixed-pitch font at the size asked for (a line laid
// out for so many characters keeps its width); a static text in it draws
// blanks as wide as digits, so that columns of display lines line up. Without
// those fonts, a fixed-pitch font.
class IFont {
public:
    IFont(const IString& faceName, unsigned long pointSize);

    const IString& name() const { return face; }
    unsigned long pointSize() const { return points; }

    // The window draws its text in this font.
    const IFont& setWindowFont(IWindow* window) const;

    // ---- Class-library internals ----
    QFont qtFont() const;
    // The window draws its text in a segment font standing in for "LED".
    static bool drawsSegments(const IWindow& window);

private:
    IString face;
    unsigned long points;
};

#pragma once

#include "IFrameStyle.h"
#include "IStaticText.h"
#include "IString.h"

#include <vector>

// A dialog box described as data: its title, place, size and frame style, and
// its child windows. IFrameWindow builds a frame from it (FrameSource).
//
// Places and sizes are in dialog units, which follow the dialog's font: across,
// a quarter of its average character width; up and down, an eighth of its
// character height. The origin is the lower-left corner and y grows upward: the
// box's place counts from its owner's lower-left corner (from the screen's when
// it has none), a child's from the box's.
struct IDialogTemplate {
    struct Item {
        enum class Kind { staticText, pushButton, groupBox };
        // Item style flags, combined with |.
        enum Style : unsigned {
            visible = 1u << 0,
            tabStop = 1u << 1,       // the Tab key stops at it (push buttons only)
            defaultButton = 1u << 2, // the frame's default push button (push buttons only)
        };

        Kind kind = Kind::staticText;
        unsigned long id = 0;
        int x = 0;
        int y = 0;
        int width = 0;
        int height = 0;
        IString text; // a group box draws it as its title; empty draws only the frame lines
        unsigned style = visible;
        IStaticText::Alignment alignment = IStaticText::Alignment::topLeft; // static text only
    };

    IString title;
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    IFrameStyle frameStyle;
    bool visible = true;     // shown as soon as it is built
    std::vector<Item> items; // in creation order, which is also the Tab order
};

constexpr IDialogTemplate::Item::Style operator|(IDialogTemplate::Item::Style a,
                                                 IDialogTemplate::Item::Style b)
{
    return static_cast<IDialogTemplate::Item::Style>(unsigned(a) | unsigned(b));
}

#pragma once

#include "IPushButton.h"

// A push button whose face can show a bitmap of the program's resources.
class IGraphicPushButton : public IPushButton {
public:
    // IAccessError when the program's resources hold no usable bitmap `bitmapId`.
    IGraphicPushButton(unsigned long id, IWindow* parent, IWindow* owner, unsigned long bitmapId,
                       const IRectangle& initial = IRectangle());

    // Whether the button draws the bitmap on its face; until then the face
    // shows the button's text. Either way the text is the button's name for
    // assistive technology.
    IGraphicPushButton& enableButtonGraphic(bool on = true);
    IGraphicPushButton& disableButtonGraphic() { return enableButtonGraphic(false); }
    bool isButtonGraphicEnabled() const;
};

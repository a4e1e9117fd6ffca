/*
 * Builds a push button on a ButtonFaceWidget that holds a bitmap from the user resource library,
 * hidden at first so the face shows text; enabling or disabling the graphic switches that widget's
 * picture on or off.
 */
#include "IGraphicPushButton.h"

#include "BitmapLoader.h"
#include "ButtonFaceWidget.h"
#include "IApplication.h"

IGraphicPushButton::IGraphicPushButton(unsigned long id, IWindow* parent, IWindow* owner,
                                       unsigned long bitmapId, const IRectangle& initial)
{
    // Load first: a missing bitmap leaves no half-made window behind.
    const QPixmap picture = loadBitmap(IApplication::current().userResourceLibrary(), bitmapId);
    auto* face = new ButtonFaceWidget(parentWidgetFor(parent));
    face->setPicture(picture);
    face->setPictureShown(false);
    initializeButton(face, id, parent, owner, initial);
}

IGraphicPushButton& IGraphicPushButton::enableButtonGraphic(bool on)
{
    auto* face = static_cast<ButtonFaceWidget*>(widget());
    if (face == nullptr || on == face->isPictureShown())
        return *this;
    face->setPictureShown(on);
    // Showing or hiding the picture changes what the face needs, so the minimum size is reported
    // again; an unchanged state or a missing widget returns before this.
    minimumSizeChanged();
    return *this;
}

bool IGraphicPushButton::isButtonGraphicEnabled() const
{
    const auto* face = static_cast<const ButtonFaceWidget*>(widget());
    return face != nullptr && face->isPictureShown();
}

/*
 * Paints a button face from the style's push-button bevel, with a picture or mnemonic text centred
 * inside a fixed margin. sizeHint and paintEvent both ask showsPicture, so the size asked for and
 * what is drawn agree on which content is shown. setPicture and setPictureShown re-layout and
 * repaint. A subclass marks a latched state through isHeldDown, which draws the bevel sunken and
 * on.
 */
#include "ButtonFaceWidget.h"

#include <QPainter>
#include <QStyleOptionButton>

namespace {
// Room for the bevel around the picture or the text.
constexpr int kFaceMargin = 4;
} // namespace

ButtonFaceWidget::ButtonFaceWidget(QWidget* parent) : QAbstractButton(parent) {}

void ButtonFaceWidget::setPicture(const QPixmap& picture)
{
    facePicture = picture;
    // The size hint depends on the picture, so the layout is told to ask again.
    updateGeometry();
    update();
}

void ButtonFaceWidget::setPictureShown(bool shown)
{
    pictureShown = shown;
    updateGeometry();
    update();
}

QSize ButtonFaceWidget::sizeHint() const
{
    QSize content;
    // Text gets one average character width of extra room, and the margin of 4 is added on every
    // side of either content, so a 32x32 picture hints 40x40.
    if (showsPicture())
        content = facePicture.deviceIndependentSize().toSize();
    else
        content =
            fontMetrics().size(Qt::TextShowMnemonic, text()) + QSize(2 * fontMetrics().averageCharWidth(), 0);
    return content + QSize(2 * kFaceMargin, 2 * kFaceMargin);
}

QSize ButtonFaceWidget::minimumSizeHint() const
{
    // The minimum equals the hint, so a layout never squeezes the face below its content.
    return sizeHint();
}

void ButtonFaceWidget::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    QStyleOptionButton option;
    option.initFrom(this);
    // Sunken while the mouse presses it or while a subclass holds it down.
    const bool sunken = isDown() || isHeldDown();
    option.state |= sunken ? QStyle::State_Sunken : QStyle::State_Raised;
    if (isHeldDown())
        option.state |= QStyle::State_On;
    style()->drawControl(QStyle::CE_PushButtonBevel, &option, &painter, this);

    // A pressed face shifts its content by one pixel, as a real key would.
    const QRect face = rect()
                           .adjusted(kFaceMargin, kFaceMargin, -kFaceMargin, -kFaceMargin)
                           .translated(sunken ? 1 : 0, sunken ? 1 : 0);
    if (showsPicture()) {
        QSize size = facePicture.deviceIndependentSize().toSize();
        // Only a picture larger than the face is scaled, keeping its aspect ratio: 64x32 into a
        // 40x40 face becomes 40x20; a smaller picture keeps its own size and is never enlarged.
        if (size.width() > face.width() || size.height() > face.height())
            size.scale(face.size(), Qt::KeepAspectRatio);
        QRect target(QPoint(0, 0), size);
        target.moveCenter(face.center());
        // A disabled button shows the style's disabled rendering of the picture.
        if (isEnabled())
            painter.drawPixmap(target, facePicture);
        else
            painter.drawPixmap(target, style()->generatedIconPixmap(QIcon::Disabled, facePicture, &option));
    } else {
        style()->drawItemText(&painter, face, Qt::AlignCenter | Qt::TextShowMnemonic, option.palette,
                              isEnabled(), text(), QPalette::ButtonText);
    }
}

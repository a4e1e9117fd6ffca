#pragma once

#include <QAbstractButton>
#include <QPixmap>

// A button that paints its own face: a bevel in the button colour of its
// palette, sunken while pressed or held down, with a picture centred on it,
// or its text when it has no picture.
class ButtonFaceWidget : public QAbstractButton {
    Q_OBJECT
public:
    explicit ButtonFaceWidget(QWidget* parent);

    void setPicture(const QPixmap& picture);
    const QPixmap& picture() const { return facePicture; }
    // Whether the face shows the picture (the default) or the text.
    void setPictureShown(bool shown);
    bool isPictureShown() const { return pictureShown; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    // Drawn sunken even when the mouse is not on it (a latched button).
    virtual bool isHeldDown() const { return false; }

private:
    bool showsPicture() const { return pictureShown && !facePicture.isNull(); }

    QPixmap facePicture;
    bool pictureShown = true;
};

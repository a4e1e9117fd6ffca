#pragma once

#include <QLabel>
#include <QSize>
#include <QString>

// The label of a static text. It holds the text itself, which is also what
// assistive technology reads. In a segment font (the stand-in for "LED") it
// draws a blank as wide as a digit, so that the columns of display lines
// line up, and a '!' in another font: the segment fonts draw their own '!'
// as a blank.
class StaticTextWidget : public QLabel {
public:
    explicit StaticTextWidget(QWidget* parent);

    void setLineText(const QString& text);
    void setSegmentFont(bool segments);
    bool drawsSegments() const { return segments; }

    // The room the text takes as it is drawn.
    QSize textExtent() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int lineWidth(const QString& line) const;
    void drawLine(QPainter& painter, const QString& line, int left, int baseline) const;

    bool segments = false;
};

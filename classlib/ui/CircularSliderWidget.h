#pragma once

#include <QString>
#include <QWidget>

class QToolButton;

// A rotary knob: its label on top, the dial with its tick marks and arm in
// the middle, and below it a decrement button, the value as a number and an
// increment button. The user turns it by dragging the dial, with its buttons
// or with the arrow keys; every change the user makes is reported as
// `armTracking`, and `armChanged` follows when the move is done (the drag
// released, the button or key handled). Changes by the program report nothing.
class CircularSliderWidget : public QWidget {
    Q_OBJECT
public:
    explicit CircularSliderWidget(QWidget* parent);

    // The arm is put back inside a new range without a report.
    void setRange(long lowest, long highest);
    long lowest() const { return lower; }
    long highest() const { return upper; }
    void setRotationIncrement(unsigned long step);
    unsigned long rotationIncrement() const { return increment; }
    void setTickSpacing(unsigned long spacing);
    unsigned long tickSpacing() const { return ticksApart; }
    void setLabel(const QString& text);
    const QString& label() const { return labelText; }

    void setValue(long newValue);
    long value() const { return current; }

    QToolButton& incrementButton() { return *upButton; }
    QToolButton& decrementButton() { return *downButton; }
    // The dial's centre and radius as drawn at the present size.
    QPointF dialCentre() const;
    double dialRadius() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void armTracking(long value);
    void armChanged(long value);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    long clamped(long candidate) const;
    void trackTo(long newValue);
    void step(long direction);
    long valueAt(QPointF point) const;
    int bottomRowHeight() const;
    void placeButtons();

    QString labelText;
    long lower = 0;
    long upper = 100;
    long current = 0;
    unsigned long increment = 1;
    unsigned long ticksApart = 0;
    bool dragging = false;
    long valueAtPress = 0;
    QToolButton* downButton;
    QToolButton* upButton;
};

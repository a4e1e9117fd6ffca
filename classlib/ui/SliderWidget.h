#pragma once

#include "SliderScale.h"

#include <QString>
#include <QWidget>

#include <cstddef>
#include <vector>

// A horizontal slider with its home at the left and its shaft at the top. The
// ticks of its scale and their texts are drawn below the shaft, and the arm
// always comes to rest on a tick: while the user drags it, it follows the
// mouse and `armTracking` reports each new tick it passes nearest to; when it
// is released it snaps to the nearest tick, and only then `armCameToRest` is
// reported (once, and only when that tick is another one). Keys move the arm
// a tick at a time, each move coming to rest at once. Moves made by the
// program report nothing.
class SliderWidget : public QWidget {
    Q_OBJECT
public:
    static constexpr int kArmWidth = 10;
    static constexpr int kArmHeight = 16;

    explicit SliderWidget(QWidget* parent);

    // A new set of ticks: the texts are cleared and an arm beyond the last
    // tick is put on the last one, without a report.
    void setTicks(std::size_t count, int spacing);
    std::size_t tickCount() const { return tickTexts.size(); }
    void setTickText(std::size_t tick, const QString& text);
    const QString& tickText(std::size_t tick) const { return tickTexts.at(tick); }
    void setTickLength(int pixels);
    int tickLength() const { return ticksLength; }

    // Moves the arm to a tick without a report; false when it already stood there.
    bool setArmTick(std::size_t tick);
    std::size_t armTick() const { return restingTick; }
    bool isDragging() const { return dragging; }

    // Where tick `tick` lies in the widget, in pixels from the left edge.
    int tickX(std::size_t tick) const;
    // The left edge of the arm as it is drawn now (it follows a drag).
    int armX() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void armTracking(std::size_t tick);
    void armCameToRest(std::size_t tick);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    SliderScale scale() const;
    int shaftLeft() const;
    int shaftLength() const;
    int clampToShaft(int x) const;
    void dragTo(int x);
    void comeToRestAt(std::size_t tick);

    std::vector<QString> tickTexts;
    int spacing = 0;
    int ticksLength = 5;
    std::size_t restingTick = 0;
    bool dragging = false;
    int dragCentre = 0;
    std::size_t trackedTick = 0;
};

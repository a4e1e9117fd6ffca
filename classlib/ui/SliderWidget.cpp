/*
 * Draws and drives a horizontal slider: a shaft, ticks with optional texts, and a draggable arm,
 * placed by a SliderScale rebuilt from the current width. A left-button drag moves the arm freely
 * and emits armTracking whenever the nearest tick changes. On release the arm snaps to that tick
 * and emits armCameToRest. The arrow, Home and End keys move the arm tick by tick through the same
 * path. restingTick is the arm's tick when it is not being dragged, and setArmTick changes it
 * without a signal.
 */
#include "SliderWidget.h"

#include "AccessibleControls.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOption>

#include <algorithm>

namespace {
// Pixel sizes of the painted parts; kMinimumShaft is the shaft length used in the minimum size
// hint.
constexpr int kShaftHeight = 4;
constexpr int kTickGap = 2; // between the arm's lower edge and the ticks
constexpr int kTextGap = 1; // between the ticks and their texts
constexpr int kMinimumShaft = 40;
} // namespace

SliderWidget::SliderWidget(QWidget* parent) : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void SliderWidget::setTicks(std::size_t count, int newSpacing)
{
    // Clears all tick texts and pulls restingTick back into range, which means 0 when there are no
    // ticks.
    tickTexts.assign(count, QString());
    spacing = std::max(newSpacing, 0);
    if (count == 0)
        restingTick = 0;
    else if (restingTick >= count)
        restingTick = count - 1;
    updateGeometry();
    update();
}

void SliderWidget::setTickText(std::size_t tick, const QString& text)
{
    // at throws std::out_of_range for a tick beyond the count.
    tickTexts.at(tick) = text;
    update();
}

void SliderWidget::setTickLength(int pixels)
{
    ticksLength = std::max(pixels, 0);
    updateGeometry();
    update();
}

bool SliderWidget::setArmTick(std::size_t tick)
{
    // Returns false when the tick is unchanged, so comeToRestAt emits only on a real move. The
    // value reported for accessibility counts ticks from 1.
    if (tick == restingTick)
        return false;
    restingTick = tick;
    update();
    reportAccessibleValue(this, static_cast<long>(tick) + 1);
    return true;
}

void SliderWidget::comeToRestAt(std::size_t tick)
{
    if (setArmTick(tick))
        emit armCameToRest(tick);
}

void SliderWidget::dragTo(int x)
{
    // The arm follows the pointer, clamped to the shaft. The tracked tick is the nearest one,
    // measured from the start of the shaft.
    dragCentre = clampToShaft(x);
    update();
    const std::size_t nearest = scale().nearestTick(dragCentre - shaftLeft());
    if (nearest != trackedTick) {
        trackedTick = nearest;
        emit armTracking(nearest);
    }
}

SliderScale SliderWidget::scale() const
{
    return SliderScale(tickCount(), spacing, shaftLength());
}

int SliderWidget::shaftLeft() const
{
    // Leaves half the arm's width plus one pixel, so the arm centred on the first tick stays
    // inside the widget.
    return kArmWidth / 2 + 1;
}

int SliderWidget::shaftLength() const
{
    // Uses the same margin on the right plus one pixel, and never goes below 0 for a narrow
    // widget.
    return std::max(width() - 2 * shaftLeft() - 1, 0);
}

int SliderWidget::clampToShaft(int x) const
{
    return std::clamp(x, shaftLeft(), shaftLeft() + shaftLength());
}

int SliderWidget::tickX(std::size_t tick) const
{
    return shaftLeft() + scale().tickPosition(tick);
}

int SliderWidget::armX() const
{
    // While dragging, the arm follows dragCentre. Otherwise it sits on restingTick, or at the
    // start of the shaft when there are no ticks.
    const int centre = dragging ? dragCentre : (tickCount() == 0 ? shaftLeft() : tickX(restingTick));
    return centre - kArmWidth / 2;
}

QSize SliderWidget::sizeHint() const
{
    return minimumSizeHint();
}

QSize SliderWidget::minimumSizeHint() const
{
    // The height stacks the arm, a gap, the ticks, a gap and one line of text. The width gives the
    // shaft kMinimumShaft pixels; sizeHint returns the same size.
    const int height = kArmHeight + kTickGap + ticksLength + kTextGap + fontMetrics().height();
    return {2 * shaftLeft() + kMinimumShaft, height};
}

void SliderWidget::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QPalette& colours = palette();

    // 1. The shaft, a sunken groove through the middle of the arm.
    const int shaftTop = (kArmHeight - kShaftHeight) / 2;
    // The groove starts one pixel left of the shaft and is three pixels longer, so it reaches past
    // both end ticks.
    const QRect shaft(shaftLeft() - 1, shaftTop, shaftLength() + 3, kShaftHeight);
    painter.fillRect(shaft, colours.color(QPalette::Dark));
    painter.setPen(colours.color(QPalette::Light));
    painter.drawLine(shaft.bottomLeft(), shaft.bottomRight());

    // 2. The ticks and their texts below the shaft.
    const int tickTop = kArmHeight + kTickGap;
    const int textTop = tickTop + ticksLength + kTextGap;
    const QFontMetrics metrics = fontMetrics();
    painter.setPen(colours.color(QPalette::WindowText));
    for (std::size_t tick = 0; tick < tickCount(); ++tick) {
        const int x = tickX(tick);
        if (ticksLength > 0)
            painter.drawLine(x, tickTop, x, tickTop + ticksLength - 1);
        const QString& text = tickTexts[tick];
        if (text.isEmpty())
            continue;
        const int textWidth = metrics.horizontalAdvance(text);
        // Each text is centred on its tick but kept inside the widget; a text wider than the
        // widget starts at 0.
        const int left = std::clamp(x - textWidth / 2, 0, std::max(width() - textWidth, 0));
        painter.drawText(QRect(left, textTop, textWidth, metrics.height()), Qt::AlignCenter, text);
    }

    // 3. The arm, a raised block on the shaft.
    QStyleOptionButton arm;
    arm.initFrom(this);
    arm.rect = QRect(armX(), 0, kArmWidth, kArmHeight);
    arm.state |= dragging ? QStyle::State_Sunken : QStyle::State_Raised;
    style()->drawControl(QStyle::CE_PushButtonBevel, &arm, &painter, this);
    if (hasFocus()) {
        QStyleOptionFocusRect focus;
        focus.initFrom(this);
        focus.rect = arm.rect.adjusted(2, 2, -2, -2);
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &painter, this);
    }
}

void SliderWidget::mousePressEvent(QMouseEvent* event)
{
    // Only a left-button press with at least one tick starts a drag. trackedTick starts at the
    // resting tick, so a press near that tick emits no armTracking.
    if (event->button() != Qt::LeftButton || tickCount() == 0) {
        QWidget::mousePressEvent(event);
        return;
    }
    dragging = true;
    trackedTick = restingTick;
    dragTo(event->position().toPoint().x());
}

void SliderWidget::mouseMoveEvent(QMouseEvent* event)
{
    if (!dragging) {
        QWidget::mouseMoveEvent(event);
        return;
    }
    dragTo(event->position().toPoint().x());
}

void SliderWidget::mouseReleaseEvent(QMouseEvent* event)
{
    if (!dragging || event->button() != Qt::LeftButton) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    // The release position settles the last tracked tick. dragging is cleared before comeToRestAt,
    // so the arm is drawn at its resting tick.
    dragTo(event->position().toPoint().x());
    dragging = false;
    update();
    comeToRestAt(trackedTick);
}

void SliderWidget::keyPressEvent(QKeyEvent* event)
{
    // Keys with modifiers belong to the window's accelerators.
    const bool plain = (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    // Keys are ignored while dragging, when there are no ticks, or when any modifier other than
    // the keypad is held.
    if (tickCount() == 0 || dragging || !plain) {
        QWidget::keyPressEvent(event);
        return;
    }
    const std::size_t last = tickCount() - 1;
    switch (event->key()) {
    case Qt::Key_Left:
        // Left at tick 0 and Right at the last tick leave the arm where it is, and comeToRestAt
        // then emits nothing.
        comeToRestAt(restingTick == 0 ? 0 : restingTick - 1);
        break;
    case Qt::Key_Right:
        comeToRestAt(std::min(restingTick + 1, last));
        break;
    case Qt::Key_Home:
        comeToRestAt(0);
        break;
    case Qt::Key_End:
        comeToRestAt(last);
        break;
    default:
        // Any other key goes to QWidget unhandled.
        QWidget::keyPressEvent(event);
        return;
    }
}

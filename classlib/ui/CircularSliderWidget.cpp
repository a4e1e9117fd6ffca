/*
 * Draws and drives a rotary knob. Dragging, the two auto-repeating tool buttons and the arrow keys
 * all go through trackTo, which clamps, repaints, reports the value to accessibility and emits
 * armTracking; step and mouseReleaseEvent then emit armChanged once if the value differs from
 * where the move began. setValue and setRange emit no signals. The layout is worked out from the
 * widget's size at each use: a label row on top, a bottom row of buttons and number, the dial
 * between, with DialGeometry mapping values to angles and points back to values.
 */
#include "CircularSliderWidget.h"

#include "AccessibleControls.h"
#include "DialGeometry.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolButton>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {
constexpr int kButtonSize = 16;
// The dial diameter that the minimum size makes room for.
constexpr int kMinimumDial = 36;
constexpr double kTickLength = 3.0;
constexpr double kTickGap = 1.0; // between the dial's rim and its ticks

// Converts an angle in degrees around centre into widget coordinates, 0 pointing right and 90 up:
// radius 10 at 90 degrees gives (cx, cy - 10).
QPointF pointOnCircle(QPointF centre, double radius, double angleDegrees)
{
    const double radians = angleDegrees * std::numbers::pi / 180.0;
    // Screen y grows downward, dial angles count upward.
    return {centre.x() + radius * std::cos(radians), centre.y() - radius * std::sin(radians)};
}
} // namespace

CircularSliderWidget::CircularSliderWidget(QWidget* parent)
    : QWidget(parent), downButton(new QToolButton(this)), upButton(new QToolButton(this))
{
    for (QToolButton* button : {downButton, upButton}) {
        // Focus stays on the knob itself: the buttons are part of it.
        button->setFocusPolicy(Qt::NoFocus);
        // Holding a button keeps emitting clicked, and each click is one step.
        button->setAutoRepeat(true);
        button->setFixedSize(kButtonSize, kButtonSize);
    }
    downButton->setText(QStringLiteral("-"));
    upButton->setText(QStringLiteral("+"));
    connect(downButton, &QToolButton::clicked, this, [this] { step(-1); });
    connect(upButton, &QToolButton::clicked, this, [this] { step(+1); });
}

void CircularSliderWidget::setRange(long lowest, long highest)
{
    // Swapped bounds are accepted: setRange(10, 0) gives the range 0 to 10.
    lower = std::min(lowest, highest);
    upper = std::max(lowest, highest);
    current = clamped(current);
    update();
}

void CircularSliderWidget::setRotationIncrement(unsigned long step)
{
    // No repaint: the increment is not drawn.
    increment = step;
}

void CircularSliderWidget::setTickSpacing(unsigned long spacing)
{
    ticksApart = spacing;
    update();
}

void CircularSliderWidget::setLabel(const QString& text)
{
    labelText = text;
    updateGeometry();
    update();
}

void CircularSliderWidget::setValue(long newValue)
{
    const long before = current;
    current = clamped(newValue);
    update();
    // Accessibility hears only of a real change; no signal is emitted.
    if (current != before)
        reportAccessibleValue(this, current);
}

long CircularSliderWidget::clamped(long candidate) const
{
    return std::clamp(candidate, lower, upper);
}

void CircularSliderWidget::trackTo(long newValue)
{
    newValue = clamped(newValue);
    // A value that clamps to the current one does nothing, so pressing past either end sends no
    // repeated signals.
    if (newValue == current)
        return;
    current = newValue;
    update();
    reportAccessibleValue(this, current);
    emit armTracking(current);
}

void CircularSliderWidget::step(long direction)
{
    const long before = current;
    // Never more than the whole range, so that the sum cannot overflow.
    const unsigned long span = static_cast<unsigned long>(upper) - static_cast<unsigned long>(lower);
    const long stepSize = static_cast<long>(std::min(increment, span));
    trackTo(current + direction * stepSize);
    if (current != before)
        emit armChanged(current);
}

int CircularSliderWidget::bottomRowHeight() const
{
    // Tall enough for both the buttons and a line of text.
    return std::max(kButtonSize, fontMetrics().height());
}

QPointF CircularSliderWidget::dialCentre() const
{
    // The dial is centred vertically between the label row and the bottom row.
    const int top = fontMetrics().height();
    const int bottom = height() - bottomRowHeight();
    return {width() / 2.0, (top + bottom) / 2.0};
}

double CircularSliderWidget::dialRadius() const
{
    const int available = height() - fontMetrics().height() - bottomRowHeight();
    // Leaves room outside the rim for the tick gap, the tick length and one pixel of pen: width 60
    // and 50 pixels of height give 25 - 1 - 3 - 1 = 20.
    const double room = std::min(width(), available) / 2.0 - kTickGap - kTickLength - 1.0;
    // The radius never drops below 4, however small the widget.
    return std::max(room, 4.0);
}

long CircularSliderWidget::valueAt(QPointF point) const
{
    const QPointF centre = dialCentre();
    // The y offset is flipped so that up is positive, as dial angles count.
    return DialGeometry::valueAtPoint(point.x() - centre.x(), centre.y() - point.y(), lower, upper);
}

QSize CircularSliderWidget::sizeHint() const
{
    return minimumSizeHint();
}

QSize CircularSliderWidget::minimumSizeHint() const
{
    const QFontMetrics metrics = fontMetrics();
    // Wide enough for the longer end value between the two buttons, for the label, and for the
    // minimum dial.
    const int numberWidth = std::max(metrics.horizontalAdvance(QString::number(lower)),
                                     metrics.horizontalAdvance(QString::number(upper)));
    const int width =
        std::max({metrics.horizontalAdvance(labelText), 2 * kButtonSize + numberWidth + 4, kMinimumDial});
    return {width, metrics.height() + kMinimumDial + bottomRowHeight()};
}

void CircularSliderWidget::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The buttons are children placed by hand, so they move with every resize.
    placeButtons();
}

void CircularSliderWidget::placeButtons()
{
    // Both buttons are centred vertically in the bottom row: decrement at the left edge, increment
    // at the right.
    const int top = height() - bottomRowHeight() + (bottomRowHeight() - kButtonSize) / 2;
    downButton->move(0, top);
    upButton->move(width() - kButtonSize, top);
}

void CircularSliderWidget::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPalette& colours = palette();
    const QFontMetrics metrics = fontMetrics();

    // 1. The label across the top.
    painter.setPen(colours.color(QPalette::WindowText));
    painter.drawText(QRect(0, 0, width(), metrics.height()), Qt::AlignCenter, labelText);

    // 2. The dial, with a tick every `ticksApart` value units around it.
    const QPointF centre = dialCentre();
    const double radius = dialRadius();
    if (ticksApart > 0) {
        const double inner = radius + kTickGap;
        // Range 0..100 with spacing 25 draws marks at 0, 25, 50, 75 and 100, then stops because
        // 100 - 100 < 25.
        for (long mark = lower; mark <= upper; mark += static_cast<long>(ticksApart)) {
            const double angle = DialGeometry::angleForValue(mark, lower, upper);
            painter.drawLine(pointOnCircle(centre, inner, angle),
                             pointOnCircle(centre, inner + kTickLength, angle));
            if (upper - mark < static_cast<long>(ticksApart))
                break; // the next mark would lie beyond the range (and might overflow)
        }
    }
    // The ticks lie outside the radius, so filling the dial afterwards leaves them visible.
    painter.setBrush(colours.color(QPalette::Button));
    painter.setPen(QPen(colours.color(QPalette::Dark), 1.0));
    painter.drawEllipse(centre, radius, radius);

    // 3. The arm: a dot near the rim in the direction of the value.
    const double armAngle = DialGeometry::angleForValue(current, lower, upper);
    // The arm dot is a sixth of the radius, at least 2, and sits two dot radii in from the rim so
    // that it stays inside the circle.
    const double dot = std::max(radius / 6.0, 2.0);
    painter.setBrush(hasFocus() ? colours.color(QPalette::Highlight) : colours.color(QPalette::ButtonText));
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(pointOnCircle(centre, radius - 2.0 * dot, armAngle), dot, dot);

    // 4. The value between the two buttons.
    painter.setPen(colours.color(QPalette::WindowText));
    const QRect numberRow(kButtonSize, height() - bottomRowHeight(), width() - 2 * kButtonSize,
                          bottomRowHeight());
    painter.drawText(numberRow, Qt::AlignCenter, QString::number(current));
}

void CircularSliderWidget::mousePressEvent(QMouseEvent* event)
{
    // Only a left press within the rim plus the ticks starts a drag; any other press is passed on.
    const QPointF offset = event->position() - dialCentre();
    const double reach = dialRadius() + kTickGap + kTickLength;
    if (event->button() != Qt::LeftButton || std::hypot(offset.x(), offset.y()) > reach) {
        QWidget::mousePressEvent(event);
        return;
    }
    dragging = true;
    // The value at the press is kept so that release emits armChanged only for a net change.
    valueAtPress = current;
    // The press itself moves the arm to the pressed point.
    trackTo(valueAt(event->position()));
}

void CircularSliderWidget::mouseMoveEvent(QMouseEvent* event)
{
    if (!dragging) {
        QWidget::mouseMoveEvent(event);
        return;
    }
    trackTo(valueAt(event->position()));
}

void CircularSliderWidget::mouseReleaseEvent(QMouseEvent* event)
{
    if (!dragging || event->button() != Qt::LeftButton) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    // The release position counts as the drag's last move.
    trackTo(valueAt(event->position()));
    dragging = false;
    if (current != valueAtPress)
        emit armChanged(current);
}

void CircularSliderWidget::keyPressEvent(QKeyEvent* event)
{
    // Keys with modifiers belong to the window's accelerators.
    const bool plain = (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    // Arrow keys are passed on during a drag, because step would otherwise emit armChanged before
    // the release.
    if (!plain || dragging) {
        QWidget::keyPressEvent(event);
        return;
    }
    switch (event->key()) {
    case Qt::Key_Up:
    case Qt::Key_Right:
        step(+1);
        break;
    case Qt::Key_Down:
    case Qt::Key_Left:
        step(-1);
        break;
    default:
        QWidget::keyPressEvent(event);
        return;
    }
}

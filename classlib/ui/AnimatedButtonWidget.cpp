/*
 * Steps a latching button's face through a list of pictures. setFrames, setAnimateWhenLatched and
 * latchChanged each end in updateTimer, which keeps the timer running only while the button is
 * latched, animation is on and there are at least two pictures; each timeout calls advanceFrame,
 * which hands the next picture to setPicture.
 */
#include "AnimatedButtonWidget.h"

#include <utility>

AnimatedButtonWidget::AnimatedButtonWidget(QWidget* parent)
    : CustomButtonWidget(parent), timer(new QTimer(this))
{
    timer->setObjectName(QStringLiteral("animationTimer"));
    timer->setInterval(kDefaultRateMs);
    connect(timer, &QTimer::timeout, this, &AnimatedButtonWidget::advanceFrame);
}

void AnimatedButtonWidget::setFrames(std::vector<QPixmap> pictures)
{
    frames = std::move(pictures);
    showFrame(0);
    updateTimer();
}

void AnimatedButtonWidget::setAnimateWhenLatched(bool on)
{
    animateWhenLatched = on;
    updateTimer();
}

void AnimatedButtonWidget::setAnimationRate(int milliseconds)
{
    // A rate of zero or below becomes one millisecond.
    timer->setInterval(milliseconds > 0 ? milliseconds : 1);
}

void AnimatedButtonWidget::latchChanged()
{
    // Latching starts the cycle at the first picture; unlatching returns there.
    showFrame(0);
    updateTimer();
}

void AnimatedButtonWidget::advanceFrame()
{
    if (frames.empty())
        return;
    // The index wraps: with three pictures, frame 2 moves to (2 + 1) % 3 = 0.
    showFrame((frame + 1) % frames.size());
}

void AnimatedButtonWidget::showFrame(std::size_t index)
{
    frame = index;
    setPicture(frames.empty() ? QPixmap() : frames[frame]);
}

void AnimatedButtonWidget::updateTimer()
{
    const bool animate = isLatched() && animateWhenLatched && frames.size() > 1;
    // A running timer is left alone, because start() on an active QTimer would restart its period.
    if (animate && !timer->isActive())
        timer->start();
    else if (!animate)
        timer->stop();
}

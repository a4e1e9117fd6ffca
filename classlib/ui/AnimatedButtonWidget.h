#pragma once

#include "CustomButtonWidget.h"

#include <QPixmap>
#include <QTimer>

#include <cstddef>
#include <vector>

// A latching button whose face shows one of a set of pictures. While it is
// latched and animates, its timer moves it to the next picture once per
// animation period, starting over after the last; unlatching shows the
// first picture again.
class AnimatedButtonWidget : public CustomButtonWidget {
    Q_OBJECT
public:
    static constexpr int kDefaultRateMs = 1000;

    explicit AnimatedButtonWidget(QWidget* parent);

    void setFrames(std::vector<QPixmap> pictures);
    std::size_t frameCount() const { return frames.size(); }
    std::size_t currentFrame() const { return frame; }

    void setAnimateWhenLatched(bool on);
    bool animatesWhenLatched() const { return animateWhenLatched; }
    void setAnimationRate(int milliseconds);
    int animationRate() const { return timer->interval(); }

    // The timer that steps the pictures; it runs only while the button animates.
    QTimer& animationTimer() { return *timer; }
    bool isAnimating() const { return timer->isActive(); }

protected:
    void latchChanged() override;

private:
    void advanceFrame();
    void showFrame(std::size_t index);
    void updateTimer();

    std::vector<QPixmap> frames;
    std::size_t frame = 0;
    bool animateWhenLatched = false;
    QTimer* timer;
};

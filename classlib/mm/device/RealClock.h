#pragma once

#include "IMMClock.h"

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>

// The program's clock: QTimer and the event loop of the user-interface thread,
// on which it must be created. Paced outputs are driven by a thread of their
// own that wakes as often as the output asks and when its next event is due,
// and sleeps while the output has nothing to take.
class RealClock : public IMMClock {
public:
    RealClock();
    ~RealClock() override;

    std::int64_t nowMs() const override;
    std::unique_ptr<Timer> createTimer(Callback callback) override;
    void post(Callback callback) override;
    void runUntil(const std::function<bool()>& done) override;
    std::unique_ptr<Pacing> paceAudio(FrameConsumer& consumer) override;
    bool isManual() const override { return false; }

private:
    QElapsedTimer elapsed;
    // Posted callbacks are queued to this object; they are dropped when it is gone.
    std::unique_ptr<QObject> context;
};

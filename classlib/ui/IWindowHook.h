#pragma once

#include "IEvent.h"

#include <QEvent>
#include <QObject>

class IWindow;

// Sits on a window's Qt widget as its first child: filters the widget's
// events for the window, receives the window's posted events, and tells the
// window when the widget is destroyed (the widget deletes it first among its
// children, before the windows inside it).
class IWindowHook : public QObject {
public:
    IWindowHook(QWidget* widget, IWindow* window);
    ~IWindowHook() override;

    void forget() { window = nullptr; }
    void post(IEventType type, IEventParameter1 parameter1, IEventParameter2 parameter2);

    static QEvent::Type postedEventType();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool event(QEvent* event) override;

private:
    IWindow* window;
};

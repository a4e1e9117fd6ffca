/*
 * Connects a Qt widget to its IWindow. The hook is a QObject child of the widget: it filters the
 * widget's events, carries posted events through Qt's queue, and calls hookGone from its
 * destructor when the widget deletes it. After forget, none of these reach a window any more.
 */
#include "IWindowHook.h"

#include "IWindow.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QMouseEvent>
#include <QWidget>

namespace {

// Carries an IEvent through Qt's queue under the registered type; Qt deletes the event after
// delivering it.
class PostedEvent : public QEvent {
public:
    PostedEvent(IEventType type, IEventParameter1 p1, IEventParameter2 p2)
        : QEvent(IWindowHook::postedEventType()), event(type, p1, p2)
    {
    }
    IEvent event;
};

} // namespace

IWindowHook::IWindowHook(QWidget* widget, IWindow* window) : QObject(widget), window(window)
{
    widget->installEventFilter(this);
}

IWindowHook::~IWindowHook()
{
    if (window != nullptr)
        window->hookGone();
}

QEvent::Type IWindowHook::postedEventType()
{
    // Registered on the first call; every PostedEvent and the check in event use this same type.
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

void IWindowHook::post(IEventType type, IEventParameter1 parameter1, IEventParameter2 parameter2)
{
    // One receiver queue for all windows keeps the posting order across windows.
    QCoreApplication::postEvent(this, new PostedEvent(type, parameter1, parameter2));
}

bool IWindowHook::event(QEvent* event)
{
    if (event->type() == postedEventType()) {
        // Events posted before forget are still taken off the queue, but they are not dispatched.
        if (window != nullptr)
            window->qtPostedEvent(static_cast<PostedEvent*>(event)->event);
        return true;
    }
    return QObject::event(event);
}

bool IWindowHook::eventFilter(QObject* watched, QEvent* event)
{
    // Only the widget the hook is a child of is handled; every other object's events pass on
    // untouched.
    if (window == nullptr || watched != parent())
        return false;
    switch (event->type()) {
    case QEvent::Resize:
        window->qtResized();
        // Returns false so the widget still handles its own resize.
        return false;
    case QEvent::WindowStateChange:
        // A state change such as minimizing also reports the size again, because reportedSize may
        // differ in that state.
        window->qtResized();
        return false;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
        // Returns the handlers' consumed result, so a consumed press or release does not reach the
        // widget.
        return window->qtMouseEvent(static_cast<QMouseEvent*>(event));
    case QEvent::FontChange:
        window->fontChanged();
        return false;
    case QEvent::Close: {
        if (!static_cast<QWidget*>(watched)->isWindow())
            return false;
        // Closing from the window system becomes the system command Close;
        // the frame's default processing destroys the window.
        event->ignore();
        IEvent close(IEventType::systemCommand, ISystemCommand::close, 0UL);
        window->dispatchSafely(close);
        return true;
    }
    default:
        return false;
    }
}

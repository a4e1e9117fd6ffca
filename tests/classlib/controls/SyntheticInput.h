/*
 * Builds QMouseEvent and QKeyEvent objects and hands each straight to one widget with
 * QCoreApplication::sendEvent. press, drag, release and click all go through mouse, which takes
 * the button that changed and the buttons held after the event.
 */
#pragma once

#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>

// Mouse and key input delivered straight to a widget, the way the window
// system would, without a screen and without waiting.
namespace SyntheticInput {

inline void mouse(QWidget& widget, QEvent::Type type, QPoint at, Qt::MouseButton button,
                  Qt::MouseButtons held)
{
    const QPointF local(at);
    // The global position is mapped from the widget, so handlers that read either position agree;
    // mouse events carry no keyboard modifiers.
    QMouseEvent event(type, local, widget.mapToGlobal(local), button, held, Qt::NoModifier);
    // sendEvent delivers at once in the calling thread, so the widget has handled the event when
    // the function returns.
    QCoreApplication::sendEvent(&widget, &event);
}

inline void press(QWidget& widget, QPoint at, Qt::MouseButton button = Qt::LeftButton)
{
    mouse(widget, QEvent::MouseButtonPress, at, button, button);
}

inline void drag(QWidget& widget, QPoint to, Qt::MouseButton button = Qt::LeftButton)
{
    // A move has no changing button, only the dragged button reported as held.
    mouse(widget, QEvent::MouseMove, to, Qt::NoButton, button);
}

inline void release(QWidget& widget, QPoint at, Qt::MouseButton button = Qt::LeftButton)
{
    // After a release no button is held.
    mouse(widget, QEvent::MouseButtonRelease, at, button, Qt::NoButton);
}

inline void click(QWidget& widget, Qt::MouseButton button = Qt::LeftButton)
{
    // The centre of the widget's own rect places the click inside it whatever its size.
    const QPoint centre = widget.rect().center();
    press(widget, centre, button);
    release(widget, centre, button);
}

inline void key(QWidget& widget, int keyCode, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    // Only a key press is sent, with no matching release.
    QKeyEvent event(QEvent::KeyPress, keyCode, modifiers);
    QCoreApplication::sendEvent(&widget, &event);
}

} // namespace SyntheticInput

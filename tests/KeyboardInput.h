#pragma once

#include "IWindow.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QWidget>

// The widget that has the keyboard focus once the window system's pending
// events (a shown window's activation) are through; null when none has it.
inline QWidget* keyboardFocus()
{
    QCoreApplication::processEvents();
    return QApplication::focusWidget();
}

// The id of the window that has the keyboard focus; -1 when no widget has
// it, -2 when the one that has it is no window of the class library.
inline long focusedWindowId()
{
    const QWidget* focused = keyboardFocus();
    if (focused == nullptr)
        return -1;
    const IWindow* window = IWindow::windowFor(focused);
    return window != nullptr ? static_cast<long>(window->id()) : -2;
}

// Presses and releases a key where the keyboard focus is, as the window
// system delivers it: a key the focused widget leaves goes on to its parents.
// False when no widget has the focus.
inline bool typeAtFocus(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier, const QString& text = {})
{
    const QPointer<QWidget> target = keyboardFocus();
    if (target.isNull())
        return false;
    QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
    QCoreApplication::sendEvent(target, &press);
    if (!target.isNull()) {
        QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
        QCoreApplication::sendEvent(target, &release);
    }
    return true;
}

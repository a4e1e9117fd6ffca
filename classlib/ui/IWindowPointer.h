#pragma once

#include "IException.h"
#include "IWindow.h"

#include <memory>
#include <string>

// A pointer to a window that its owner does not delete: a control that
// deletes itself when its Qt widget is destroyed (IWindow::setDeleteOnDestroy).
// Once the window object has gone the pointer reads as null, so whoever keeps
// it can tell whether the control still exists.
template <class T> class IWindowPointer {
public:
    IWindowPointer() = default;
    IWindowPointer(T* window)
        : window(window), link(window != nullptr ? window->lifeLink() : LifeLink()),
          windowId(window != nullptr ? window->id() : 0)
    {
    }

    // Null once the window object has been deleted.
    T* get() const { return link.expired() ? nullptr : window; }
    explicit operator bool() const { return get() != nullptr; }

    // IInvalidRequest when the window object has been deleted.
    T* operator->() const
    {
        T* alive = get();
        if (alive == nullptr)
            throw IInvalidRequest("The window " + std::to_string(windowId) + " no longer exists");
        return alive;
    }

private:
    using LifeLink = std::weak_ptr<IWindow*>;

    T* window = nullptr;
    LifeLink link;
    unsigned long windowId = 0;
};

#pragma once

#include "IEvent.h"
#include "ISize.h"

// A window's size changed. A minimized frame reports 0 x 0.
class IResizeEvent : public IEvent {
public:
    explicit IResizeEvent(const IEvent& event) : IEvent(event) {}

    long newWidth() const { return parameter1().asLong(); }
    long newHeight() const { return parameter2().asLong(); }
    ISize newSize() const { return {static_cast<int>(newWidth()), static_cast<int>(newHeight())}; }
};

#pragma once

#include "IResourceId.h"

#include <memory>

class IFrameWindow;
class IWindow;

// Puts an accelerator table of the resources on a frame: while the object
// lives, the table's keys typed in the frame (or in any window inside it)
// raise their commands at the frame, dispatched at once from the key event.
// When the object ends, the table the frame had before comes back.
//
// A character entry matches the character typed (a capital letter is typed
// with Shift); a virtual-key entry matches the key with exactly the Ctrl,
// Shift and Alt state it names.
class IAccelerator {
public:
    // IAccessError when the table is not among the resources.
    IAccelerator(const IResourceId& tableId, IFrameWindow* frame);
    IAccelerator(const IAccelerator&) = delete;
    IAccelerator& operator=(const IAccelerator&) = delete;
    ~IAccelerator();

private:
    std::weak_ptr<IWindow*> frameLink;
};

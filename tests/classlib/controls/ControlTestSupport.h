#pragma once

#include "IFrameWindow.h"
#include "IHandler.h"
#include "IWindow.h"

#include <QWidget>

#include <functional>
#include <string>
#include <vector>

// A plain window to hold controls, standing in for a canvas.
class PlainWindow : public IWindow {
public:
    PlainWindow(unsigned long id, IWindow* parent, IWindow* owner);
};

// Records every event of the windows it serves as text, "<type> <p1> <p2>"
// (for example "command 4005 0", "sliderArmTracking 4014 37"), and consumes
// them when asked to.
class EventRecorder : public IHandler {
public:
    explicit EventRecorder(std::vector<std::string>& log, bool consume = false) : log(log), consume(consume)
    {
    }

    // Runs inside the handling of each recorded event.
    std::function<void(const IEvent&)> onEvent;

protected:
    bool dispatchHandlerEvent(IEvent& event) override;

private:
    std::vector<std::string>& log;
    bool consume;
};

// A frame with a plain child window, owner and parent of the controls under test.
struct ControlFixtureWindows {
    IFrameWindow frame{IResourceId(1020)};
    PlainWindow canvas{1021, &frame, &frame};
};

// Bitmaps for every built-in animated-button set and for id 4029, made once
// as image files of distinct colours and put into the program's resources,
// which also serve as the class library's own.
namespace TestBitmaps {
void install();
// The colour that bitmap `id` is filled with.
QColor colourOf(unsigned long id);
} // namespace TestBitmaps

#pragma once

#include "ICommandHandler.h"
#include "IWindow.h"

#include <QCoreApplication>
#include <QWidget>

#include <functional>

#include <string>
#include <vector>

// A plain child window over a bare QWidget, standing in for a control.
class TestWindow : public IWindow {
public:
    TestWindow(unsigned long id, IWindow* parent, IWindow* owner)
    {
        initialize(new QWidget(parentWidgetFor(parent)), id, parent, owner);
    }

    // Raises a command at the owner, as a push button does when clicked.
    bool raiseCommand(unsigned long commandId)
    {
        IEvent event(IEventType::command, commandId, 0UL, this);
        return dispatchToOwner(event);
    }
    using IWindow::dispatch;
    using IWindow::minimumSizeChanged;
};

// Records the commands it sees, as "<name>:<command id>".
class RecordingCommandHandler : public ICommandHandler {
public:
    RecordingCommandHandler(std::string name, std::vector<std::string>& log, bool consume = true)
        : name(std::move(name)), log(log), consume(consume)
    {
    }

    std::function<void()> onCommand;

protected:
    bool command(ICommandEvent& event) override;
    bool systemCommand(ICommandEvent& event) override;

private:
    std::string name;
    std::vector<std::string>& log;
    bool consume;
};

// Delivers posted events and deferred deletions, without running a loop.
inline void processPendingEvents()
{
    for (int round = 0; round < 3; ++round) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
}

#pragma once

#include "IResourceLibrary.h"

#include <exception>
#include <functional>
#include <memory>

class QEventLoop;

// The program's one application object: the event loop, the resource
// libraries and where exceptions caught at Qt's boundary go.
//
// Created on first use; it creates Qt's application object when the process
// has none yet (tests create their own first).
class IApplication {
public:
    using ExceptionReporter = std::function<void(const std::exception&)>;

    static IApplication& current();

    // Runs the event loop on the calling thread until no frame window is left.
    // Returns at once when there is none.
    void run();

    // The program's own resources, filled by the program at start.
    IResourceLibrary& userResourceLibrary() { return userResources; }
    // Where the class library takes its own resources from (the animated
    // buttons' bitmap sets). The library's own, empty set until the program
    // calls setResourceLibrary(), which makes it the program's resources.
    IApplication& setResourceLibrary();
    IApplication& setResourceLibrary(IResourceLibrary& library);
    const IResourceLibrary& resourceLibrary() const { return *libraryResources; }

    // Exceptions caught where Qt calls into the class library (a handler of a
    // posted event, of a mouse click, of a resize, of an accelerator key) go
    // to the reporter. The default one writes the exception's name and text
    // to standard error. Returns the reporter it replaces.
    ExceptionReporter setExceptionReporter(ExceptionReporter reporter);
    static void reportException(const std::exception& error) noexcept;

    unsigned long frameCount() const { return frames; }

private:
    friend class IFrameWindow;
    IApplication();
    void frameCreated();
    void frameDestroyed();

    IResourceLibrary userResources;
    IResourceLibrary ownResources;
    IResourceLibrary* libraryResources = &ownResources;
    ExceptionReporter reporter;
    unsigned long frames = 0;
    QEventLoop* mainLoop = nullptr;
};

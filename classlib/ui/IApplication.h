#pragma once

#include "IResourceLibrary.h"

#include <exception>
#include <functional>
#include <memory>

class QApplication;
class QEventLoop;
class TerminationSignals;

// The program's one application object: the event loop, the resource
// libraries and where exceptions caught at Qt's boundary go.
//
// Created on first use, which needs Qt's application object: a program makes
// it with a Session at the top of main, tests make their own first.
class IApplication {
public:
    using ExceptionReporter = std::function<void(const std::exception&)>;

    // Qt's application object for one run of a program, made from main's own
    // arguments (so Qt's standard options work) and ended before main
    // returns: Qt then tears down while the process is still whole, not from
    // the C library's exit handlers after Qt's own globals have gone.
    //
    // Meanwhile SIGTERM, SIGINT and SIGHUP close the program's windows as the
    // window system's close request (Alt+F4) does, modal ones first, so the
    // program ends the way a Close ends it. Their default action is back when
    // the session ends.
    class Session {
    public:
        Session(int& argc, char** argv);
        ~Session();
        Session(const Session&) = delete;
        Session& operator=(const Session&) = delete;

    private:
        std::unique_ptr<QApplication> application;
        // Ends before Qt's application object, which its notifier needs.
        std::unique_ptr<TerminationSignals> terminationSignals;
    };

    // IInvalidRequest when the process has no Qt application object yet.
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

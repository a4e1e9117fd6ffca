#include "IApplication.h"

#include "AccessibleControls.h"
#include "IException.h"
#include "TerminationSignals.h"
#include "VisibleText.h"

#include <QApplication>
#include <QFont>
#include <QEventLoop>

#include <cstdio>
#include <string>

namespace {

// Controls draw their texts in the system's face at this size unless given a
// font of their own: small enough for the labels of a compact window (the
// main window's options) to show whole in the cells they get.
constexpr int kControlPointSize = 8;

void writeToStandardError(const std::exception& error)
{
    const auto* libraryError = dynamic_cast<const IException*>(&error);
    const std::string text = visibleText(libraryError != nullptr ? libraryError->text() : error.what());
    std::fprintf(stderr, "Kestrune: %s: %s\n", libraryError != nullptr ? libraryError->name() : "exception",
                 text.c_str());
}

} // namespace

IApplication::Session::Session(int& argc, char** argv) : application(std::make_unique<QApplication>(argc, argv))
{
    current();
    terminationSignals = std::make_unique<TerminationSignals>();
}

IApplication::Session::~Session() = default;

IApplication& IApplication::current()
{
    if (QCoreApplication::instance() == nullptr)
        throw IInvalidRequest("The class library has no application object: the program makes one at its start");
    static IApplication instance;
    return instance;
}

IApplication::IApplication() : reporter(writeToStandardError)
{
    // Frames decide when the loop ends, hidden ones included.
    QGuiApplication::setQuitOnLastWindowClosed(false);
    // Set before the first window is made, so that every widget starts with it.
    QFont font = QApplication::font();
    font.setPointSize(kControlPointSize);
    QApplication::setFont(font);
    installAccessibleControls();
}

void IApplication::run()
{
    if (frames == 0)
        return;
    QEventLoop loop;
    QEventLoop* outer = mainLoop;
    mainLoop = &loop;
    loop.exec();
    mainLoop = outer;
}

IApplication& IApplication::setResourceLibrary()
{
    libraryResources = &userResources;
    return *this;
}

IApplication& IApplication::setResourceLibrary(IResourceLibrary& library)
{
    libraryResources = &library;
    return *this;
}

IApplication::ExceptionReporter IApplication::setExceptionReporter(ExceptionReporter newReporter)
{
    ExceptionReporter old = std::move(reporter);
    reporter = newReporter ? std::move(newReporter) : ExceptionReporter(writeToStandardError);
    return old;
}

void IApplication::reportException(const std::exception& error) noexcept
{
    try {
        current().reporter(error);
    } catch (...) {
        // A failing reporter must not take the event dispatch down with it.
        writeToStandardError(error);
    }
}

void IApplication::frameCreated()
{
    ++frames;
}

void IApplication::frameDestroyed()
{
    if (frames > 0)
        --frames;
    if (frames == 0 && mainLoop != nullptr)
        mainLoop->exit(0);
}

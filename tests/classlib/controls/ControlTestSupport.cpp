/*
 * Implements the test helpers declared in ControlTestSupport.h: a window made of a bare QWidget,
 * the recorder that turns each event into a "<type> <p1> <p2>" log line, and the single-colour
 * bitmaps that the button tests load from resources.
 */
#include "ControlTestSupport.h"

#include "IApplication.h"
#include "IEvent.h"

#include <QImage>
#include <QTemporaryDir>

#include <string>

namespace {

// A type outside the switch falls through to "unknown".
const char* typeName(IEventType type)
{
    switch (type) {
    case IEventType::command:
        return "command";
    case IEventType::systemCommand:
        return "systemCommand";
    case IEventType::select:
        return "select";
    case IEventType::enter:
        return "enter";
    case IEventType::edit:
        return "edit";
    case IEventType::sliderArmTracking:
        return "sliderArmTracking";
    case IEventType::sliderArmChanged:
        return "sliderArmChanged";
    case IEventType::resize:
        return "resize";
    case IEventType::mouseClick:
        return "mouseClick";
    }
    return "unknown";
}

} // namespace

PlainWindow::PlainWindow(unsigned long id, IWindow* parent, IWindow* owner)
{
    // Creates a bare QWidget under the parent's widget and hands it, with the ids, to
    // IWindow::initialize.
    initialize(new QWidget(parentWidgetFor(parent)), id, parent, owner);
}

bool EventRecorder::dispatchHandlerEvent(IEvent& event)
{
    // Resizes and mouse events come with every widget; the tests look at the rest.
    if (event.type() == IEventType::resize || event.type() == IEventType::mouseClick)
        return false;
    // Both parameters are written as longs, for example "select 4020 0".
    log.push_back(std::string(typeName(event.type())) + " " + std::to_string(event.parameter1().asLong()) +
                  " " + std::to_string(event.parameter2().asLong()));
    // Runs after the line is logged, so the entry stays even if onEvent throws, and then consume
    // is never returned.
    if (onEvent)
        onEvent(event);
    // Tells the dispatcher whether the event counts as handled; skipped resize and mouseClick
    // events return false.
    return consume;
}

namespace TestBitmaps {

QColor colourOf(unsigned long id)
{
    // The hue steps by 37 degrees per id, wrapped into 0..359, at saturation 255 and value 200.
    // For id 4029, 4029 × 37 = 149073, and 149073 mod 360 = 33.
    return QColor::fromHsv(static_cast<int>((id * 37) % 360), 255, 200);
}

void install()
{
    // Both are static: the directory, and with it the image files, outlives this call while
    // resources refer to the paths, and `done` makes every later call return at once.
    static QTemporaryDir directory;
    static bool done = false;
    if (done)
        return;
    done = true;
    IResourceLibrary& resources = IApplication::current().userResourceLibrary();
    // Writes each bitmap as a PNG named by its id and registers it under that id.
    auto add = [&](unsigned long id, QSize size) {
        QImage image(size, QImage::Format_RGB32);
        image.fill(colourOf(id));
        const QString path = directory.filePath(QString::number(id) + ".png");
        image.save(path);
        resources.addBitmap(id, path.toStdString());
    };
    // Adds three bitmaps of 15 by 15, twelve of 26 by 12, five of 29 by 15, and 4029 at 15 by 20.
    for (unsigned long id : {28950ul, 28953ul, 28956ul})
        add(id, {15, 15});
    for (unsigned long id = 28957; id <= 28968; ++id)
        add(id, {26, 12});
    for (unsigned long id = 28969; id <= 28973; ++id)
        add(id, {29, 15});
    add(4029, {15, 20});
    IApplication::current().setResourceLibrary();
}

} // namespace TestBitmaps

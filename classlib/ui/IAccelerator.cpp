/*
 * Turns key presses into accelerator commands. Constructing an IAccelerator loads a table from the
 * resources, installs one application-wide filter and pushes the table onto the frame. The filter
 * finds the frame of the pressed key's top-level widget and tests each entry in table order. It
 * sends the first match's command to that frame. Destruction removes the table only while the
 * frame's life link still holds.
 */
#include "IAccelerator.h"

#include "IApplication.h"
#include "IException.h"
#include "IFrameWindow.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

namespace {

int qtKeyFor(IVirtualKey key)
{
    switch (key) {
    case IVirtualKey::backspace:
        return Qt::Key_Backspace;
    case IVirtualKey::tab:
        return Qt::Key_Tab;
    case IVirtualKey::enter:
        return Qt::Key_Return;
    case IVirtualKey::escape:
        return Qt::Key_Escape;
    case IVirtualKey::pause:
        return Qt::Key_Pause;
    case IVirtualKey::pageUp:
        return Qt::Key_PageUp;
    case IVirtualKey::pageDown:
        return Qt::Key_PageDown;
    case IVirtualKey::home:
        return Qt::Key_Home;
    case IVirtualKey::end:
        return Qt::Key_End;
    case IVirtualKey::left:
        return Qt::Key_Left;
    case IVirtualKey::right:
        return Qt::Key_Right;
    case IVirtualKey::up:
        return Qt::Key_Up;
    case IVirtualKey::down:
        return Qt::Key_Down;
    case IVirtualKey::insert:
        return Qt::Key_Insert;
    case IVirtualKey::deleteKey:
        return Qt::Key_Delete;
    }
    return 0;
}

bool matches(const IAcceleratorEntry& entry, const QKeyEvent& key)
{
    const Qt::KeyboardModifiers mods = key.modifiers();
    const bool ctrl = mods.testFlag(Qt::ControlModifier);
    const bool alt = mods.testFlag(Qt::AltModifier);
    const bool shift = mods.testFlag(Qt::ShiftModifier);
    // Virtual keys compare all three modifiers exactly, so Ctrl+Left does not match a plain Left
    // entry.
    if (entry.kind == IAcceleratorEntry::Kind::virtualKey) {
        // The Enter of the keypad is the same key as Return.
        const int pressed = key.key() == Qt::Key_Enter ? Qt::Key_Return : key.key();
        return pressed == qtKeyFor(entry.key) && ctrl == entry.ctrl && alt == entry.alt &&
               shift == entry.shift;
    }
    // Shift is already part of the character typed; Ctrl and Alt must match.
    const QList<uint> typed = key.text().toUcs4();
    // Only a press that types exactly one code point can match; Shift is ignored, so an 'A' entry
    // matches Shift+a.
    if (typed.size() != 1 || ctrl != entry.ctrl || alt != entry.alt)
        return false;
    return typed.front() == static_cast<uint>(entry.character);
}

// Watches every key press of the application and looks it up in the table of
// the frame that the receiving widget belongs to.
class AcceleratorFilter : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress || !watched->isWidgetType())
            return false;
        auto* frame =
            dynamic_cast<IFrameWindow*>(IWindow::windowFor(static_cast<QWidget*>(watched)->window()));
        if (frame == nullptr || !frame->isValid())
            return false;
        const std::vector<IAcceleratorEntry>* table = frame->acceleratorTable();
        if (table == nullptr)
            return false;
        const auto& key = *static_cast<QKeyEvent*>(event);
        // Entries are tried in table order and the first match wins.
        for (const IAcceleratorEntry& entry : *table) {
            if (!matches(entry, key))
                continue;
            // Taken: the key goes to no widget, nor on to the parents.
            event->accept();
            // The command is sent while Qt is still dispatching the key event, so no exception may
            // leave here.
            try {
                frame->sendEvent(IEventType::command, entry.command, 0UL);
            } catch (const std::exception& error) {
                IApplication::reportException(error);
            } catch (...) {
                IApplication::reportException(
                    IException("An exception of unknown type left a command handler"));
            }
            return true;
        }
        return false;
    }
};

void installFilterOnce()
{
    // A single filter serves every accelerator; parented to the application object, it goes when
    // that object does.
    static AcceleratorFilter* filter = nullptr;
    if (filter != nullptr)
        return;
    filter = new AcceleratorFilter(QCoreApplication::instance());
    QCoreApplication::instance()->installEventFilter(filter);
}

} // namespace

IAccelerator::IAccelerator(const IResourceId& tableId, IFrameWindow* frame)
{
    if (frame == nullptr)
        throw IInvalidParameter("No frame given for accelerator table " + std::to_string(tableId.id()));
    // The table is loaded before anything else changes, so a missing table throws with the frame
    // untouched.
    std::vector<IAcceleratorEntry> entries = tableId.resourceLibrary().acceleratorTable(tableId.id());
    installFilterOnce();
    frame->pushAccelerator(this, std::move(entries));
    // Kept weak so the destructor can tell whether the frame still exists.
    frameLink = frame->lifeLink();
}

IAccelerator::~IAccelerator()
{
    if (const auto frame = frameLink.lock())
        static_cast<IFrameWindow*>(*frame)->removeAccelerator(this);
}

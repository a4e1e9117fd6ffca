/*
 * Maps each class-library window onto one Qt widget, keeps a static map from widget to window, and
 * routes events from Qt and from callers to the attached handlers. A subclass constructor creates
 * the widget and calls initialize. initialize registers the widget, installs an IWindowHook on it,
 * and links parent and owner through weak copies of their shared link cell, so a deleted parent
 * reads as null. Events go through dispatch: handlers newest first, then defaultProcessing, which
 * passes commands on to the owner. When the widget dies first, the hook's destructor calls
 * hookGone, which empties the object and may delete it; when the object is deleted first, its
 * destructor goes through destroyWidget instead.
 */
#include "IWindow.h"

#include "IApplication.h"
#include "IException.h"
#include "IHandler.h"
#include "IMouseClickEvent.h"
#include "IResizeEvent.h"
#include "IWindowHook.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QScreen>
#include <QWidget>

#include <algorithm>
#include <bit>
#include <unordered_map>

namespace {

// Widget-to-window map shared by all windows, built on first use. Entries are added in initialize
// and removed in hookGone or destroyWidget, so windowFor returns null for a widget that no window
// holds or whose window has let it go.
std::unordered_map<const QWidget*, IWindow*>& registry()
{
    static std::unordered_map<const QWidget*, IWindow*> windows;
    return windows;
}

// Maps the one button that changed to a bit: left 1, right 2, middle 4. Any other button gives 0,
// which qtMouseEvent treats as not handled.
unsigned buttonBit(Qt::MouseButton button)
{
    switch (button) {
    case Qt::LeftButton:
        return 1;
    case Qt::RightButton:
        return 2;
    case Qt::MiddleButton:
        return 4;
    default:
        return 0;
    }
}

// The same bits for every button currently held; a right press while left is held gives 1 | 2 = 3.
unsigned heldBits(Qt::MouseButtons buttons)
{
    return (buttons & Qt::LeftButton ? 1u : 0u) | (buttons & Qt::RightButton ? 2u : 0u) |
           (buttons & Qt::MiddleButton ? 4u : 0u);
}

// Inverse of buttonBit for a single bit. Callers pass 1, 2 or 4, so the default case is reached
// only for 4.
IMouseClickEvent::MouseButton buttonFor(unsigned bit)
{
    switch (bit) {
    case 1:
        return IMouseClickEvent::button1;
    case 2:
        return IMouseClickEvent::button2;
    default:
        return IMouseClickEvent::button3;
    }
}

} // namespace

// link is a shared cell holding this object's address. Weak copies of it (parentLink, ownerLink,
// lifeLink and the local alive checks) expire once the object is deleted, because the object holds
// the only shared owner in this code.
IWindow::IWindow() : link(std::make_shared<IWindow*>(this))
{
    // Widgets need the application object; the player never creates one itself.
    IApplication::current();
}

// The desktop pseudo-window has no widget and makes no application call here; desktopWindow makes
// that call before constructing it.
IWindow::IWindow(DesktopTag) : link(std::make_shared<IWindow*>(this)), desktop(true) {}

// inDestructor is set first so that hookGone, run from the widget's deletion inside destroyWidget,
// does not delete this object a second time. Handlers are detached before the widget goes.
IWindow::~IWindow()
{
    inDestructor = true;
    detachAllHandlers();
    destroyWidget();
}

// A function-local static, constructed on the first call after the application object exists;
// every caller gets the same pointer.
IWindow* IWindow::desktopWindow()
{
    IApplication::current();
    static IWindow desktopPseudoWindow{DesktopTag{}};
    return &desktopPseudoWindow;
}

// Precondition: called once, with a non-null widget, before the window is used. The registry entry
// and the hook are set up before childAdded, so the parent is told about a child that is fully
// connected.
void IWindow::initialize(QWidget* widget, unsigned long id, IWindow* parent, IWindow* owner)
{
    Q_ASSERT(qtWidget == nullptr && widget != nullptr);
    qtWidget = widget;
    windowId = id;
    // A desktop parent or owner is recorded as none, so parent() and owner() return null for it.
    if (parent != nullptr && !parent->desktop)
        parentLink = parent->link;
    if (owner != nullptr && !owner->desktop)
        ownerLink = owner->link;
    registry()[widget] = this;
    // The hook becomes a Qt child of the widget and filters its events; its destructor calls
    // hookGone when the widget is deleted.
    hook = new IWindowHook(widget, this);
    if (!widget->isWindow())
        widget->show();
    if (IWindow* p = this->parent())
        p->childAdded(this);
}

IWindow* IWindow::parent() const
{
    // lock gives an empty pointer once the parent object has been deleted, so this returns null
    // rather than a dangling address.
    const auto p = parentLink.lock();
    return p ? *p : nullptr;
}

IWindow* IWindow::owner() const
{
    const auto o = ownerLink.lock();
    return o ? *o : nullptr;
}

IWindow* IWindow::windowFor(const QWidget* widget)
{
    const auto it = registry().find(widget);
    return it == registry().end() ? nullptr : it->second;
}

QWidget* IWindow::parentWidgetFor(const IWindow* parent)
{
    // Desktop or no parent gives a top-level Qt widget; otherwise the parent picks the holder
    // through childParentWidget, which subclasses may override.
    if (parent == nullptr || parent->desktop)
        return nullptr;
    return parent->childParentWidget();
}

QWidget* IWindow::childParentWidget() const
{
    return qtWidget;
}

IWindow& IWindow::setDeleteOnDestroy(bool deleteIt)
{
    deleteOnDestroy = deleteIt;
    return *this;
}

bool IWindow::isValid() const
{
    // False after the widget is gone, and also while a scheduled destroy is pending even though
    // the widget still exists then.
    return qtWidget != nullptr && !destroyPending;
}

IWindow& IWindow::enable(bool enabled)
{
    if (qtWidget != nullptr)
        qtWidget->setEnabled(enabled);
    return *this;
}

bool IWindow::isEnabled() const
{
    return qtWidget != nullptr && qtWidget->isEnabled();
}

IWindow& IWindow::show(bool visible)
{
    if (qtWidget != nullptr)
        qtWidget->setVisible(visible);
    return *this;
}

bool IWindow::isVisible() const
{
    return qtWidget != nullptr && qtWidget->isVisible();
}

IWindow& IWindow::setFocus()
{
    if (qtWidget != nullptr) {
        // A top-level widget is activated before the focus is given to focusTarget, which a
        // subclass may point at another widget.
        if (qtWidget->isWindow())
            qtWidget->activateWindow();
        focusTarget()->setFocus(Qt::OtherFocusReason);
    }
    return *this;
}

QWidget* IWindow::focusTarget() const
{
    return qtWidget;
}

bool IWindow::hasFocus() const
{
    return qtWidget != nullptr && qtWidget->hasFocus();
}

IWindow& IWindow::setMinimumSize(const ISize& size)
{
    // Setting the same value again returns early, so the parent is not asked to lay out again.
    if (explicitMinimum == size)
        return *this;
    explicitMinimum = size;
    minimumSizeChanged();
    return *this;
}

ISize IWindow::minimumSize() const
{
    // An explicit minimum wins even when it is smaller than Qt's hints.
    return explicitMinimum ? *explicitMinimum : calcMinimumSize();
}

ISize IWindow::calcMinimumSize() const
{
    if (qtWidget == nullptr)
        return {};
    const QSize hint = qtWidget->sizeHint();
    const QSize least = qtWidget->minimumSizeHint();
    // Takes the larger of size hint and minimum size hint on each axis, never below 0. Example:
    // hint 80 x 20 and minimum hint 60 x 24 give 80 x 24. An invalid Qt hint is -1 x -1 and so
    // drops out.
    return {std::max({0, hint.width(), least.width()}), std::max({0, hint.height(), least.height()})};
}

void IWindow::minimumSizeChanged()
{
    IWindow* p = parent();
    if (p != nullptr)
        p->childMinimumSizeChanged(this);
    // A window placed elsewhere than in its parent (a title-bar extension
    // moved to the frame) also tells the window that now holds it.
    if (qtWidget != nullptr && qtWidget->parentWidget() != nullptr) {
        // The window whose widget currently holds this one as Qt parent; null when that parent
        // widget belongs to no library window.
        IWindow* holder = windowFor(qtWidget->parentWidget());
        if (holder != nullptr && holder != p)
            holder->childMinimumSizeChanged(this);
    }
}

// The default notifications do nothing; subclasses that lay out children override them.
void IWindow::childMinimumSizeChanged(IWindow*) {}

void IWindow::childAdded(IWindow*) {}

void IWindow::childDestroyed(IWindow*) {}

void IWindow::widgetResized() {}

void IWindow::fontChanged() {}

void IWindow::widgetDestroyed() {}

IWindow& IWindow::setForegroundColor(const IColor& color)
{
    // The colour is stored even without a widget, so foregroundColor still returns it afterwards.
    foreground = color;
    if (qtWidget != nullptr) {
        QPalette palette = qtWidget->palette();
        const QColor c(color.redMix(), color.greenMix(), color.blueMix());
        // Three palette roles cover label text, button text and editable text.
        for (auto role : {QPalette::WindowText, QPalette::ButtonText, QPalette::Text})
            palette.setColor(role, c);
        qtWidget->setPalette(palette);
    }
    return *this;
}

IWindow& IWindow::setBackgroundColor(const IColor& color)
{
    background = color;
    if (qtWidget != nullptr) {
        QPalette palette = qtWidget->palette();
        const QColor c(color.redMix(), color.greenMix(), color.blueMix());
        for (auto role : {QPalette::Window, QPalette::Button, QPalette::Base})
            palette.setColor(role, c);
        qtWidget->setPalette(palette);
        // Without autoFillBackground a child widget does not paint its Window role, so the new
        // background would not show.
        qtWidget->setAutoFillBackground(true);
    }
    return *this;
}

IColor IWindow::foregroundColor() const
{
    // A set colour comes back as set; otherwise the palette's colour is read, or black when there
    // is no widget.
    if (foreground)
        return *foreground;
    const QColor c =
        qtWidget != nullptr ? qtWidget->palette().color(QPalette::WindowText) : QColor(Qt::black);
    return IColor(static_cast<std::uint8_t>(c.red()), static_cast<std::uint8_t>(c.green()),
                  static_cast<std::uint8_t>(c.blue()));
}

IColor IWindow::backgroundColor() const
{
    if (background)
        return *background;
    const QColor c = qtWidget != nullptr ? qtWidget->palette().color(QPalette::Window) : QColor(Qt::white);
    return IColor(static_cast<std::uint8_t>(c.red()), static_cast<std::uint8_t>(c.green()),
                  static_cast<std::uint8_t>(c.blue()));
}

IWindow& IWindow::setText(const IString& text)
{
    // Kept in the object, so text() still answers after the widget is gone.
    windowText = text;
    if (qtWidget != nullptr)
        qtWidget->setWindowTitle(QString::fromStdString(text));
    return *this;
}

IString IWindow::text() const
{
    return windowText;
}

ISize IWindow::size() const
{
    // The desktop reports the primary screen's full geometry, or 0 x 0 when there is no screen.
    if (desktop) {
        const QScreen* screen = QGuiApplication::primaryScreen();
        return screen != nullptr ? ISize(screen->geometry().width(), screen->geometry().height()) : ISize();
    }
    if (qtWidget == nullptr)
        return {};
    return {qtWidget->width(), qtWidget->height()};
}

IWindow& IWindow::sizeTo(const ISize& size)
{
    if (qtWidget != nullptr) {
        qtWidget->resize(size.width(), size.height());
        // Called directly because a hidden widget gets its resize event only when shown; a visible
        // widget later runs widgetResized again through qtResized.
        widgetResized();
    }
    return *this;
}

void IWindow::placeWidget(int x, int y, int width, int height)
{
    if (qtWidget == nullptr)
        return;
    // Negative sizes are clamped to 0; an unchanged geometry returns early, so subclasses are not
    // laid out again.
    const QRect wanted(x, y, std::max(0, width), std::max(0, height));
    if (qtWidget->geometry() == wanted)
        return;
    qtWidget->setGeometry(wanted);
    widgetResized();
}

void IWindow::postEvent(EventType type, IEventParameter1 parameter1, IEventParameter2 parameter2)
{
    // A pending destroy counts as gone: the hook still exists, but the widget is already marked
    // for deletion.
    if (hook == nullptr || destroyPending)
        throw IInvalidRequest("Cannot post event " + std::to_string(static_cast<unsigned long>(type)) +
                              " to window " + std::to_string(windowId) + ": the window no longer exists");
    hook->post(type, parameter1, parameter2);
}

bool IWindow::sendEvent(EventType type, IEventParameter1 parameter1, IEventParameter2 parameter2)
{
    IEvent event(type, parameter1, parameter2);
    return dispatch(event);
}

bool IWindow::dispatch(IEvent& event)
{
    event.setWindow(this);
    // Expires if a handler deletes this window; from then on no member may be touched, and the
    // event counts as consumed.
    const std::weak_ptr<IWindow*> alive = link;
    // Handlers may attach, detach or end while one of them runs: walk a copy
    // and skip those that left meanwhile.
    const std::vector<IHandler*> snapshot = handlers;
    for (IHandler* handler : snapshot) {
        // Skips handlers that an earlier handler removed during this same dispatch.
        if (std::find(handlers.begin(), handlers.end(), handler) == handlers.end())
            continue;
        const bool consumed = handler->dispatchHandlerEvent(event);
        if (alive.expired())
            return true;
        if (consumed)
            return true;
        // Set again before the next handler runs, in case the previous one changed the event's
        // window.
        event.setWindow(this);
    }
    return defaultProcessing(event);
}

bool IWindow::dispatchToOwner(IEvent& event)
{
    IWindow* o = owner();
    return o != nullptr && o->dispatch(event);
}

bool IWindow::dispatchSafely(IEvent& event) noexcept
{
    // Any exception is reported through IApplication, and the event then counts as not consumed.
    try {
        return dispatch(event);
    } catch (const std::exception& error) {
        IApplication::reportException(error);
    } catch (...) {
        IApplication::reportException(IException("An exception of unknown type left an event handler"));
    }
    return false;
}

bool IWindow::defaultProcessing(IEvent& event)
{
    // Only commands and system commands go up. For example, a control's command that none of its
    // handlers consumes is offered to the owner's handlers, then to the owner's defaultProcessing,
    // and so on.
    if (event.type() == IEventType::command || event.type() == IEventType::systemCommand)
        return dispatchToOwner(event);
    return false;
}

void IWindow::addHandler(IHandler* handler)
{
    // Inserted at the front so the newest handler sees events first. Adding a handler twice lists
    // it twice; removeHandler erases every copy.
    handlers.insert(handlers.begin(), handler);
}

void IWindow::removeHandler(IHandler* handler)
{
    std::erase(handlers, handler);
}

void IWindow::detachAllHandlers()
{
    // Iterates a copy, because the list may change while each handler is told.
    const std::vector<IHandler*> attached = handlers;
    for (IHandler* handler : attached)
        handler->stopHandlingEventsFor(this);
}

void IWindow::destroyWidget()
{
    // Set here as well, so that a direct call also blocks the self-delete in hookGone.
    inDestructor = true;
    if (qtWidget == nullptr)
        return;
    QWidget* widget = qtWidget;
    // The hook's destructor runs inside and calls hookGone.
    delete widget;
    if (qtWidget != nullptr) {
        // No hook was reached (it was deleted earlier); forget the widget anyway.
        registry().erase(qtWidget);
        qtWidget = nullptr;
    }
}

void IWindow::scheduleDestroy()
{
    // A second call while a destroy is pending, or a call with no widget, does nothing.
    // deleteLater defers the deletion to the event loop, where the hook's destructor then calls
    // hookGone.
    if (qtWidget == nullptr || destroyPending)
        return;
    destroyPending = true;
    qtWidget->hide();
    qtWidget->deleteLater();
}

void IWindow::hookGone()
{
    // Order matters. The state is cleared first so that handlers, subclasses and the parent all
    // see an invalid window, and destroyPending is reset because the destroy has happened. The
    // object deletes itself last, and only if delete-on-destroy is set, it is not already in its
    // destructor, and none of the calls above deleted it.
    registry().erase(qtWidget);
    qtWidget = nullptr;
    hook = nullptr;
    destroyPending = false;
    const std::weak_ptr<IWindow*> alive = link;
    detachAllHandlers();
    widgetDestroyed();
    if (IWindow* p = parent())
        p->childDestroyed(this);
    if (deleteOnDestroy && !inDestructor && !alive.expired())
        delete this;
}

ISize IWindow::reportedSize() const
{
    return size();
}

void IWindow::qtResized()
{
    // Lays out first, then handlers receive a resize event carrying reportedSize's width and
    // height as its two parameters.
    widgetResized();
    const ISize reported = reportedSize();
    IEvent event(IEventType::resize, reported.width(), reported.height());
    dispatchSafely(event);
}

bool IWindow::qtMouseEvent(QMouseEvent* qtEvent)
{
    const unsigned bit = buttonBit(qtEvent->button());
    if (bit == 0)
        return false;
    const std::weak_ptr<IWindow*> alive = link;
    // The changed button is ORed in because on a release Qt no longer lists it as held. More than
    // one bit means a chord: a right release while left is held gives 3, which has two bits, so
    // buttonChord.
    const unsigned held = heldBits(qtEvent->buttons()) | bit;
    const auto button = std::popcount(held) > 1 ? IMouseClickEvent::buttonChord : buttonFor(bit);

    switch (qtEvent->type()) {
    case QEvent::MouseButtonPress: {
        // Remembered so that the release can tell whether the press also happened on this widget.
        pressedButtons |= bit;
        IMouseClickEvent event(button, IMouseClickEvent::down, this);
        return dispatchSafely(event);
    }
    case QEvent::MouseButtonDblClick: {
        // The second press of a double click: it starts no click.
        IMouseClickEvent event(button, IMouseClickEvent::doubleClick, this);
        return dispatchSafely(event);
    }
    case QEvent::MouseButtonRelease: {
        // A click needs a press recorded here and a release inside the widget's rectangle.
        // Example: press at (5,5), then release at (200,5) on a widget 100 wide gives an up event
        // but no click.
        const bool clicked = (pressedButtons & bit) != 0 && qtWidget != nullptr &&
                             qtWidget->rect().contains(qtEvent->position().toPoint());
        pressedButtons &= ~bit;
        IMouseClickEvent upEvent(button, IMouseClickEvent::up, this);
        bool consumed = dispatchSafely(upEvent);
        // No click event is sent if a handler of the up event deleted the window.
        if (clicked && !alive.expired()) {
            IMouseClickEvent clickEvent(button, IMouseClickEvent::click, this);
            // The click is dispatched even when the up event was consumed; the result is true if
            // either event was consumed.
            consumed = dispatchSafely(clickEvent) || consumed;
        }
        return consumed;
    }
    default:
        return false;
    }
}

void IWindow::qtPostedEvent(IEvent& event)
{
    dispatchSafely(event);
}

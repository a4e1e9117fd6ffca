#pragma once

#include "IColor.h"
#include "IEvent.h"
#include "ISize.h"
#include "IString.h"

#include <memory>
#include <optional>
#include <vector>

class IHandler;
class IWindowHook;
class QMouseEvent;
class QWidget;

// A window of the class library: stands for exactly one Qt widget.
//
// Events: a window offers each event to its attached handlers, newest first;
// the first handler that returns true consumes it, otherwise the window's
// defaultProcessing runs. A command that no handler of a control consumes goes
// on to the control's owner, and so on up to the frame.
//
// Lifetime: the object and its Qt widget may end in either order. When the
// widget is destroyed first (a frame closes and takes its children along),
// the object stays as an empty shell: isValid() is false, its handlers are
// detached, setters do nothing, and a window marked delete-on-destroy deletes
// itself. Deleting the object destroys its widget if that still exists.
//
// Exceptions: sendEvent and dispatch let a handler's exception reach the
// caller. Where Qt calls in (posted events, mouse, resize, close, keys) the
// exception is caught and handed to IApplication's exception reporter.
class IWindow {
public:
    using EventType = IEventType;

    IWindow(const IWindow&) = delete;
    IWindow& operator=(const IWindow&) = delete;
    virtual ~IWindow();

    // The screen as a window: its size is the screen's size. Windows given it
    // as parent or owner have none.
    static IWindow* desktopWindow();

    unsigned long id() const { return windowId; }
    IWindow* parent() const;
    IWindow* owner() const;

    // The object deletes itself after its Qt widget has been destroyed.
    IWindow& setDeleteOnDestroy(bool deleteOnDestroy = true);
    bool isDeleteOnDestroy() const { return deleteOnDestroy; }
    // The window still exists (not destroyed, not closing).
    bool isValid() const;

    IWindow& enable(bool enabled = true);
    IWindow& disable() { return enable(false); }
    bool isEnabled() const;
    virtual IWindow& show(bool visible = true);
    IWindow& hide() { return show(false); }
    // Shown, and so are all its parents.
    bool isVisible() const;
    IWindow& setFocus();
    bool hasFocus() const;

    // The least size a canvas gives the window; replaces the natural minimum.
    IWindow& setMinimumSize(const ISize& size);
    ISize minimumSize() const;

    IWindow& setForegroundColor(const IColor& color);
    IWindow& setBackgroundColor(const IColor& color);
    IColor foregroundColor() const;
    IColor backgroundColor() const;

    virtual IWindow& setText(const IString& text);
    virtual IString text() const;

    ISize size() const;
    virtual IWindow& sizeTo(const ISize& size);

    // Queued: dispatched after the current handler has returned, behind the
    // events already waiting, in posting order. IInvalidRequest when the
    // window has been destroyed.
    void postEvent(EventType type, IEventParameter1 parameter1 = {}, IEventParameter2 parameter2 = {});
    // Dispatched at once; true when consumed.
    bool sendEvent(EventType type, IEventParameter1 parameter1 = {}, IEventParameter2 parameter2 = {});

    // ---- Class-library internals (not for the player's code) ----

    QWidget* widget() const { return qtWidget; }
    static IWindow* windowFor(const QWidget* widget);
    // The Qt parent for the widgets of child windows created with `parent`
    // (none for the desktop and for no parent).
    static QWidget* parentWidgetFor(const IWindow* parent);
    // Sets the widget's place inside its Qt parent and lays the window out for
    // it at once (a hidden widget gets its resize event only when shown).
    void placeWidget(int x, int y, int width, int height);
    // Expires when this object is deleted.
    std::weak_ptr<IWindow*> lifeLink() const { return link; }

protected:
    IWindow();
    // Called once by the subclass constructor with the widget it created.
    // Child widgets (not Qt windows) are shown; Qt windows stay hidden.
    void initialize(QWidget* widget, unsigned long id, IWindow* parent, IWindow* owner);

    // Handlers newest first, then defaultProcessing; true when consumed.
    // Exceptions pass through.
    bool dispatch(IEvent& event);
    // Dispatches the event at the owner (none: not consumed).
    bool dispatchToOwner(IEvent& event);
    // For Qt slots and event overrides: never throws.
    bool dispatchSafely(IEvent& event) noexcept;

    // Commands and system commands go on to the owner.
    virtual bool defaultProcessing(IEvent& event);
    // The minimum when none is set: Qt's size hint of the widget.
    virtual ISize calcMinimumSize() const;
    // Tells the parent (canvas, frame or view port) to lay out again.
    void minimumSizeChanged();

    virtual void childMinimumSizeChanged(IWindow* child);
    virtual void childAdded(IWindow* child);
    // The child's widget is gone; this window's widget may be going too.
    virtual void childDestroyed(IWindow* child);
    virtual QWidget* childParentWidget() const;
    virtual void widgetResized();
    virtual void fontChanged();
    // After the widget is gone, before a delete-on-destroy. A subclass that
    // relies on it destroys the widget in its own destructor (destroyWidget).
    virtual void widgetDestroyed();

    // For destructors only: the object is being deleted already, so a
    // delete-on-destroy must not delete it a second time.
    void destroyWidget();
    // Hides the widget and destroys it once control is back in the event loop.
    void scheduleDestroy();
    // The size that resize events report (a minimized frame reports 0 x 0).
    virtual ISize reportedSize() const;
    // The widget that takes the keyboard focus when the window is given it:
    // its own, unless a subclass passes the focus on.
    virtual QWidget* focusTarget() const;

private:
    friend class IHandler;
    friend class IWindowHook;
    struct DesktopTag {};
    explicit IWindow(DesktopTag);

    void addHandler(IHandler* handler);
    void removeHandler(IHandler* handler);
    void detachAllHandlers();
    void hookGone();
    void qtResized();
    bool qtMouseEvent(QMouseEvent* event);
    void qtPostedEvent(IEvent& event);

    std::shared_ptr<IWindow*> link;
    std::weak_ptr<IWindow*> parentLink;
    std::weak_ptr<IWindow*> ownerLink;
    QWidget* qtWidget = nullptr;
    IWindowHook* hook = nullptr;
    unsigned long windowId = 0;
    bool deleteOnDestroy = false;
    bool destroyPending = false;
    bool inDestructor = false;
    bool desktop = false;
    unsigned pressedButtons = 0;
    std::optional<ISize> explicitMinimum;
    std::optional<IColor> foreground;
    std::optional<IColor> background;
    IString windowText;
    std::vector<IHandler*> handlers; // newest first
};

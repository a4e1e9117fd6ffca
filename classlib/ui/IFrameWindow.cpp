/*
 * Builds a top-level frame on a Qt window, either from a title and style or from a dialog template
 * scaled by its font's dialog units, and lays it out as a row of title-bar extensions, with the
 * title painted between the left and right ones and the client filling the rest. FrameWidget hands
 * painting, its size hint and unclaimed key presses back to the frame through callbacks. Each
 * built frame is counted once with the application and uncounted when its widget goes. showModally
 * runs a nested event loop that dismiss, closeNow or the widget's destruction ends. Rectangles
 * count y upward from the primary screen's bottom.
 */
#include "IFrameWindow.h"

#include "DialogItems.h"
#include "DialogUnits.h"
#include "IApplication.h"
#include "IControl.h"
#include "IException.h"

#include <QEventLoop>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QScreen>
#include <QWidget>

#include <algorithm>
#include <functional>

namespace {

// A function-local static, so setDefaultStyle changes the style of every frame built afterwards;
// it starts with a title bar, system menu, both buttons, a sizing border and a window list.
IFrameWindow::Style& currentDefaultStyle()
{
    static IFrameWindow::Style style = IFrameWindow::titleBar | IFrameWindow::systemMenu |
                                       IFrameWindow::minimizeButton | IFrameWindow::maximizeButton |
                                       IFrameWindow::sizingBorder | IFrameWindow::windowList;
    return style;
}

// The frame's Qt window: paints the title row, sizes itself to the frame and
// sees the key presses that no window inside it took.
class FrameWidget : public QWidget {
public:
    FrameWidget(QWidget* ownerWidget, Qt::WindowFlags flags) : QWidget(ownerWidget, flags) {}

    // IFrameWindow::build sets each callback; when one is unset, the widget falls back to
    // QWidget's own behaviour.
    std::function<void(QPainter&)> paintRow;
    std::function<QSize()> hint;
    std::function<bool(const QKeyEvent&)> keyPressed;

    QSize sizeHint() const override { return hint ? hint() : QWidget::sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        if (!paintRow)
            return;
        QPainter painter(this);
        paintRow(painter);
    }

    void keyPressEvent(QKeyEvent* event) override
    {
        // A key the frame claims stops here; any other goes on to QWidget's default handling.
        if (keyPressed && keyPressed(*event))
            return;
        QWidget::keyPressEvent(event);
    }
};

Qt::WindowFlags flagsFor(const IFrameWindow::Style& style)
{
    // CustomizeWindowHint turns off the platform's default decorations, so only the hints added
    // below appear: a style without systemMenu, for example, gets no close button.
    Qt::WindowFlags flags = Qt::Window | Qt::CustomizeWindowHint;
    if (style.contains(IFrameWindow::titleBar))
        flags |= Qt::WindowTitleHint;
    if (style.contains(IFrameWindow::systemMenu))
        flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    if (style.contains(IFrameWindow::minimizeButton))
        flags |= Qt::WindowMinimizeButtonHint;
    if (style.contains(IFrameWindow::maximizeButton))
        flags |= Qt::WindowMaximizeButtonHint;
    return flags;
}

IString titleFromResource(const IResourceId& resId)
{
    const IResourceLibrary& library = resId.resourceLibrary();
    // A missing string gives an empty title, not an error.
    return library.hasString(resId.id()) ? library.loadString(resId.id()) : IString();
}

constexpr int kSeparatorWidth = 1;

// The rectangle of the window's top-level window, on the screen.
IRectangle screenRectOf(const IWindow& window)
{
    if (window.widget() == nullptr)
        return {};
    const QRect g = window.widget()->window()->geometry();
    // Turns Qt's downward y into an upward one: on a screen 1080 high, a window at y 100 that is
    // 300 high has its bottom at 1080 - 400 = 680 and its top at 980.
    const int bottom = IFrameWindow::screenHeight() - (g.y() + g.height());
    return {g.x(), bottom, g.x() + g.width(), bottom + g.height()};
}

} // namespace

IFrameWindow::Style IFrameWindow::defaultStyle()
{
    return currentDefaultStyle();
}

void IFrameWindow::setDefaultStyle(const Style& style)
{
    currentDefaultStyle() = style;
}

IFrameWindow::IFrameWindow(const IResourceId& resId, const Style& style)
{
    build(titleFromResource(resId), resId.id(), nullptr, style);
}

IFrameWindow::IFrameWindow(const IString& title, const IResourceId& resId, const Style& style)
{
    build(title, resId.id(), nullptr, style);
}

IFrameWindow::IFrameWindow(const IResourceId& resId, IWindow* owner, FrameSource source, const Style& style)
{
    load(resId, owner, source, style);
}

IFrameWindow::IFrameWindow() = default;

IFrameWindow& IFrameWindow::tryToLoadDialog(const IResourceId& resId, IWindow* parent, IWindow* owner,
                                            FrameSource source)
{
    // A frame gets its window only once; both the widget and the application count show that it
    // already has one.
    if (widget() != nullptr || counted)
        throw IInvalidRequest("Frame " + std::to_string(id()) +
                              " already has a window; it cannot load dialog " + std::to_string(resId.id()));
    // Only the desktop or no parent is accepted, and the parent is not passed on: the frame is
    // always built top-level.
    if (parent != nullptr && parent != desktopWindow())
        throw IInvalidParameter("Dialog " + std::to_string(resId.id()) +
                                " is a top-level frame: its parent can only be the desktop");
    load(resId, owner, source, defaultStyle());
    return *this;
}

void IFrameWindow::load(const IResourceId& resId, IWindow* owner, FrameSource source, const Style& style)
{
    const IResourceLibrary& library = resId.resourceLibrary();
    // With noDialogResource the template is ignored; otherwise an existing template wins. Only
    // dialogResource makes a missing template an error; any other source falls back to a plain
    // frame with the given style.
    if (source != FrameSource::noDialogResource && library.hasDialogTemplate(resId.id())) {
        buildFromTemplate(library.dialogTemplate(resId.id()), resId.id(), owner);
        return;
    }
    if (source == FrameSource::dialogResource)
        throw IAccessError("No dialog template resource with id " + std::to_string(resId.id()));
    build(titleFromResource(resId), resId.id(), owner, style);
}

void IFrameWindow::buildFromTemplate(const IDialogTemplate& dialog, unsigned long id, IWindow* owner)
{
    // 1. Refuse a damaged template before anything is built.
    if (dialog.width < 0 || dialog.height < 0)
        throw IInvalidParameter("Dialog template " + std::to_string(id) + " has a negative size");
    for (const IDialogTemplate::Item& item : dialog.items) {
        if (item.width < 0 || item.height < 0)
            throw IInvalidParameter("Dialog template " + std::to_string(id) + ": child window " +
                                    std::to_string(item.id) + " has a negative size");
    }

    // 2. The frame, then its place and size in the units of its font.
    build(dialog.title, id, owner, dialog.frameStyle);
    // Dialog units depend on the frame's font, so the frame has to be built before the box can be
    // turned into pixels.
    const QFontMetrics metrics(widget()->font());
    const DialogUnits units(metrics.averageCharWidth(), metrics.height());
    const IRectangle box =
        units.toPixels(IRectangle(dialog.x, dialog.y, dialog.x + dialog.width, dialog.y + dialog.height));
    // The box counts from the owner's lower-left corner on the screen, or from the screen's own
    // corner: an owner whose rectangle starts at left 100 and bottom 200 moves a box at 10, 20 to
    // 110, 220.
    const IRectangle origin = owner != nullptr ? screenRectOf(*owner) : IRectangle();
    moveSizeTo(IRectangle(origin.left() + box.left(), origin.bottom() + box.bottom(),
                          origin.left() + box.right(), origin.bottom() + box.top()));

    // 3. The children, placed inside the box.
    createDialogItems(*this, dialog, units, box.height());
    if (dialog.visible)
        show();
}

void IFrameWindow::build(const IString& title, unsigned long id, IWindow* owner, const Style& style)
{
    // Kept for applyFixedSize, moveSizeTo and sizeTo, which fix the size when there is no sizing
    // border.
    frameStyle = style;
    QWidget* ownerWidget = nullptr;
    // The Qt parent is the owner's top-level window, which ties the frame to it while the frame
    // stays a window of its own.
    if (owner != nullptr && owner->widget() != nullptr)
        ownerWidget = owner->widget()->window();
    auto* frame = new FrameWidget(ownerWidget, flagsFor(style));
    frame->paintRow = [this](QPainter& painter) { paintTitleRow(painter); };
    frame->hint = [this] {
        const ISize least = minimumSize();
        return QSize(least.width(), least.height());
    };
    frame->keyPressed = [this](const QKeyEvent& key) { return dialogKeyPressed(key); };
    // No parent is given to IWindow::initialize, so the frame is always top-level; the owner only
    // ties it to the owner's window.
    initialize(frame, id, nullptr, owner);
    // The application's frame count goes up once for each built frame; counted makes
    // widgetDestroyed take it back exactly once.
    IApplication::current().frameCreated();
    counted = true;
    setText(title);
}

IFrameWindow::~IFrameWindow()
{
    // A frame destroyed while shown modally ends its nested loop with 2, the same result a close
    // gives.
    if (modalLoop != nullptr)
        modalLoop->exit(2);
    // Destroy the widget here so that widgetDestroyed still finds a frame.
    destroyWidget();
}

IFrameWindow& IFrameWindow::setClient(IWindow* client)
{
    // The client is held through its life link, so once the client is destroyed client() returns
    // null instead of a dangling pointer.
    clientLink = client != nullptr ? client->lifeLink() : std::weak_ptr<IWindow*>();
    if (client != nullptr && client->widget() != nullptr && widget() != nullptr) {
        // The client is reparented into the frame if needed and shown, then laid out below the
        // extension row; updateGeometry makes Qt ask for the size hint again, which follows the
        // new minimum.
        if (client->widget()->parentWidget() != widget())
            client->widget()->setParent(widget());
        client->widget()->show();
    }
    layoutFrame();
    if (widget() != nullptr)
        widget()->updateGeometry();
    return *this;
}

IWindow* IFrameWindow::client() const
{
    const auto c = clientLink.lock();
    return c ? *c : nullptr;
}

IFrameWindow& IFrameWindow::addMinimumSizeExtension(IWindow* window, Location side, SeparatorStyle separator)
{
    if (window == nullptr)
        throw IInvalidParameter("No window given as a title-bar extension of frame " + std::to_string(id()));
    // Extensions are kept in call order, and that order decides placement: on each side, the first
    // one added sits at the outer end.
    extensions.push_back({window->lifeLink(), side, separator});
    if (window->widget() != nullptr && widget() != nullptr) {
        if (window->widget()->parentWidget() != widget())
            window->widget()->setParent(widget());
        window->widget()->show();
    }
    layoutFrame();
    return *this;
}

int IFrameWindow::extensionRowHeight() const
{
    int height = 0;
    for (const Extension& extension : extensions) {
        // The row is as tall as its tallest live extension; expired or invalid ones are skipped,
        // and with none the row height is 0.
        if (const auto w = extension.window.lock(); w && (*w)->isValid())
            height = std::max(height, (*w)->minimumSize().height());
    }
    return height;
}

ISize IFrameWindow::calcMinimumSize() const
{
    int rowWidth = 0;
    for (const Extension& extension : extensions) {
        if (const auto w = extension.window.lock(); w && (*w)->isValid()) {
            rowWidth += (*w)->minimumSize().width();
            if (extension.separator == SeparatorStyle::thinLine)
                rowWidth += kSeparatorWidth;
        }
    }
    ISize clientMinimum;
    if (IWindow* c = client(); c != nullptr && c->isValid())
        clientMinimum = c->minimumSize();
    // The frame is as wide as the wider of the extension row (widths plus 1-pixel separators) and
    // the client, and as high as the row plus the client: extensions 40 and 60 wide, one of them
    // with a thin line, and an 80 by 50 client give 101 by row height + 50.
    return {std::max(rowWidth, clientMinimum.width()), extensionRowHeight() + clientMinimum.height()};
}

void IFrameWindow::layoutFrame()
{
    QWidget* frame = widget();
    if (frame == nullptr)
        return;
    const int rowHeight = extensionRowHeight();
    const int width = frame->width();
    // Separator positions are worked out again on every layout, for paintTitleRow.
    separatorsX.clear();

    // 1. Left extensions from the outer left end inwards.
    int left = 0;
    for (const Extension& extension : extensions) {
        const auto w = extension.window.lock();
        if (!w || !(*w)->isValid() || extension.side != Location::leftOfTitleBar)
            continue;
        const int extensionWidth = (*w)->minimumSize().width();
        (*w)->placeWidget(left, 0, extensionWidth, rowHeight);
        left += extensionWidth;
        // The line sits just right of a left extension: a 30-wide first extension with a thin line
        // puts the line at x 30 and the next extension at 31.
        if (extension.separator == SeparatorStyle::thinLine) {
            separatorsX.push_back(left);
            left += kSeparatorWidth;
        }
    }
    // 2. Right extensions: the first at the outer right end, later ones towards the title.
    int right = width;
    for (const Extension& extension : extensions) {
        const auto w = extension.window.lock();
        if (!w || !(*w)->isValid() || extension.side != Location::rightOfTitleBar)
            continue;
        const int extensionWidth = (*w)->minimumSize().width();
        // Right extensions grow inwards from the frame's width, with each separator just inside
        // its extension: a width of 300 and a 50-wide first extension put it at 250 and its line
        // at 249.
        right -= extensionWidth;
        (*w)->placeWidget(right, 0, extensionWidth, rowHeight);
        if (extension.separator == SeparatorStyle::thinLine) {
            right -= kSeparatorWidth;
            separatorsX.push_back(right);
        }
    }
    titleLeft = left;
    // When the two sides overlap, titleRight is held at titleLeft, so the title gets zero width
    // instead of a negative one.
    titleRight = std::max(left, right);

    // 3. The client fills the rest.
    if (IWindow* c = client())
        c->placeWidget(0, rowHeight, width, frame->height() - rowHeight);
    frame->update();
}

void IFrameWindow::paintTitleRow(QPainter& painter)
{
    const int rowHeight = extensionRowHeight();
    // With no extensions there is no row, so neither separators nor a title are drawn; otherwise
    // the title is centred between the extensions.
    if (rowHeight == 0)
        return;
    painter.setPen(widget()->palette().color(QPalette::WindowText));
    for (int x : separatorsX)
        painter.drawLine(x, 0, x, rowHeight - 1);
    painter.drawText(QRect(titleLeft, 0, titleRight - titleLeft, rowHeight), Qt::AlignCenter,
                     QString::fromStdString(text()));
}

// A child's new minimum size lays the frame out again and refreshes the size hint Qt uses.
void IFrameWindow::childMinimumSizeChanged(IWindow*)
{
    layoutFrame();
    if (widget() != nullptr)
        widget()->updateGeometry();
}

void IFrameWindow::childDestroyed(IWindow*)
{
    // A destroyed extension or client drops out of the next layout, because its link has expired
    // or it is no longer valid.
    if (widget() != nullptr)
        layoutFrame();
}

void IFrameWindow::widgetResized()
{
    layoutFrame();
}

ISize IFrameWindow::reportedSize() const
{
    return isMinimized() ? ISize() : size();
}

void IFrameWindow::applyFixedSize()
{
    // Without a sizing border the user cannot change the size; the program can.
    if (widget() != nullptr && !frameStyle.contains(sizingBorder))
        widget()->setFixedSize(widget()->size());
}

IFrameWindow& IFrameWindow::show(bool visible)
{
    QWidget* frame = widget();
    if (frame == nullptr)
        return *this;
    if (visible) {
        // Until the program sets a size, each show resizes the frame to its minimum size, at least
        // 1 by 1.
        if (!sizedByProgram) {
            const ISize least = minimumSize();
            frame->resize(std::max(1, least.width()), std::max(1, least.height()));
        }
        // The fixed size is applied after sizing, so a frame without a sizing border keeps the
        // size it is shown at.
        applyFixedSize();
        layoutFrame();
    }
    frame->setVisible(visible);
    return *this;
}

unsigned long IFrameWindow::showModally()
{
    if (!isValid())
        throw IInvalidRequest("Cannot show frame " + std::to_string(id()) + " modally: it no longer exists");
    if (modalLoop != nullptr)
        throw IInvalidRequest("Frame " + std::to_string(id()) + " is already shown modally");
    QWidget* frame = widget();
    // Hidden first, because Qt applies a change of modality only when a window is shown again.
    frame->hide();
    // With an owner, only the owner's window is blocked; without one, the whole application is.
    frame->setWindowModality(owner() != nullptr ? Qt::WindowModal : Qt::ApplicationModal);
    QEventLoop loop;
    modalLoop = &loop;
    // Reset so that an earlier dismissal does not end this run at once.
    dismissResult = 0;
    dismissed = false;
    show();
    setFocus();
    // A handler may destroy the frame while the loop runs; afterwards the weak link tells whether
    // this object can still be touched.
    const std::weak_ptr<IWindow*> alive = lifeLink();
    // An exit requested before exec() starts would be lost.
    const int result = dismissed ? static_cast<int>(dismissResult) : loop.exec();
    // Once the frame is gone its members cannot be read, so the loop's exit code is the result: 2
    // when the destructor or widgetDestroyed ended it.
    if (alive.expired())
        return static_cast<unsigned long>(result);
    modalLoop = nullptr;
    if (widget() != nullptr)
        widget()->setWindowModality(Qt::NonModal);
    // The stored result is returned instead of the loop's int code, so a full unsigned long value
    // comes back unchanged.
    return dismissResult;
}

IFrameWindow& IFrameWindow::dismiss(unsigned long result)
{
    dismissResult = result;
    // The frame is hidden even when it is not shown modally, so dismiss also ends the showing of a
    // modeless dialog.
    dismissed = true;
    if (widget() != nullptr)
        widget()->hide();
    if (modalLoop != nullptr)
        modalLoop->exit(static_cast<int>(result));
    return *this;
}

IFrameWindow& IFrameWindow::close()
{
    // Closing is posted instead of done here, so it goes through the same systemCommand path that
    // defaultProcessing ends in closeNow.
    if (isValid())
        postEvent(IEventType::systemCommand, ISystemCommand::close);
    return *this;
}

IFrameWindow& IFrameWindow::setText(const IString& text)
{
    IWindow::setText(text);
    if (widget() != nullptr)
        widget()->update();
    return *this;
}

void IFrameWindow::closeNow()
{
    // A modal frame is first dismissed with 2, so showModally returns 2 for a close.
    if (modalLoop != nullptr)
        dismiss(2);
    scheduleDestroy();
}

QWidget* IFrameWindow::focusTarget() const
{
    QWidget* frame = widget();
    // A plain frame takes the focus itself; a dialog gives it to its first control, in creation
    // order, that is a tab stop, enabled and visible in the frame.
    if (!isDialog())
        return frame;
    // The focus chain of a window holds its widgets in creation order.
    for (QWidget* candidate = frame->nextInFocusChain(); candidate != frame;
         candidate = candidate->nextInFocusChain()) {
        const auto* control = dynamic_cast<const IControl*>(windowFor(candidate));
        if (control != nullptr && control->isTabStop() && candidate->window() == frame &&
            candidate->isEnabled() && candidate->isVisibleTo(frame))
            return candidate;
    }
    // Without such a control, the frame keeps the focus.
    return frame;
}

bool IFrameWindow::dialogKeyPressed(const QKeyEvent& key)
{
    // A key from the numeric keypad still counts as plain; Shift+Escape and the like do not.
    const bool plain = (key.modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    if (!isDialog() || key.key() != Qt::Key_Escape || !plain)
        return false;
    // The same way out as Close from the system menu, handlers included.
    IEvent close(IEventType::systemCommand, ISystemCommand::close, 0UL);
    dispatchSafely(close);
    // Returning true keeps FrameWidget from handing Escape on to QWidget.
    return true;
}

// Acts only on the close system command, read from the low 16 bits; every other system command and
// every command stays unconsumed.
bool IFrameWindow::defaultProcessing(IEvent& event)
{
    // Commands end at the frame; they never travel to the frame's owner.
    if (event.type() == IEventType::systemCommand && event.parameter1().number1() == ISystemCommand::close) {
        closeNow();
        return true;
    }
    return false;
}

void IFrameWindow::widgetDestroyed()
{
    // A widget destroyed under a running modal loop ends that loop with 2, so showModally returns
    // even when the frame went away without closeNow.
    if (modalLoop != nullptr) {
        dismissResult = 2;
        modalLoop->exit(2);
    }
    // counted lowers the application's count exactly once, whether the widget is destroyed first
    // or the destructor destroys it.
    if (counted) {
        counted = false;
        IApplication::current().frameDestroyed();
    }
}

bool IFrameWindow::isMinimized() const
{
    return widget() != nullptr && widget()->isMinimized();
}

bool IFrameWindow::isMaximized() const
{
    return widget() != nullptr && widget()->isMaximized();
}

int IFrameWindow::screenHeight()
{
    IApplication::current();
    const QScreen* screen = QGuiApplication::primaryScreen();
    // The primary screen's height is the base of every upward y in this file; it is 0 when there
    // is no screen.
    return screen != nullptr ? screen->geometry().height() : 0;
}

ISize IFrameWindow::allScreensSize()
{
    IApplication::current();
    QRect around;
    // The bounding box of all screens, gaps between them included.
    for (const QScreen* screen : QGuiApplication::screens())
        around = around.united(screen->geometry());
    return {around.width(), around.height()};
}

IRectangle IFrameWindow::rect() const
{
    if (widget() == nullptr)
        return {};
    const QRect g = widget()->geometry();
    // The frame's own geometry, which in Qt leaves out the platform's window decorations, flipped
    // to an upward y the same way as screenRectOf.
    const int bottom = screenHeight() - (g.y() + g.height());
    return {g.x(), bottom, g.x() + g.width(), bottom + g.height()};
}

IFrameWindow& IFrameWindow::moveSizeTo(const IRectangle& rect)
{
    if (widget() == nullptr)
        return *this;
    // sizedByProgram stops show from resizing the frame back to its minimum.
    sizedByProgram = true;
    // Without a sizing border the fixed size follows the program's size; an old fixed size would
    // otherwise hold the new geometry back.
    if (!frameStyle.contains(sizingBorder))
        widget()->setFixedSize(rect.width(), rect.height());
    // rect.top() counts up from the screen's bottom, so the screen height minus it is Qt's y of
    // the top edge: a top of 980 on a screen 1080 high gives y 100.
    widget()->setGeometry(rect.left(), screenHeight() - rect.top(), rect.width(), rect.height());
    layoutFrame();
    return *this;
}

IFrameWindow& IFrameWindow::sizeTo(const ISize& size)
{
    if (widget() == nullptr)
        return *this;
    sizedByProgram = true;
    if (!frameStyle.contains(sizingBorder))
        widget()->setFixedSize(size.width(), size.height());
    widget()->resize(size.width(), size.height());
    layoutFrame();
    return *this;
}

IRectangle IFrameWindow::frameRectFor(const IRectangle& clientRect) const
{
    // Only the extension row is added above the client; no border is counted, in line with
    // borderSize, which is empty.
    return {clientRect.left(), clientRect.bottom(), clientRect.right(),
            clientRect.top() + extensionRowHeight()};
}

IFrameWindow& IFrameWindow::moveSizeToClient(const IRectangle& clientRect)
{
    return moveSizeTo(frameRectFor(clientRect));
}

ISize IFrameWindow::borderSize() const
{
    return {};
}

const std::vector<IAcceleratorEntry>* IFrameWindow::acceleratorTable() const
{
    // The newest accelerator layer is the one in effect; with no layers the result is null.
    return accelerators.empty() ? nullptr : &accelerators.back().entries;
}

void IFrameWindow::pushAccelerator(const void* source, std::vector<IAcceleratorEntry> entries)
{
    accelerators.push_back({source, std::move(entries)});
}

void IFrameWindow::removeAccelerator(const void* source)
{
    // Every layer from that source is removed wherever it sits, so removing the top one brings the
    // layer below back into effect.
    std::erase_if(accelerators, [source](const AcceleratorLayer& layer) { return layer.source == source; });
}

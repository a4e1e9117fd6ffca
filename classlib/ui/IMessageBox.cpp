/*
 * Fills a Request from the box's settings and passes it to one process-wide presenter, by default
 * a QMessageBox. The owner is held through a weak link, so an owner destroyed before show leaves
 * the request with a null owner instead of a dangling one.
 */
#include "IMessageBox.h"

#include "IFrameWindow.h"
#include "VisibleText.h"

#include <QMessageBox>
#include <QWidget>

namespace {

IMessageBox::Response presentWithQt(const IMessageBox::Request& request)
{
    QWidget* parent = nullptr;
    // The Qt box is parented to the top-level window of the owner's widget; with no owner or no
    // widget it has no parent.
    if (request.owner != nullptr && request.owner->widget() != nullptr)
        parent = request.owner->widget()->window();
    const QMessageBox::StandardButtons buttons = request.buttons == IMessageBox::Buttons::retryCancel
                                                     ? QMessageBox::Retry | QMessageBox::Cancel
                                                     : QMessageBox::Ok;
    QMessageBox box(request.icon == IMessageBox::Icon::error ? QMessageBox::Critical : QMessageBox::NoIcon,
                    QString::fromStdString(request.title), QString::fromStdString(request.text), buttons,
                    parent);
    // Any other result, such as closing the box, counts as Cancel for a Retry/Cancel box and as OK
    // otherwise.
    switch (box.exec()) {
    case QMessageBox::Retry:
        return IMessageBox::Response::retry;
    case QMessageBox::Cancel:
        return IMessageBox::Response::cancel;
    default:
        return request.buttons == IMessageBox::Buttons::retryCancel ? IMessageBox::Response::cancel
                                                                    : IMessageBox::Response::ok;
    }
}

IMessageBox::Presenter& currentPresenter()
{
    // Created on first use and shared by every box in the process.
    static IMessageBox::Presenter presenter = presentWithQt;
    return presenter;
}

IFrameWindow* frameOf(IWindow* window)
{
    // Climbs through parents, and through the owner where a window has no parent, to the first
    // frame; a control inside a dialog thus reaches the dialog frame.
    for (IWindow* w = window; w != nullptr; w = w->parent() != nullptr ? w->parent() : w->owner()) {
        if (auto* frame = dynamic_cast<IFrameWindow*>(w))
            return frame;
    }
    return nullptr;
}

} // namespace

IMessageBox::Presenter IMessageBox::setPresenter(Presenter presenter)
{
    Presenter old = std::move(currentPresenter());
    currentPresenter() = presenter ? std::move(presenter) : Presenter(presentWithQt);
    return old;
}

IMessageBox::IMessageBox(IWindow* owner)
{
    // The desktop counts as no owner, so the box gets no parent window.
    if (owner != nullptr && owner != IWindow::desktopWindow()) {
        ownerLink = owner->lifeLink();
        hasOwner = true;
    }
}

IMessageBox& IMessageBox::setTitle(const IString& newTitle)
{
    title = newTitle;
    titleSet = true;
    return *this;
}

IMessageBox::Response IMessageBox::show(const IString& text, Style style, unsigned long helpId)
{
    Request request;
    const auto owner = ownerLink.lock();
    // An owner destroyed since construction makes the owner null, and then frameOf finds no frame
    // and the title stays empty unless one was set.
    request.owner = hasOwner && owner ? *owner : nullptr;
    if (titleSet) {
        request.title = title;
    } else if (IFrameWindow* frame = frameOf(request.owner)) {
        request.title = frame->text();
    }
    // A message may quote a file's bytes; shown as standard error shows them.
    request.text = visibleText(text);
    request.buttons = (style & retryCancelButton) != 0 ? Buttons::retryCancel : Buttons::ok;
    request.icon = (style & errorIcon) != 0 ? Icon::error : Icon::none;
    request.helpId = helpId;
    // Copied: a presenter may replace itself while it runs.
    const Presenter presenter = currentPresenter();
    return presenter(request);
}

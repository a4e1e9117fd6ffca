#include "IPushButton.h"

#include "IFrameWindow.h"

#include <QKeyEvent>
#include <QPointer>
#include <QPushButton>

namespace {

constexpr const char* kDefaultButtonProperty = "kestruneDefaultButton";
constexpr const char* kFilterName = "kestruneDefaultButtonFilter";

bool isPlainEnter(const QKeyEvent& key)
{
    const bool enter = key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter;
    const bool plain = (key.modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    return enter && plain;
}

// Presses the frame's default button when an Enter key press that no window
// inside the frame took reaches the frame's own widget. It lives as long as
// the button and installs itself on the frame.
class DefaultButtonFilter : public QObject {
public:
    explicit DefaultButtonFilter(QAbstractButton* button)
        : QObject(button), button(button), frame(button->window())
    {
        setObjectName(QLatin1String(kFilterName));
        frame->installEventFilter(this);
    }
    ~DefaultButtonFilter() override
    {
        // A button that ends stops being its frame's default.
        if (frame != nullptr && frame->property(kDefaultButtonProperty).value<QObject*>() == button)
            frame->setProperty(kDefaultButtonProperty, QVariant());
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress || watched != frame)
            return false;
        if (!isPlainEnter(*static_cast<QKeyEvent*>(event)) ||
            watched->property(kDefaultButtonProperty).value<QObject*>() != button)
            return false;
        if (button->isEnabled())
            button->click();
        return true;
    }

private:
    QAbstractButton* button;
    QPointer<QWidget> frame;
};

// In a dialog, Enter presses the push button that has the focus, as Space
// does; elsewhere the button leaves Enter to its frame. It sits on the button.
class FocusedEnterFilter : public QObject {
public:
    explicit FocusedEnterFilter(QAbstractButton* button) : QObject(button)
    {
        button->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress || !isPlainEnter(*static_cast<QKeyEvent*>(event)))
            return false;
        auto* button = static_cast<QAbstractButton*>(watched);
        const auto* frame = dynamic_cast<const IFrameWindow*>(IWindow::windowFor(button->window()));
        if (frame == nullptr || !frame->isDialog() || !button->hasFocus())
            return false;
        button->click();
        return true;
    }
};

} // namespace

IPushButton::IPushButton(unsigned long id, IWindow* parent, IWindow* owner, const IRectangle& initial)
{
    initializeButton(new QPushButton(parentWidgetFor(parent)), id, parent, owner, initial);
}

void IPushButton::initializeButton(QAbstractButton* button, unsigned long id, IWindow* parent, IWindow* owner,
                                   const IRectangle& initial)
{
    initializeControl(button, id, parent, owner, initial);
    new FocusedEnterFilter(button); // a child of the button
    QObject::connect(button, &QAbstractButton::clicked, button, [this] { raiseCommand(); });
}

IPushButton& IPushButton::enableDefault(bool on)
{
    auto* button = static_cast<QAbstractButton*>(widget());
    if (button == nullptr)
        return *this;
    QWidget* frame = button->window();
    if (on) {
        // Found by name: the filter has no meta-object of its own for findChild to tell it by.
        if (button->findChild<QObject*>(QLatin1String(kFilterName), Qt::FindDirectChildrenOnly) == nullptr)
            new DefaultButtonFilter(button); // a child of the button
        frame->setProperty(kDefaultButtonProperty, QVariant::fromValue<QObject*>(button));
    } else if (isDefault()) {
        frame->setProperty(kDefaultButtonProperty, QVariant());
    }
    if (auto* pushButton = qobject_cast<QPushButton*>(button))
        pushButton->setDefault(on);
    return *this;
}

bool IPushButton::isDefault() const
{
    const QWidget* button = widget();
    return button != nullptr && button->window()->property(kDefaultButtonProperty).value<QObject*>() ==
                                    static_cast<const QObject*>(button);
}

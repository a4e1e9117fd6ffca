/*
 * Builds a dialog template's child windows in a frame. Each item becomes a static text, push
 * button or group box, with the frame as both parent and owner. Its dialog-unit rectangle is
 * converted to pixels, and its y is flipped against the box height. Items without the visible
 * style are then hidden.
 */
#include "DialogItems.h"

#include "DialogUnits.h"
#include "IFrameWindow.h"
#include "IPushButton.h"
#include "IStaticText.h"

#include <QGroupBox>

#include <utility>

namespace {

// The frame lines of a dialog template's group box; it does nothing else.
class DialogGroupBox : public IWindow {
public:
    DialogGroupBox(unsigned long id, IWindow* parent, IWindow* owner, const IString& title)
    {
        auto* box = new QGroupBox(QString::fromStdString(title), parentWidgetFor(parent));
        initialize(box, id, parent, owner);
    }
};

// Its widget is a child of the frame's, which takes it along when it goes.
template <class T, class... Args> T* selfDeleting(Args&&... args)
{
    auto* window = new T(std::forward<Args>(args)...);
    window->setDeleteOnDestroy();
    return window;
}

IWindow* createItem(IFrameWindow& frame, const IDialogTemplate::Item& item)
{
    using Kind = IDialogTemplate::Item::Kind;
    switch (item.kind) {
    case Kind::staticText: {
        // Alignment is set before the text, so the text is shown with it from the start.
        auto* text = selfDeleting<IStaticText>(item.id, &frame, &frame);
        text->setAlignment(item.alignment);
        text->setText(item.text);
        return text;
    }
    case Kind::pushButton: {
        auto* button = selfDeleting<IPushButton>(item.id, &frame, &frame);
        button->setText(item.text);
        // Tab stop and default come from separate style bits, so a button may have either, both or
        // neither.
        button->enableTabStop((item.style & IDialogTemplate::Item::tabStop) != 0);
        if ((item.style & IDialogTemplate::Item::defaultButton) != 0)
            button->enableDefault();
        return button;
    }
    case Kind::groupBox:
        return selfDeleting<DialogGroupBox>(item.id, &frame, &frame, item.text);
    }
    return nullptr;
}

} // namespace

void createDialogItems(IFrameWindow& frame, const IDialogTemplate& dialog, const DialogUnits& units,
                       int boxHeight)
{
    for (const IDialogTemplate::Item& item : dialog.items) {
        IWindow* window = createItem(frame, item);
        const IRectangle place =
            units.toPixels(IRectangle(item.x, item.y, item.x + item.width, item.y + item.height));
        // place.top() counts up from the bottom; with boxHeight 200 and top 150 the widget's top
        // edge is 50 pixels down.
        window->placeWidget(place.left(), boxHeight - place.top(), place.width(), place.height());
        if ((item.style & IDialogTemplate::Item::visible) == 0)
            window->hide();
    }
}

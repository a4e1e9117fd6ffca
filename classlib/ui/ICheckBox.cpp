#include "ICheckBox.h"

#include <QCheckBox>

ICheckBox::ICheckBox(unsigned long id, IWindow* parent, IWindow* owner, const IRectangle& initial)
{
    auto* box = new QCheckBox(parentWidgetFor(parent));
    initializeControl(box, id, parent, owner, initial);
    // clicked comes only from the user (mouse, space bar, mnemonic), after the
    // box has changed its state.
    QObject::connect(box, &QCheckBox::clicked, box, [this] { raiseSelection(); });
}

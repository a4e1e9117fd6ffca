/*
 * Keeps the starts-group flag as a dynamic Qt property, so any widget can carry it without
 * subclassing; a widget never given it reads as false.
 */
#include "ControlFlags.h"

#include <QVariant>
#include <QWidget>

namespace {
constexpr const char* kStartsGroupProperty = "kestruneStartsGroup";
}

namespace ControlFlags {

void setStartsGroup(QWidget& widget, bool on)
{
    widget.setProperty(kStartsGroupProperty, on);
}

bool startsGroup(const QWidget& widget)
{
    return widget.property(kStartsGroupProperty).toBool();
}

} // namespace ControlFlags

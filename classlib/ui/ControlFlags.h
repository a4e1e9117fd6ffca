#pragma once

class QWidget;

// Flags that any control can carry and that other controls look at: whether
// it starts a group of siblings.
namespace ControlFlags {

void setStartsGroup(QWidget& widget, bool on);
[[nodiscard]] bool startsGroup(const QWidget& widget);

} // namespace ControlFlags

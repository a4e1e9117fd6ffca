/*
 * Wraps a Qt spin box as a whole-number field. Each accessor reaches the QSpinBox through widget()
 * and, when there is none, does nothing or returns 0 or the range 0 to 0. Values pass to Qt
 * through toQt, because the box counts in int while the interface uses long.
 */
#include "INumericSpinButton.h"

#include "IException.h"

#include <QSpinBox>

#include <algorithm>
#include <limits>
#include <string>

namespace {

// Qt's spin box counts in int.
int toQt(long value)
{
    // Example: where long is 64 bits, 5000000000 becomes the int maximum 2147483647 instead of
    // wrapping.
    return static_cast<int>(
        std::clamp<long>(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

} // namespace

INumericSpinButton::INumericSpinButton(unsigned long id, IWindow* parent, IWindow* owner,
                                       const IRectangle& initial)
{
    auto* spin = new QSpinBox(parentWidgetFor(parent));
    spin->setAlignment(Qt::AlignRight);
    initializeControl(spin, id, parent, owner, initial);
}

INumericSpinButton& INumericSpinButton::setRange(const IRange& range)
{
    // Reversed bounds throw before the box is touched, so it keeps its old range.
    if (range.upperBound() < range.lowerBound())
        throw IInvalidParameter("Spin button " + std::to_string(id()) + " cannot take the range " +
                                std::to_string(range.lowerBound()) + " to " +
                                std::to_string(range.upperBound()));
    // Each bound is clamped on its own, so a range wider than int narrows to int's limits.
    if (auto* spin = static_cast<QSpinBox*>(widget()))
        spin->setRange(toQt(range.lowerBound()), toQt(range.upperBound()));
    return *this;
}

IRange INumericSpinButton::range() const
{
    const auto* spin = static_cast<const QSpinBox*>(widget());
    return spin != nullptr ? IRange(spin->minimum(), spin->maximum()) : IRange(0, 0);
}

INumericSpinButton& INumericSpinButton::setValue(long value)
{
    if (auto* spin = static_cast<QSpinBox*>(widget()))
        spin->setValue(toQt(value));
    return *this;
}

long INumericSpinButton::value() const
{
    const auto* spin = static_cast<const QSpinBox*>(widget());
    if (spin == nullptr)
        return 0;
    bool isNumber = false;
    const long typed = spin->cleanText().toLong(&isNumber, 10);
    // A field left empty or half typed ("-") holds no number: the last value counts.
    return isNumber ? typed : spin->value();
}

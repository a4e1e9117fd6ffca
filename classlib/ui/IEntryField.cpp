/*
 * Wraps a QLineEdit as an entry field: the limit, text and selection are read from and written to
 * the line edit, and the text stored in IWindow is the fallback when there is no widget.
 */
#include "IEntryField.h"

#include "IException.h"

#include <QLineEdit>

#include <algorithm>
#include <limits>
#include <string>

namespace {
// Qt lengths are int, so setLimit clamps larger limits to the largest int before the cast and the
// cast stays in range.
constexpr unsigned long kMostQtCharacters = static_cast<unsigned long>(std::numeric_limits<int>::max());
}

IEntryField::IEntryField(unsigned long id, IWindow* parent, IWindow* owner, const IRectangle& initial)
{
    initializeControl(new QLineEdit(parentWidgetFor(parent)), id, parent, owner, initial);
}

IEntryField& IEntryField::setLimit(unsigned long characters)
{
    if (auto* field = static_cast<QLineEdit*>(widget()))
        field->setMaxLength(static_cast<int>(std::min(characters, kMostQtCharacters)));
    return *this;
}

unsigned long IEntryField::limit() const
{
    const auto* field = static_cast<const QLineEdit*>(widget());
    return field != nullptr ? static_cast<unsigned long>(field->maxLength()) : 0;
}

IEntryField& IEntryField::setText(const IString& text)
{
    // The text is also stored in IWindow, which text() returns when there is no widget.
    IWindow::setText(text);
    if (auto* field = static_cast<QLineEdit*>(widget()))
        field->setText(QString::fromStdString(text));
    return *this;
}

IString IEntryField::text() const
{
    const auto* field = static_cast<const QLineEdit*>(widget());
    return field != nullptr ? field->text().toStdString() : IWindow::text();
}

IEntryField& IEntryField::selectRange(const IRange& range)
{
    if (range.lowerBound() < 0 || range.upperBound() < range.lowerBound())
        throw IInvalidParameter("Entry field " + std::to_string(id()) + " cannot select the range " +
                                std::to_string(range.lowerBound()) + " to " +
                                std::to_string(range.upperBound()));
    auto* field = static_cast<QLineEdit*>(widget());
    if (field == nullptr)
        return *this;
    // Both bounds are included, so the end is upperBound + 1, and both ends are clipped to the
    // text length: for "hello" and a range of 3 to 9, first is 3 and end is 5, selecting 2
    // characters; a range wholly past the text selects nothing at offset 5.
    const long length = field->text().size();
    const long first = std::min(range.lowerBound(), length);
    const long end = std::min(range.upperBound() + 1, length);
    field->setSelection(static_cast<int>(first), static_cast<int>(end - first));
    return *this;
}

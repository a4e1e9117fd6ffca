#include "IStaticText.h"

#include "IFont.h"

#include <QFontInfo>
#include <QFontMetrics>
#include <QLabel>

namespace {

Qt::Alignment qtAlignment(IStaticText::Alignment alignment)
{
    switch (alignment) {
    case IStaticText::Alignment::topLeft:
        return Qt::AlignTop | Qt::AlignLeft;
    case IStaticText::Alignment::topCenter:
        return Qt::AlignTop | Qt::AlignHCenter;
    case IStaticText::Alignment::topRight:
        return Qt::AlignTop | Qt::AlignRight;
    case IStaticText::Alignment::centerLeft:
        return Qt::AlignVCenter | Qt::AlignLeft;
    case IStaticText::Alignment::centerCenter:
        return Qt::AlignCenter;
    case IStaticText::Alignment::centerRight:
        return Qt::AlignVCenter | Qt::AlignRight;
    case IStaticText::Alignment::bottomLeft:
        return Qt::AlignBottom | Qt::AlignLeft;
    case IStaticText::Alignment::bottomCenter:
        return Qt::AlignBottom | Qt::AlignHCenter;
    case IStaticText::Alignment::bottomRight:
        return Qt::AlignBottom | Qt::AlignRight;
    }
    return Qt::AlignTop | Qt::AlignLeft;
}

// Segment glyphs fill their whole height; lines of them need a pixel of room
// above and below or they run into each other.
constexpr int kSegmentLeading = 1;

} // namespace

IStaticText::IStaticText(unsigned long id, IWindow* parent, IWindow* owner, const IRectangle& initial)
{
    auto* label = new QLabel(parentWidgetFor(parent));
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(qtAlignment(align));
    initialize(label, id, parent, owner);
    if (!initial.isEmpty() && label->parentWidget() != nullptr)
        label->setGeometry(initial.left(), label->parentWidget()->height() - initial.top(), initial.width(),
                           initial.height());
}

IStaticText& IStaticText::setText(const IString& newText)
{
    if (newText == text() && widget() != nullptr)
        return *this;
    IWindow::setText(newText);
    refresh();
    return *this;
}

IStaticText& IStaticText::setAlignment(Alignment alignment)
{
    align = alignment;
    if (auto* label = static_cast<QLabel*>(widget()))
        label->setAlignment(qtAlignment(alignment));
    return *this;
}

IStaticText& IStaticText::setLimit(unsigned long characters)
{
    if (characters == characterLimit)
        return *this;
    characterLimit = characters;
    minimumSizeChanged();
    return *this;
}

ISize IStaticText::calcMinimumSize() const
{
    if (widget() == nullptr)
        return {};
    const QFont font = widget()->font();
    const QFontMetrics metrics(font);
    const QString shown = QString::fromStdString(IFont::displayText(*this, text()));
    const QSize textSize = shown.isEmpty() ? QSize(0, 0) : metrics.size(0, shown);
    long limitWidth = static_cast<long>(characterLimit) * metrics.averageCharWidth();
    if (!QFontInfo(font).fixedPitch())
        limitWidth += (limitWidth + 9) / 10;
    const QMargins margins = widget()->contentsMargins();
    return {std::max(textSize.width(), static_cast<int>(limitWidth)) + margins.left() + margins.right(),
            std::max(metrics.height(), textSize.height()) + margins.top() + margins.bottom()};
}

void IStaticText::fontChanged()
{
    if (QWidget* label = widget()) {
        const int leading = IFont::drawsSegments(*this) ? kSegmentLeading : 0;
        label->setContentsMargins(0, leading, 0, leading);
    }
    refresh();
}

void IStaticText::refresh()
{
    if (auto* label = static_cast<QLabel*>(widget()))
        label->setText(QString::fromStdString(IFont::displayText(*this, text())));
    minimumSizeChanged();
}

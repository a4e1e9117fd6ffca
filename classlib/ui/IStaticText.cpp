/*
 * Drives a StaticTextWidget: text, alignment and font changes are pushed to the label, and those
 * that can alter its size call minimumSizeChanged. refresh copies the window text into the label
 * and reports a new minimum; setText and fontChanged both end in it. calcMinimumSize measures the
 * label with its font and the character limit, and adds the contents margins that fontChanged sets
 * for segment fonts.
 */
#include "IStaticText.h"

#include "IFont.h"
#include "StaticTextWidget.h"

#include <QFontInfo>
#include <QFontMetrics>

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
    // Reached only for a value outside the enumerators, which then draws top-left.
    return Qt::AlignTop | Qt::AlignLeft;
}

// Segment glyphs fill their whole height; lines of them need a pixel of room
// above and below or they run into each other.
constexpr int kSegmentLeading = 1;

} // namespace

IStaticText::IStaticText(unsigned long id, IWindow* parent, IWindow* owner, const IRectangle& initial)
{
    auto* label = new StaticTextWidget(parentWidgetFor(parent));
    // Applies the default topLeft alignment before the widget is handed to initialize.
    label->setAlignment(qtAlignment(align));
    initialize(label, id, parent, owner);
    // The initial top is measured up from the parent's bottom: a parent 200 high and a top of 50
    // put the label at y 150. An empty rectangle keeps the widget's default geometry.
    if (!initial.isEmpty() && label->parentWidget() != nullptr)
        label->setGeometry(initial.left(), label->parentWidget()->height() - initial.top(), initial.width(),
                           initial.height());
}

IStaticText& IStaticText::setText(const IString& newText)
{
    // An unchanged text is skipped only once a widget exists; without one the text is still
    // stored.
    if (newText == text() && widget() != nullptr)
        return *this;
    IWindow::setText(newText);
    refresh();
    return *this;
}

IStaticText& IStaticText::setAlignment(Alignment alignment)
{
    align = alignment;
    if (auto* label = static_cast<StaticTextWidget*>(widget()))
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
    const auto* label = static_cast<const StaticTextWidget*>(widget());
    if (label == nullptr)
        return {};
    const QFont font = label->font();
    const QFontMetrics metrics(font);
    const QSize textSize = label->textExtent();
    long limitWidth = static_cast<long>(characterLimit) * metrics.averageCharWidth();
    if (!QFontInfo(font).fixedPitch())
        limitWidth += (limitWidth + 9) / 10;
    const QMargins margins = widget()->contentsMargins();
    return {std::max(textSize.width(), static_cast<int>(limitWidth)) + margins.left() + margins.right(),
            std::max(metrics.height(), textSize.height()) + margins.top() + margins.bottom()};
}

void IStaticText::fontChanged()
{
    if (auto* label = static_cast<StaticTextWidget*>(widget())) {
        const bool segments = IFont::drawsSegments(*this);
        label->setSegmentFont(segments);
        const int leading = segments ? kSegmentLeading : 0;
        // The leading is kept as top and bottom contents margins, which calcMinimumSize adds to
        // the height.
        label->setContentsMargins(0, leading, 0, leading);
    }
    // Font and margins change the minimum size, so the label is refreshed and the new minimum
    // reported.
    refresh();
}

void IStaticText::refresh()
{
    if (auto* label = static_cast<StaticTextWidget*>(widget()))
        label->setLineText(QString::fromStdString(text()));
    minimumSizeChanged();
}

#include "StaticTextWidget.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QPainter>

namespace {

// The character whose width a blank takes in a segment font: the digits all
// have one width.
constexpr char16_t kDigit = u'0';
// The segment fonts' glyph for it is a blank as wide as a digit.
constexpr char16_t kExclamation = u'!';

// A '!' is drawn in the system's fixed-pitch face, which the segment font was
// sized to match (IFont), so it fits the cell of a digit.
QFont exclamationFont(const QFont& segmentFont)
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPointSizeF(segmentFont.pointSizeF());
    return font;
}

// The text with every character the segment font draws as wide as a digit
// replaced by a digit: what it measures like.
QString measuredLike(QString text)
{
    text.replace(QLatin1Char(' '), QChar(kDigit));
    text.replace(QChar(kExclamation), QChar(kDigit));
    return text;
}

} // namespace

StaticTextWidget::StaticTextWidget(QWidget* parent) : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
}

void StaticTextWidget::setLineText(const QString& text)
{
    setText(text);
    // Set as it is: the name Qt derives from a label's text loses its '&'s.
    setAccessibleName(text);
}

void StaticTextWidget::setSegmentFont(bool on)
{
    if (on == segments)
        return;
    segments = on;
    update();
}

QSize StaticTextWidget::textExtent() const
{
    if (text().isEmpty())
        return {0, 0};
    return fontMetrics().size(0, segments ? measuredLike(text()) : text());
}

int StaticTextWidget::lineWidth(const QString& line) const
{
    return fontMetrics().horizontalAdvance(measuredLike(line));
}

void StaticTextWidget::drawLine(QPainter& painter, const QString& line, int left, int baseline) const
{
    const QFontMetrics metrics = fontMetrics();
    const int cell = metrics.horizontalAdvance(QChar(kDigit));
    int x = left;
    qsizetype runStart = 0;
    auto drawRun = [&](qsizetype end) {
        const QString run = line.mid(runStart, end - runStart);
        painter.drawText(QPoint(x, baseline), run);
        x += metrics.horizontalAdvance(run);
    };
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line.at(i);
        if (c != QLatin1Char(' ') && c != QChar(kExclamation))
            continue;
        drawRun(i);
        runStart = i + 1;
        if (c == QChar(kExclamation)) {
            painter.save();
            painter.setFont(exclamationFont(font()));
            const int width = painter.fontMetrics().horizontalAdvance(c);
            painter.drawText(QPoint(x + (cell - width) / 2, baseline), QString(c));
            painter.restore();
        }
        x += cell;
    }
    drawRun(line.size());
}

void StaticTextWidget::paintEvent(QPaintEvent* event)
{
    if (!segments) {
        QLabel::paintEvent(event);
        return;
    }
    QPainter painter(this);
    painter.setFont(font());
    painter.setPen(palette().color(foregroundRole()));
    const QFontMetrics metrics = fontMetrics();
    const QRect area = contentsRect();
    const QStringList lines = text().split(QLatin1Char('\n'));
    const int blockHeight = metrics.height() + static_cast<int>(lines.size() - 1) * metrics.lineSpacing();

    int top = area.top();
    if (alignment() & Qt::AlignBottom)
        top = area.bottom() + 1 - blockHeight;
    else if (alignment() & Qt::AlignVCenter)
        top = area.top() + (area.height() - blockHeight) / 2;

    int baseline = top + metrics.ascent();
    for (const QString& line : lines) {
        const int width = lineWidth(line);
        int left = area.left();
        if (alignment() & Qt::AlignRight)
            left = area.right() + 1 - width;
        else if (alignment() & Qt::AlignHCenter)
            left = area.left() + (area.width() - width) / 2;
        drawLine(painter, line, left, baseline);
        baseline += metrics.lineSpacing();
    }
}

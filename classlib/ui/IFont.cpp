#include "IFont.h"

#include "IWindow.h"

#include <QFont>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QVariant>
#include <QWidget>

namespace {

constexpr const char* kLedFace = "LED";
constexpr const char* kSegmentFontProperty = "kestruneSegmentFont";

bool isSegmentFamily(const QString& family)
{
    return family.startsWith(QLatin1String("DSEG"), Qt::CaseInsensitive);
}

QString resolveFamily(const QString& face)
{
    if (face.isEmpty() || QFontDatabase::hasFamily(face))
        return face;
    if (face.compare(QLatin1String(kLedFace), Qt::CaseInsensitive) == 0) {
        for (const char* substitute : {"DSEG14 Classic", "DSEG7 Classic"}) {
            if (QFontDatabase::hasFamily(QLatin1String(substitute)))
                return QLatin1String(substitute);
        }
        const QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
        if (QFontDatabase::isFixedPitch(fixed.family()))
            return fixed.family();
        for (const QString& family : QFontDatabase::families()) {
            if (QFontDatabase::isFixedPitch(family))
                return family;
        }
        return fixed.family();
    }
    return face;
}

// The segment fonts are wide for their size: a digit takes about 0.8 em, where
// a fixed-pitch font takes 0.6. A display line is laid out for so many
// characters of an "LED" font of the size asked for, so the substitute is made
// as small as it takes for its digits to be no wider than those of the
// system's fixed-pitch font at that size.
void fitSegmentFont(QFont& font, unsigned long points)
{
    QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    fixed.setPointSize(static_cast<int>(points));
    const qreal wanted = QFontMetricsF(fixed).horizontalAdvance(QLatin1Char('0'));
    const qreal actual = QFontMetricsF(font).horizontalAdvance(QLatin1Char('0'));
    if (wanted > 0 && actual > wanted)
        font.setPointSizeF(static_cast<qreal>(points) * wanted / actual);
}

} // namespace

IFont::IFont(const IString& faceName, unsigned long pointSize) : face(faceName), points(pointSize) {}

QFont IFont::qtFont() const
{
    QFont font;
    const QString family = resolveFamily(QString::fromStdString(face));
    if (!family.isEmpty())
        font.setFamilies({family});
    if (points > 0)
        font.setPointSize(static_cast<int>(points));
    if (face == kLedFace && !isSegmentFamily(family))
        font.setStyleHint(QFont::Monospace);
    if (isSegmentFamily(family) && face != family.toStdString() && points > 0)
        fitSegmentFont(font, points);
    return font;
}

const IFont& IFont::setWindowFont(IWindow* window) const
{
    if (window == nullptr || window->widget() == nullptr)
        return *this;
    const QFont font = qtFont();
    QWidget* widget = window->widget();
    widget->setProperty(kSegmentFontProperty, isSegmentFamily(font.families().value(0)));
    // Qt sends a font change to the widget; the window lays out again from it.
    widget->setFont(font);
    return *this;
}

bool IFont::drawsSegments(const IWindow& window)
{
    const QWidget* widget = window.widget();
    return widget != nullptr && widget->property(kSegmentFontProperty).toBool();
}

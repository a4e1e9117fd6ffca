#include "IFont.h"

#include "IWindow.h"

#include <QFont>
#include <QFontDatabase>
#include <QVariant>
#include <QWidget>

namespace {

constexpr const char* kLedFace = "LED";
// The segment fonts draw '!' as a blank as wide as a digit; a blank ' ' is narrower.
constexpr const char* kFullWidthBlankProperty = "kestruneFullWidthBlank";
constexpr char kSegmentFontBlank = '!';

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
        return QFontDatabase::systemFont(QFontDatabase::FixedFont).family();
    }
    return face;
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
    return font;
}

const IFont& IFont::setWindowFont(IWindow* window) const
{
    if (window == nullptr || window->widget() == nullptr)
        return *this;
    const QFont font = qtFont();
    QWidget* widget = window->widget();
    widget->setProperty(kFullWidthBlankProperty, isSegmentFamily(font.families().value(0)));
    // Qt sends a font change to the widget; the window lays out again from it.
    widget->setFont(font);
    return *this;
}

IString IFont::displayText(const IWindow& window, const IString& text)
{
    const QWidget* widget = window.widget();
    if (widget == nullptr || !widget->property(kFullWidthBlankProperty).toBool())
        return text;
    IString shown = text;
    for (char& c : shown) {
        if (c == ' ')
            c = kSegmentFontBlank;
    }
    return shown;
}

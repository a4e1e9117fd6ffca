/*
 * Reads the application's current Qt palette when the colour is constructed and keeps only its
 * red, green and blue, so the value is a snapshot that later palette changes leave as it is.
 */
#include "IGUIColor.h"

#include <QApplication>
#include <QPalette>

namespace {

IColor fromScheme(IGUIColor::SysColor color)
{
    const QPalette palette = QApplication::palette();
    QColor c;
    // Each scheme colour maps to one palette role: dialog background to Window, window background
    // to Base, text to WindowText, button to Button.
    switch (color) {
    case IGUIColor::SysColor::dialogBackground:
        c = palette.color(QPalette::Window);
        break;
    case IGUIColor::SysColor::windowBackground:
        c = palette.color(QPalette::Base);
        break;
    case IGUIColor::SysColor::windowText:
        c = palette.color(QPalette::WindowText);
        break;
    case IGUIColor::SysColor::buttonBackground:
        c = palette.color(QPalette::Button);
        break;
    }
    return IColor(static_cast<std::uint8_t>(c.red()), static_cast<std::uint8_t>(c.green()),
                  static_cast<std::uint8_t>(c.blue()));
}

} // namespace

IGUIColor::IGUIColor(SysColor color) : IColor(fromScheme(color)) {}

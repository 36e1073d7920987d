#pragma once

#include <QFont>
#include <QGuiApplication>

namespace hanapot {

// `font` in the faces the program's lists are drawn in, at its own size.
//
// The Japanese Gothic faces draw the backslash as a yen sign, so ¯\_(ツ)_/¯ would show as
// ¯¥_(ツ)_/¯ and paste as something else than it showed. The Latin letters and signs come first
// from a face that draws a backslash, the Japanese from the Gothic faces; the desktop's fallback
// fonts draw what none of them has (other scripts, emoji).
inline QFont listFont(QFont font)
{
    font.setFamilies({QStringLiteral("DejaVu Sans"), QStringLiteral("Noto Sans CJK JP"),
                      QStringLiteral("IPAPGothic"), QStringLiteral("IPAGothic")});
    return font;
}

// The font the program's windows are drawn in: the lists' faces at the size of the desktop's own
// font (the settings hold a font for the AA windows only, which keep it).
inline QFont programFont()
{
    return listFont(QGuiApplication::font());
}

} // namespace hanapot

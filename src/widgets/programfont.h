#pragma once

#include <QFont>

namespace hanapot {

// The face the program's windows are drawn in: ＭＳ Ｐゴシック where it is installed, otherwise
// the proportional Japanese Gothic faces a Linux desktop carries.
inline QFont programFont()
{
    QFont font;
    font.setFamilies({QStringLiteral(u"ＭＳ Ｐゴシック"), QStringLiteral(u"IPAPGothic"),
                      QStringLiteral(u"IPAGothic"), QStringLiteral(u"Noto Sans CJK JP")});
    font.setPixelSize(12);
    return font;
}

} // namespace hanapot

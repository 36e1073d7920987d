/*
 * Registers the IPA Gothic fonts as Qt substitutes for both spellings of each MS Gothic family
 * name, proportional names to proportional fonts and fixed to fixed.
 */
#include "aafonts.h"

#include <QFont>
#include <QStringList>

using namespace Qt::Literals::StringLiterals;

namespace hanapot {

void installAAFontSubstitutes()
{
    const QStringList proportional{u"IPAPGothic"_s, u"IPA Pゴシック"_s};
    const QStringList fixed{u"IPAGothic"_s, u"IPAゴシック"_s};
    for (const QString &name : {u"ＭＳ Ｐゴシック"_s, u"MS PGothic"_s})
        QFont::insertSubstitutions(name, proportional);
    for (const QString &name : {u"ＭＳ ゴシック"_s, u"MS Gothic"_s})
        QFont::insertSubstitutions(name, fixed);
}

} // namespace hanapot

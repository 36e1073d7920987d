/*
 * Builds the program's icon on first use from whichever PNG sizes and SVG are present in the
 * resources, then hands out copies of that one cached icon.
 */
#include "appicon.h"

#include <QFile>

using namespace Qt::Literals::StringLiterals;

namespace hanapot {

QIcon appIcon()
{
    // The lambda runs only on the first call.
    static const QIcon icon = [] {
        QIcon result;
        for (const int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
            const QString png = u":/icons/hanapot-%1.png"_s.arg(size);
            // Sizes missing from the resources are skipped. If neither PNG nor SVG exists, the
            // icon stays null.
            if (QFile::exists(png))
                result.addFile(png, QSize(size, size));
        }
        if (QFile::exists(u":/icons/hanapot.svg"_s))
            result.addFile(u":/icons/hanapot.svg"_s);
        return result;
    }();
    return icon;
}

} // namespace hanapot

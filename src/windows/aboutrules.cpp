#include "aboutrules.h"

#include "core/windowrules.h"

#include <QDir>
#include <QFileInfo>

using namespace Qt::Literals::StringLiterals;

namespace hanapot {

QPoint centredOver(const QRect &owner, const QSize &size, const QRect &monitor)
{
    // Integer division rounds toward zero, for odd and negative sizes alike.
    const QPoint centred(owner.left() + owner.width() / 2 - size.width() / 2,
                         owner.top() + owner.height() / 2 - size.height() / 2);
    return fitToMonitor(QRect(centred, size), monitor);
}

QString helpPageName()
{
    return u"help/index.html"_s;
}

QStringList helpPageCandidates(const QString &appDir, const QString &executableDir)
{
    QStringList candidates;
    const auto add = [&candidates](const QString &folder, const QString &rel) {
        if (folder.isEmpty())
            return;
        const QString path = QDir::cleanPath(QDir(folder).filePath(rel));
        if (!candidates.contains(path))
            candidates.append(path);
    };
    add(appDir, helpPageName());
    add(executableDir, helpPageName());
    add(executableDir, u"../share/hanapot/"_s + helpPageName());
    return candidates;
}

QString findHelpPage(const QStringList &candidates)
{
    for (const QString &path : candidates)
        if (QFileInfo(path).isFile())
            return path;
    return {};
}

} // namespace hanapot

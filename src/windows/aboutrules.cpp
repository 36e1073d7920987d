/*
 * Lists the places where the help page may be and picks the first one that exists.
 * helpPageCandidates joins the page's relative path to each folder, cleans the result, and drops
 * empty folders and repeated paths. findHelpPage returns the first candidate that is a regular
 * file.
 */
#include "aboutrules.h"

#include <QDir>
#include <QFileInfo>

using namespace Qt::Literals::StringLiterals;

namespace hanapot {

QString helpPageName()
{
    return u"help/index.html"_s;
}

QStringList helpPageCandidates(const QString &appDir, const QString &executableDir)
{
    QStringList candidates;
    const auto add = [&candidates](const QString &folder, const QString &rel) {
        // An empty folder is skipped rather than letting QDir read it as the current directory.
        if (folder.isEmpty())
            return;
        const QString path = QDir::cleanPath(QDir(folder).filePath(rel));
        // When both folders are the same, the cleaned paths match and only one is kept.
        if (!candidates.contains(path))
            candidates.append(path);
    };
    add(appDir, helpPageName());
    add(executableDir, helpPageName());
    // For a program in <prefix>/bin, cleanPath reduces this to
    // <prefix>/share/hanapot/help/index.html.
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

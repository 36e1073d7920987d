#pragma once

#include <QString>
#include <QStringList>

namespace hanapot {

// The help page, relative to the folder that holds it.
QString helpPageName();

// Where the help page is looked for, in order: the data folder (`appDir`, the program's own
// folder in a portable installation such as the build tree), the program's folder, and the
// shared folder of an installed program (<prefix>/share/hanapot beside <prefix>/bin).
QStringList helpPageCandidates(const QString &appDir, const QString &executableDir);

// The first of `candidates` that is a file; empty when none is.
QString findHelpPage(const QStringList &candidates);

} // namespace hanapot

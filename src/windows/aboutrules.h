#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>

namespace hanapot {

// Where a window of `size` opened over `owner` goes: centred over it, each half rounded toward
// zero (top = owner's top + owner's height / 2 - height / 2, left likewise), then pulled onto
// `monitor` as fitToMonitor() does, the bottom and right edges winning over the top and left.
QPoint centredOver(const QRect &owner, const QSize &size, const QRect &monitor);

// The help page, relative to the folder that holds it.
QString helpPageName();

// Where the help page is looked for, in order: the data folder (`appDir`, the program's own
// folder in a portable installation such as the build tree), the program's folder, and the
// shared folder of an installed program (<prefix>/share/hanapot beside <prefix>/bin).
QStringList helpPageCandidates(const QString &appDir, const QString &executableDir);

// The first of `candidates` that is a file; empty when none is.
QString findHelpPage(const QStringList &candidates);

} // namespace hanapot

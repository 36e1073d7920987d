#pragma once

#include <QString>
#include <QStringList>
#include <functional>

namespace hanapot {

class TItemList;
class UserMessages;

// Splits a text into lines as a list box takes a multi-line text: CR LF, LF or CR end a line,
// a final line break adds no empty line, and a NUL ends the text.
QStringList splitLines(const QString &text);

enum class SeparatorLines {
    Ordinary,      // "-" is an item like any other
    PopupSeparator // "-" and the separator item both become the separator, never a duplicate
};

// The lines of a multi-line input that may go into `target`, in input order. A line repeated
// within the input (letter case ignored, empty lines too) is dropped, with the repeated-line
// notice unless the target already holds it. Then empty lines are skipped silently and a line
// the target holds is reported with `duplicateMessage(line)` and skipped. All repeat notices
// come before the first duplicate notice.
QStringList collectNewItems(const QStringList &lines, const TItemList &target,
                            SeparatorLines separators,
                            const std::function<QString(const QString &)> &duplicateMessage,
                            UserMessages &messages);

} // namespace hanapot

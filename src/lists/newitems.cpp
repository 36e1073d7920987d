/*
 * Turns pasted or multi-line text into list lines and filters them against a target list, posting
 * notices through UserMessages. splitLines cuts the text into lines. collectNewItems then makes
 * two passes over them: the first drops repeats within the input, and the second skips empty lines
 * and lines the target holds. Because of this order, every repeat notice comes before the first
 * duplicate notice.
 */
#include "newitems.h"

#include "core/itemlist.h"
#include "core/usermessages.h"
#include "itemmessages.h"

using namespace Qt::Literals::StringLiterals;

namespace hanapot {
namespace {

bool containsIgnoringCase(const QStringList &lines, const QString &line)
{
    return lines.contains(line, Qt::CaseInsensitive);
}

} // namespace

QStringList splitLines(const QString &text)
{
    QStringList lines;
    // Everything after the first NUL is ignored, so "a\0b" yields just ["a"].
    const qsizetype nul = text.indexOf(QChar(u'\0'));
    const qsizetype end = nul < 0 ? text.size() : nul;
    qsizetype start = 0;
    // The loop ends at `end`, so a final break adds no empty line: "a\r\n" gives ["a"], while
    // "a\n\nb" gives ["a", "", "b"].
    while (start < end) {
        qsizetype stop = start;
        while (stop < end && text.at(stop) != u'\r' && text.at(stop) != u'\n')
            ++stop;
        lines.append(text.sliced(start, stop - start));
        // A CR is taken first, then an LF, so CR LF counts as one break while LF CR counts as two.
        if (stop < end && text.at(stop) == u'\r')
            ++stop;
        if (stop < end && text.at(stop) == u'\n')
            ++stop;
        start = stop;
    }
    return lines;
}

QStringList collectNewItems(const QStringList &lines, const TItemList &target,
                            SeparatorLines separators,
                            const std::function<QString(const QString &)> &duplicateMessage,
                            UserMessages &messages)
{
    QStringList unique;
    for (const QString &line : lines) {
        // The comparison ignores case and keeps the first spelling: "Ab" then "ab" keeps "Ab".
        if (!containsIgnoringCase(unique, line)) {
            unique.append(line);
        } else if (!target.containsIgnoringCase(line)) {
            // A line the target already holds is named once, by its duplicate notice below.
            messages.information(repeatedLineMessage(line));
        }
    }

    QStringList accepted;
    for (const QString &line : std::as_const(unique)) {
        if (line.isEmpty())
            continue;
        if (separators == SeparatorLines::PopupSeparator &&
            (line == popupSeparator() || line == u"-"_s)) {
            accepted.append(popupSeparator());
        } else if (target.containsIgnoringCase(line)) {
            messages.information(duplicateMessage(line));
        } else {
            accepted.append(line);
        }
    }
    return accepted;
}

} // namespace hanapot

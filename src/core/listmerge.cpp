#include "listmerge.h"

#include <QHash>
#include <algorithm>
#include <vector>

namespace hanapot {

namespace {

// For each item of `a`, the index of the item of `b` it is matched with (-1 for none), along a
// longest common subsequence: what is not matched was added on one side or removed on the other.
struct Alignment {
    QList<qsizetype> aToB;
    QList<qsizetype> bToA;
};

Alignment align(const QStringList &a, const QStringList &b)
{
    Alignment result;
    result.aToB.fill(-1, a.size());
    result.bToA.fill(-1, b.size());
    // The same items at both ends are matched as they stand; only the middle needs the table.
    qsizetype head = 0;
    while (head < a.size() && head < b.size() && a.at(head) == b.at(head)) {
        result.aToB[head] = head;
        result.bToA[head] = head;
        ++head;
    }
    qsizetype tailA = a.size();
    qsizetype tailB = b.size();
    while (tailA > head && tailB > head && a.at(tailA - 1) == b.at(tailB - 1)) {
        --tailA;
        --tailB;
        result.aToB[tailA] = tailB;
        result.bToA[tailB] = tailA;
    }
    const qsizetype n = tailA - head;
    const qsizetype m = tailB - head;
    if (n == 0 || m == 0)
        return result;

    // A table of the middle fits in memory for any list a person keeps up to date by hand; past
    // that size the middle is matched greedily in order, which keeps every item but may take a
    // move for a deletion and an addition.
    constexpr qsizetype MaxCells = qsizetype{16} * 1024 * 1024;
    if (n * m > MaxCells) {
        QHash<QString, QList<qsizetype>> positions;
        for (qsizetype j = head; j < tailB; ++j)
            positions[b.at(j)].append(j);
        qsizetype lastB = head - 1;
        for (qsizetype i = head; i < tailA; ++i) {
            auto it = positions.find(a.at(i));
            if (it == positions.end())
                continue;
            auto &list = it.value();
            const auto next = std::upper_bound(list.cbegin(), list.cend(), lastB);
            if (next == list.cend())
                continue;
            lastB = *next;
            result.aToB[i] = lastB;
            result.bToA[lastB] = i;
        }
        return result;
    }

    // lengths[i][j]: the longest common subsequence of a[head+i..] and b[head+j..].
    std::vector<quint32> lengths(static_cast<size_t>((n + 1) * (m + 1)), 0);
    const auto at = [m1 = m + 1](qsizetype i, qsizetype j) {
        return static_cast<size_t>(i * m1 + j);
    };
    for (qsizetype i = n - 1; i >= 0; --i)
        for (qsizetype j = m - 1; j >= 0; --j)
            lengths[at(i, j)] = a.at(head + i) == b.at(head + j)
                                    ? lengths[at(i + 1, j + 1)] + 1
                                    : std::max(lengths[at(i + 1, j)], lengths[at(i, j + 1)]);
    qsizetype i = 0;
    qsizetype j = 0;
    while (i < n && j < m) {
        if (a.at(head + i) == b.at(head + j)) {
            result.aToB[head + i] = head + j;
            result.bToA[head + j] = head + i;
            ++i;
            ++j;
        } else if (lengths[at(i + 1, j)] >= lengths[at(i, j + 1)]) {
            ++i;
        } else {
            ++j;
        }
    }
    return result;
}

// Pairs each item that `side` added with an item of base of the same text that the side did not
// keep in place: the pair is one item the side moved. Returns, per added item, the base index it
// was moved from (-1 for a true addition), and fills `movedTo` per base item.
QList<qsizetype> pairMoves(const QStringList &base, const QStringList &side,
                           const Alignment &alignment, QList<qsizetype> &movedTo)
{
    movedTo.fill(-1, base.size());
    QHash<QString, QList<qsizetype>> left; // base items the side did not keep, by text
    for (qsizetype i = 0; i < base.size(); ++i)
        if (alignment.aToB.at(i) < 0)
            left[base.at(i)].append(i);
    QList<qsizetype> from(side.size(), -1);
    for (qsizetype j = 0; j < side.size(); ++j) {
        if (alignment.bToA.at(j) >= 0)
            continue;
        auto it = left.find(side.at(j));
        if (it == left.end() || it->isEmpty())
            continue;
        from[j] = it->takeFirst();
        movedTo[from[j]] = j;
    }
    return from;
}

} // namespace

QList<MergedItem> mergeItemLists(const QStringList &base, const QStringList &ours,
                                 const QStringList &theirs)
{
    QList<MergedItem> result;
    const auto all = [&result](MergedItem::Side side, qsizetype count) {
        for (qsizetype i = 0; i < count; ++i)
            result.append({side, i});
        return result;
    };
    if (theirs == base || theirs == ours)
        return all(MergedItem::Side::Ours, ours.size());
    if (ours == base)
        return all(MergedItem::Side::Theirs, theirs.size());

    const Alignment withOurs = align(base, ours);
    const Alignment withTheirs = align(base, theirs);
    QList<qsizetype> oursMovedTo;
    QList<qsizetype> theirsMovedTo;
    const QList<qsizetype> oursFrom = pairMoves(base, ours, withOurs, oursMovedTo);
    const QList<qsizetype> theirsFrom = pairMoves(base, theirs, withTheirs, theirsMovedTo);

    // Which items of theirs stay.
    QList<bool> keepTheirs(theirs.size(), true);
    QHash<QString, int> theirsAdded; // true additions of theirs, by text, not yet met in ours
    for (qsizetype t = 0; t < theirs.size(); ++t) {
        if (const qsizetype b = withTheirs.bToA.at(t); b >= 0) {
            // Kept in place by them: it stays unless the program deleted or moved it.
            keepTheirs[t] = withOurs.aToB.at(b) >= 0;
        } else if (const qsizetype b2 = theirsFrom.at(t); b2 >= 0) {
            // Moved by them: it stays unless the program deleted it (a move on both sides
            // keeps theirs).
            keepTheirs[t] = withOurs.aToB.at(b2) >= 0 || oursMovedTo.at(b2) >= 0;
        } else {
            ++theirsAdded[theirs.at(t)];
        }
    }

    // Which items of ours go in, and where: after the nearest item before them in ours that
    // stands in theirs, or else before the nearest one after them. Those the program added after
    // the last such item, as at the end of a list, go at the end.
    const auto anchorOf = [&](qsizetype o) -> qsizetype {
        const qsizetype b = withOurs.bToA.at(o);
        if (b < 0)
            return -1;
        qsizetype t = withTheirs.aToB.at(b);
        if (t < 0)
            t = theirsMovedTo.at(b);
        return t >= 0 && keepTheirs.at(t) ? t : -1;
    };
    QList<QList<qsizetype>> before(theirs.size());
    QList<QList<qsizetype>> after(theirs.size());
    QList<qsizetype> atEnd;
    QList<qsizetype> waiting;  // items to insert with no anchor before them yet
    QList<qsizetype> trailing; // items to insert after the last anchor, as far as known
    qsizetype lastAnchor = -1;
    for (qsizetype o = 0; o < ours.size(); ++o) {
        if (const qsizetype t = anchorOf(o); t >= 0) {
            before[t].append(waiting);
            waiting.clear();
            if (lastAnchor >= 0)
                after[lastAnchor].append(trailing);
            trailing.clear();
            lastAnchor = t;
            continue;
        }
        if (withOurs.bToA.at(o) >= 0)
            continue; // deleted by them
        bool insert = true;
        if (const qsizetype b = oursFrom.at(o); b >= 0) {
            // Moved by the program: only when they kept it in place, whose copy goes.
            insert = withTheirs.aToB.at(b) >= 0;
        } else if (auto it = theirsAdded.find(ours.at(o)); it != theirsAdded.end() && *it > 0) {
            --*it; // both added it
            insert = false;
        }
        if (!insert)
            continue;
        if (lastAnchor >= 0)
            trailing.append(o);
        else
            waiting.append(o);
    }
    atEnd = waiting + trailing;

    for (qsizetype t = 0; t < theirs.size(); ++t) {
        for (const qsizetype o : std::as_const(before[t]))
            result.append({MergedItem::Side::Ours, o});
        if (keepTheirs.at(t))
            result.append({MergedItem::Side::Theirs, t});
        for (const qsizetype o : std::as_const(after[t]))
            result.append({MergedItem::Side::Ours, o});
    }
    for (const qsizetype o : std::as_const(atEnd))
        result.append({MergedItem::Side::Ours, o});
    return result;
}

QStringList mergedItems(const QStringList &base, const QStringList &ours, const QStringList &theirs)
{
    QStringList texts;
    for (const MergedItem &item : mergeItemLists(base, ours, theirs))
        texts.append(item.side == MergedItem::Side::Ours ? ours.at(item.index)
                                                         : theirs.at(item.index));
    return texts;
}

ListFileContent mergeListContent(const QStringList &base, const ListFileContent &ours,
                                 const ListFileContent &theirs)
{
    ListFileContent merged;
    merged.encoding = theirs.encoding;
    merged.rest = theirs.rest;
    bool anyBytes = false;
    for (const MergedItem &item : mergeItemLists(base, ours.items, theirs.items)) {
        const ListFileContent &side = item.side == MergedItem::Side::Ours ? ours : theirs;
        merged.items.append(side.items.at(item.index));
        QByteArray bytes = side.itemBytes.value(item.index);
        // Bytes kept for another encoding than the file's would be written as they are.
        if (side.encoding != merged.encoding)
            bytes.clear();
        anyBytes = anyBytes || !bytes.isEmpty();
        merged.itemBytes.append(std::move(bytes));
    }
    if (!anyBytes)
        merged.itemBytes.clear();
    return merged;
}

} // namespace hanapot

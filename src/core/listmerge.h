#pragma once

#include "listfile.h"

#include <QList>
#include <QStringList>

namespace hanapot {

// One item of a merged list: which side it comes from and its index there.
struct MergedItem {
    enum class Side { Theirs, Ours };
    Side side = Side::Theirs;
    qsizetype index = 0;

    friend bool operator==(const MergedItem &, const MergedItem &) = default;
};

// Three-way merge of an item list. `base` is what the program last read from or wrote to the
// file, `ours` the program's list now and `theirs` what the file holds now, changed by another
// program. The result is theirs, in its order, less the items the program deleted since base,
// plus the items the program added since base: each goes where it stands among its neighbours in
// ours, or at the end when none of them is left. Items are matched as a multiset, since a list may
// hold the same text more than once:
//  - an item both sides added (or moved) is there once;
//  - an item one side deleted and the other moved is deleted;
//  - an item the program moved is moved when the other side kept it where it was.
QList<MergedItem> mergeItemLists(const QStringList &base, const QStringList &ours,
                                 const QStringList &theirs);

// The merged texts.
QStringList mergedItems(const QStringList &base, const QStringList &ours,
                        const QStringList &theirs);

// The merge of two list files: the file's encoding and what followed a NUL in it are theirs, each
// item keeps the bytes it had on its own side.
ListFileContent mergeListContent(const QStringList &base, const ListFileContent &ours,
                                 const ListFileContent &theirs);

} // namespace hanapot

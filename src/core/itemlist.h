#pragma once

#include "core/listfile.h"

#include <QAbstractListModel>
#include <QStringList>

namespace hanapot {

// An ordered list of single-line items with a selection (-1 for none) and a top index (the first
// visible row), as the main window's lists show them. It remembers the encoding its file had and
// the bytes each item had there, so that saving writes an item nobody edited with its own bytes.
//
// Every list operation of the program relies on the selection following the item it belongs to:
//  - inserting at or before the selected row shifts the selection down, after it leaves it alone;
//  - removing the selected row leaves nothing selected, removing a row before it shifts it up;
//  - replacing an item's text keeps the selection where it was;
//  - moving an item is a removal followed by an insertion (callers then select explicitly);
//  - selecting an index outside the list selects nothing.
class TItemList final : public QAbstractListModel {
    Q_OBJECT
public:
    explicit TItemList(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

    const QStringList &items() const noexcept { return m_items; }
    int count() const noexcept { return static_cast<int>(m_items.size()); }
    bool isEmpty() const noexcept { return m_items.isEmpty(); }
    QString item(int index) const { return m_items.value(index); }

    // Replaces the whole list, as loading a file does; nothing is selected afterwards and the
    // list is scrolled to its top.
    void setContent(ListFileContent content);
    // Replaces the whole list with a newer version of its file, changed by another program: the
    // selection and the top row stay on the items they were on (the same text, the same one of
    // its repeats) where those are still there, and otherwise on the same row as far as it goes.
    void takeNewerContent(ListFileContent content);
    // Replaces every item, as a command that empties or refills the list does: the file keeps
    // its encoding and what followed a NUL in it, which the list never showed.
    void replaceItems(const QStringList &items);
    ListFileContent content() const { return {m_items, m_encoding, m_itemBytes, m_rest}; }
    void clear();

    int selectedIndex() const noexcept { return m_selected; }
    // An index outside the list selects nothing.
    void setSelectedIndex(int index);
    bool hasSelection() const noexcept { return m_selected >= 0; }
    QString selectedItem() const { return item(m_selected); }

    int topIndex() const noexcept { return m_top; }
    // Clamped, as a list box clamps it: never below 0, never so far down that fewer rows than
    // the view shows would follow.
    void setTopIndex(int index);
    // How many whole rows the view shows (at least 1), which limits the top index.
    void setVisibleRowCount(int rows);
    int visibleRowCount() const noexcept { return m_visibleRows; }

    // The first item equal to `text` with letter case ignored (the duplicate test of the item
    // lists), or -1.
    int indexOfIgnoringCase(const QString &text) const;
    bool containsIgnoringCase(const QString &text) const { return indexOfIgnoringCase(text) >= 0; }
    // The first item exactly equal to `text` (the history's comparison), or -1.
    int indexOf(const QString &text) const { return static_cast<int>(m_items.indexOf(text)); }

    // `index` is clamped to 0..count().
    void insertItem(int index, const QString &text) { insertItems(index, {text}); }
    // Inserts the texts in their order, the first one at `index`.
    void insertItems(int index, const QStringList &texts);
    void appendItem(const QString &text) { insertItems(count(), {text}); }
    // Out-of-range indexes are ignored.
    void removeItem(int index);
    void replaceItem(int index, const QString &text);
    // The item at `from` ends up at `to` (both valid indexes).
    void moveItem(int from, int to);

Q_SIGNALS:
    void selectionChanged(int index);
    // The items changed (not only the selection).
    void itemsChanged();
    void topIndexChanged(int index);

private:
    // Applies a selection the list's own rules decided, with the notification.
    void applySelection(int index);
    void clampTopIndex();

    QStringList m_items;
    // Parallel to m_items: the bytes an item was loaded from, empty for an added or edited one.
    QList<QByteArray> m_itemBytes;
    // What the file held from a NUL on, written back after the items.
    QByteArray m_rest;
    TextEncoding m_encoding = TextEncoding::Cp932;
    int m_selected = -1;
    int m_top = 0;
    int m_visibleRows = 1;
    // While rows come and go, views report their own idea of the current row (Qt moves it to a
    // neighbour of a removed row); the list's rules decide the selection instead.
    bool m_changingRows = false;
};

} // namespace hanapot

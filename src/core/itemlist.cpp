#include "itemlist.h"

#include <QScopedValueRollback>
#include <algorithm>

namespace hanapot {

TItemList::TItemList(QObject *parent) : QAbstractListModel(parent) {}

int TItemList::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : count();
}

QVariant TItemList::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= count())
        return {};
    if (role == Qt::DisplayRole || role == Qt::EditRole || role == Qt::ToolTipRole)
        return m_items.at(index.row());
    return {};
}

namespace {

// Where the item at `index` of `before` is in `after`: the same text, as the same one of its
// repeats; else the same row, kept within the list (-1 for an empty one).
int followItem(const QStringList &before, int index, const QStringList &after)
{
    if (index < 0 || index >= before.size())
        return -1;
    const QString &text = before.at(index);
    const auto repeat = std::count(before.cbegin(), before.cbegin() + index, text);
    qsizetype seen = 0;
    for (qsizetype i = 0; i < after.size(); ++i)
        if (after.at(i) == text && seen++ == repeat)
            return static_cast<int>(i);
    return after.isEmpty() ? -1 : std::min(index, static_cast<int>(after.size()) - 1);
}

} // namespace

void TItemList::takeNewerContent(ListFileContent content)
{
    const QStringList before = m_items;
    const int selected = followItem(before, m_selected, content.items);
    const int top = followItem(before, m_top, content.items);
    setContent(std::move(content));
    setTopIndex(std::max(top, 0));
    setSelectedIndex(selected);
}

void TItemList::setContent(ListFileContent content)
{
    const int oldTop = m_top;
    {
        const QScopedValueRollback guard(m_changingRows, true);
        beginResetModel();
        m_items = std::move(content.items);
        // Kept one entry per item, or none at all while no item has bytes of its own.
        m_itemBytes = std::move(content.itemBytes);
        if (!m_itemBytes.isEmpty())
            m_itemBytes.resize(m_items.size());
        m_encoding = content.encoding;
        m_rest = std::move(content.rest);
        m_selected = -1;
        m_top = 0;
        endResetModel();
    }
    Q_EMIT itemsChanged();
    // A reset view has lost its current row whatever the old selection was, so it is told even
    // when nothing was selected before.
    Q_EMIT selectionChanged(m_selected);
    if (oldTop != m_top)
        Q_EMIT topIndexChanged(m_top);
}

void TItemList::replaceItems(const QStringList &items)
{
    setContent({items, m_encoding, {}, m_rest});
}

void TItemList::clear()
{
    setContent({{}, TextEncoding::Cp932});
}

void TItemList::setSelectedIndex(int index)
{
    if (m_changingRows)
        return;
    applySelection((index >= 0 && index < count()) ? index : -1);
}

void TItemList::applySelection(int index)
{
    if (index == m_selected)
        return;
    m_selected = index;
    Q_EMIT selectionChanged(m_selected);
}

void TItemList::setTopIndex(int index)
{
    const int top = std::clamp(index, 0, std::max(0, count() - m_visibleRows));
    if (top == m_top)
        return;
    m_top = top;
    Q_EMIT topIndexChanged(m_top);
}

void TItemList::setVisibleRowCount(int rows)
{
    m_visibleRows = std::max(1, rows);
    clampTopIndex();
}

void TItemList::clampTopIndex()
{
    setTopIndex(m_top);
}

int TItemList::indexOfIgnoringCase(const QString &text) const
{
    const auto it = std::find_if(m_items.cbegin(), m_items.cend(), [&text](const QString &item) {
        return item.compare(text, Qt::CaseInsensitive) == 0;
    });
    return it == m_items.cend() ? -1 : static_cast<int>(it - m_items.cbegin());
}

void TItemList::insertItems(int index, const QStringList &texts)
{
    if (texts.isEmpty())
        return;
    const int at = std::clamp(index, 0, count());
    const int n = static_cast<int>(texts.size());
    {
        const QScopedValueRollback guard(m_changingRows, true);
        beginInsertRows({}, at, at + n - 1);
        for (int i = 0; i < n; ++i) {
            m_items.insert(at + i, texts.at(i));
            if (!m_itemBytes.isEmpty())
                m_itemBytes.insert(at + i, QByteArray());
        }
        endInsertRows();
    }
    if (m_selected >= at)
        applySelection(m_selected + n);
    Q_EMIT itemsChanged();
}

void TItemList::removeItem(int index)
{
    if (index < 0 || index >= count())
        return;
    {
        const QScopedValueRollback guard(m_changingRows, true);
        beginRemoveRows({}, index, index);
        m_items.removeAt(index);
        if (!m_itemBytes.isEmpty())
            m_itemBytes.removeAt(index);
        endRemoveRows();
    }
    if (m_selected == index)
        applySelection(-1);
    else if (m_selected > index)
        applySelection(m_selected - 1);
    clampTopIndex();
    Q_EMIT itemsChanged();
}

void TItemList::replaceItem(int index, const QString &text)
{
    if (index < 0 || index >= count() || m_items.at(index) == text)
        return;
    // A removal and an insertion at the same place whose selection is then put back: for the
    // selection that is no change at all, so views only need to redraw the row.
    m_items[index] = text;
    if (!m_itemBytes.isEmpty())
        m_itemBytes[index].clear(); // an edited item is encoded afresh
    const QModelIndex changed = this->index(index);
    Q_EMIT dataChanged(changed, changed);
    Q_EMIT itemsChanged();
}

void TItemList::moveItem(int from, int to)
{
    if (from < 0 || from >= count() || to < 0 || to >= count())
        return;
    // The selection follows the removal and the insertion rules in turn.
    int selected = m_selected;
    if (selected == from)
        selected = -1;
    else if (selected > from)
        --selected;
    if (selected >= 0 && to <= selected)
        ++selected;

    if (from != to) {
        const QScopedValueRollback guard(m_changingRows, true);
        // Qt counts the destination before the move, one past the target row when moving down.
        beginMoveRows({}, from, from, {}, to > from ? to + 1 : to);
        m_items.move(from, to);
        if (!m_itemBytes.isEmpty())
            m_itemBytes.move(from, to);
        endMoveRows();
    }
    applySelection(selected);
    if (from != to)
        Q_EMIT itemsChanged();
}

} // namespace hanapot

/*
 * Implements the list model: a flat list of strings served for the display, edit and tooltip
 * roles, with one selected index that is kept in range or set to -1.
 */
#include "itemlist.h"

namespace hanapot {

TItemList::TItemList(QObject *parent) : QAbstractListModel(parent) {}

int TItemList::rowCount(const QModelIndex &parent) const
{
    // A flat list, so no valid index has child rows.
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

void TItemList::setContent(ListFileContent content)
{
    // The model is reset instead of sending row signals because the whole list is replaced.
    // selectionChanged is emitted even when the selection was already -1.
    beginResetModel();
    m_items = std::move(content.items);
    m_encoding = content.encoding;
    m_selected = -1;
    endResetModel();
    Q_EMIT itemsChanged();
    Q_EMIT selectionChanged(m_selected);
}

void TItemList::clear()
{
    setContent({{}, TextEncoding::Cp932});
}

void TItemList::setSelectedIndex(int index)
{
    // Out-of-range indexes become -1, and nothing is emitted when the selection does not change.
    // For example, setting 7 on a list of 5 items with nothing selected does nothing.
    const int selected = (index >= 0 && index < count()) ? index : -1;
    if (selected == m_selected)
        return;
    m_selected = selected;
    Q_EMIT selectionChanged(m_selected);
}

} // namespace hanapot

#pragma once

#include "core/listfile.h"

#include <QAbstractListModel>
#include <QStringList>

namespace hanapot {

// An ordered list of single-line items with a selection (-1 for none), as the main window's lists
// show them. It remembers the encoding its file had, so that saving an unchanged list writes the
// same bytes.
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

    // Replaces the whole list, as loading a file does; nothing is selected afterwards.
    void setContent(ListFileContent content);
    ListFileContent content() const { return {m_items, m_encoding}; }
    void clear();

    int selectedIndex() const noexcept { return m_selected; }
    // An index outside the list selects nothing.
    void setSelectedIndex(int index);
    bool hasSelection() const noexcept { return m_selected >= 0; }
    QString selectedItem() const { return item(m_selected); }

Q_SIGNALS:
    void selectionChanged(int index);
    // The items changed (not only the selection).
    void itemsChanged();

private:
    QStringList m_items;
    TextEncoding m_encoding = TextEncoding::Cp932;
    int m_selected = -1;
};

} // namespace hanapot

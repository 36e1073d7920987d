#pragma once

#include "lists/itemsearch.h"

#include <QAbstractListModel>

namespace hanapot {

// Where a result comes from, as the search list shows it beside the item: "お気に入り", "履歴",
// or the genre's name.
QString searchSourceLabel(const SearchEntry &entry);

// The results of the search as the user types, for a list view: each row an item found, its
// text followed by where it comes from.
class SearchResults final : public QAbstractListModel {
    Q_OBJECT
public:
    // The role that gives the row's text alone (the item, or the AA title).
    static constexpr int TextRole = Qt::UserRole + 1;

    explicit SearchResults(QObject *parent = nullptr);

    // The lists to search in; the results are worked out again for the current query.
    void setIndex(SearchIndex index);
    // The results for `query`: a query typed on from the last one is looked for among the last
    // results.
    void setQuery(const QString &query);
    const QString &query() const noexcept { return m_query; }

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    // The entry of a row; `row` must be one of the model's.
    SearchEntry entry(int row) const;

private:
    SearchIndex m_index;
    QString m_query;
    QList<qsizetype> m_found;
    SearchNarrowing m_narrowing;
};

} // namespace hanapot

/*
 * A Qt list model over a SearchIndex. m_found holds positions in the index for the current query.
 * setIndex and setQuery both reset the model and recompute through m_index.search, which receives
 * m_narrowing to carry state from one query to the next. data builds each row's text from entry()
 * and searchSourceLabel.
 */
#include "lists/searchresults.h"

using namespace Qt::Literals::StringLiterals;

namespace hanapot {

QString searchSourceLabel(const SearchEntry &entry)
{
    switch (entry.source) {
    case SearchSource::Favorites:
        return u"お気に入り"_s;
    case SearchSource::History:
        return u"履歴"_s;
    case SearchSource::Kaomoji:
        return entry.genre;
    case SearchSource::AA:
        return u"AA: "_s + entry.genre;
    }
    // Reached only for a source value outside the four cases, giving an empty label.
    return {};
}

SearchResults::SearchResults(QObject *parent) : QAbstractListModel(parent) {}

void SearchResults::setIndex(SearchIndex index)
{
    beginResetModel();
    m_index = std::move(index);
    // The narrowing is cleared so that state from searches over the previous index plays no part
    // in the new one.
    m_narrowing = {};
    m_found = m_index.search(m_query, m_narrowing);
    endResetModel();
}

void SearchResults::setQuery(const QString &query)
{
    beginResetModel();
    m_query = query;
    // m_narrowing is kept here, so the search can work from the last results when the query is
    // typed on.
    m_found = m_index.search(m_query, m_narrowing);
    endResetModel();
}

int SearchResults::rowCount(const QModelIndex &parent) const
{
    // A flat list: a valid parent has no child rows.
    return parent.isValid() ? 0 : int(m_found.size());
}

QVariant SearchResults::data(const QModelIndex &index, int role) const
{
    // Guards against an index whose row no longer lies within the current results.
    if (!index.isValid() || index.row() >= m_found.size())
        return {};
    const SearchEntry e = entry(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return QString(e.text + u"　［"_s + searchSourceLabel(e) + u"］"_s);
    case Qt::AccessibleTextRole:
        return QString(e.text + u" "_s + searchSourceLabel(e));
    case TextRole:
        return e.text;
    default:
        return {};
    }
}

SearchEntry SearchResults::entry(int row) const
{
    // There is no bounds check here; m_found maps the row to its position in the index.
    return m_index.entry(m_found[row]);
}

} // namespace hanapot

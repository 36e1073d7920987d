#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <vector>

namespace hanapot {

class AppData;

// The form of a text that searching compares: letter case folded; full-width letters, digits,
// signs and the ideographic space as their ASCII forms; half-width katakana as full-width (with a
// following half-width voiced mark joined to its kana); katakana as hiragana. Two texts that a
// reader takes for the same word fold to the same string.
QString foldForSearch(QStringView text);

// Where an item searched for lives.
enum class SearchSource {
    Favorites, // the favourites list
    Kaomoji,   // a kaomoji genre's list
    History,   // the history list
    AA,        // the title list of an ASCII-art genre: the item is a title
};

struct SearchEntry {
    SearchSource source = SearchSource::Favorites;
    QString genre; // the kaomoji or AA genre; empty for the favourites and the history
    QString text;  // the item, or the AA title
    int row = 0;   // the item's row in its list

    bool operator==(const SearchEntry &) const = default;
};

// The items of every list the user keeps, ready to be searched as the user types.
//
// A query finds the items whose text contains it (compared in their folded forms), in the order
// the lists were added; then, since a kaomoji has no name but its genre, the items of every genre
// whose name contains the query that were not found already. A text that stands in several of the
// favourites, kaomoji and history lists is found once, where it was added first. AA titles are
// names of pictures, not texts to paste, and are never merged with them. An empty query finds
// nothing.
class SearchIndex final {
public:
    // Adds a list. `genre` names a kaomoji or AA genre; the favourites and the history have none.
    void addList(SearchSource source, const QString &genre, const QStringList &items);
    void clear();

    qsizetype size() const noexcept { return qsizetype(m_entries.size()); }
    const SearchEntry &entry(qsizetype index) const { return m_entries[std::size_t(index)].entry; }

    // The indexes of the entries found, in the order described above.
    QList<qsizetype> search(QStringView query) const;

private:
    struct Entry {
        SearchEntry entry;
        QString folded;
        // The first entry with the same text among the texts to paste (itself when it is the
        // first); -1 for an AA title.
        qsizetype firstOfText = -1;
    };
    struct Group {
        QString foldedGenre; // empty for the lists without genre
        qsizetype begin = 0;
        qsizetype end = 0;
    };

    std::vector<Entry> m_entries;
    std::vector<Group> m_groups;
    QHash<QString, qsizetype> m_firstOfText;
};

// Every list of `data` in the order searched: the favourites, each kaomoji genre in the
// catalogue's order, the history, then the titles of each AA genre. The genres not shown are read
// from disk (a file that is missing or cannot be read adds nothing and is not reported); the shown
// genre's list is taken as it is held. Nothing is written.
SearchIndex buildSearchIndex(AppData &data);

} // namespace hanapot

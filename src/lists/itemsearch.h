#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <memory>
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

// What one search found before the next keystroke: a query that extends it is looked for among
// its matches only.
struct SearchNarrowing {
    std::vector<const void *> lists; // the lists it was found in (the index it belongs to)
    QString folded;                  // the query, folded
    std::vector<qsizetype> matches;  // the entries whose text contains it
};

// The items of every list the user keeps, ready to be searched as the user types.
//
// A query finds the items whose text contains it (compared in their folded forms), in the order
// the lists were added; then, since a kaomoji has no name but its genre, the items of every genre
// whose name contains the query that were not found already. A text that stands in several of the
// favourites, kaomoji and history lists is found once, where it was added first. AA titles are
// names of pictures, not texts to paste, and are never merged with them. An empty query finds
// nothing.
//
// An index is a value that is cheap to copy: its lists are shared, never changed once made, so a
// search that is open keeps what it opened over while the lists are indexed again for the next.
class SearchIndex final {
public:
    // Adds a list. `genre` names a kaomoji or AA genre; the favourites and the history have none.
    void addList(SearchSource source, const QString &genre, const QStringList &items);
    void clear();

    qsizetype size() const noexcept { return m_size; }
    SearchEntry entry(qsizetype index) const;

    // The indexes of the entries found, in the order described above.
    QList<qsizetype> search(QStringView query) const;
    // The same, looking only among the matches of `previous` when the query extends its query in
    // this index; `previous` then holds this search's matches.
    QList<qsizetype> search(QStringView query, SearchNarrowing &previous) const;

private:
    friend class KeptSearchIndex;
    struct List;
    // The texts to paste that are the same are given the same number, in every list made with the
    // same table; numbers are never taken back, so the indexes sharing it stay right.
    class TextIds final {
    public:
        int idOf(const QString &text);
        // Numbers the texts whose entries in `ids` are -1.
        void numberNew(const QStringList &texts, std::vector<int> &ids);
        qsizetype size() const noexcept { return m_texts.size(); }

    private:
        static quint32 hashOf(const QString &text);
        // The number of `text`, of hash `hash`, given a new one when it is not in the table; the
        // table has room for it.
        int place(const QString &text, quint32 hash);
        void grow();
        // Open addressing on the texts' hashes: a slot holds the low half of a text's hash, which
        // places it, and its number plus one (0 for a free slot). A text is compared only with
        // those whose hashes agree, so most lookups read the table alone.
        std::vector<std::pair<quint32, int>> m_slots;
        QStringList m_texts; // by number
    };

    // Fills in the folded texts of `list.texts` and their numbers.
    static void indexTexts(List &list, TextIds &textIds, const List *was);
    void append(std::shared_ptr<const List> list);
    std::size_t listAt(qsizetype index) const;

    std::vector<std::shared_ptr<const List>> m_lists;
    std::vector<qsizetype> m_begins; // the index of each list's first entry
    qsizetype m_size = 0;
    std::shared_ptr<TextIds> m_textIds = std::make_shared<TextIds>();
};

// Every list of `data` in the order searched: the favourites, each kaomoji genre in the
// catalogue's order, the history, then the titles of each AA genre. The genres not shown are read
// from disk (a file that is missing or cannot be read adds nothing and is not reported); the shown
// genre's list is taken as it is held. Nothing is written.
SearchIndex buildSearchIndex(AppData &data);

// The index of every list of `data` (as buildSearchIndex makes it), kept from one search to the
// next: a list is indexed again only when it changed since, and then only the items that moved
// or changed are folded again. The lists held are compared with what was indexed; the genres not
// shown are read from disk at every search, as a search that made its index afresh would, and
// parsed again only when their bytes changed.
class KeptSearchIndex final {
public:
    KeptSearchIndex();
    ~KeptSearchIndex();
    KeptSearchIndex(const KeptSearchIndex &) = delete;
    KeptSearchIndex &operator=(const KeptSearchIndex &) = delete;

    // The index of the lists as they are now.
    SearchIndex current(AppData &data);

private:
    struct Kept;
    std::shared_ptr<const SearchIndex::List> indexed(Kept &kept, const Kept *old,
                                                     const QStringList &items);
    void renumberIfWasteful();

    std::vector<Kept> m_kept;
    std::shared_ptr<SearchIndex::TextIds> m_textIds;
};

} // namespace hanapot

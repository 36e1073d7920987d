#include "itemsearch.h"

#include "core/appdata.h"
#include "core/listfile.h"

#include <algorithm>

namespace hanapot {

namespace {

constexpr char16_t CombiningVoiced = 0x3099;     // the voiced mark that joins its kana
constexpr char16_t CombiningSemiVoiced = 0x309A; // the semi-voiced mark, likewise
constexpr char16_t SpacingVoiced = 0x309B;       // ゛
constexpr char16_t SpacingSemiVoiced = 0x309C;   // ゜

// The full-width and half-width forms live in U+FF00 to U+FFEF; the ideographic space is the only
// other character the Unicode data calls wide.
bool mayHaveWidthForm(char16_t c)
{
    return c == 0x3000 || (c >= 0xFF00 && c <= 0xFFEF);
}

// Appends `c` in its ordinary width: a full-width ASCII form as ASCII, a half-width katakana or
// sign as its full-width form.
void appendWidthFolded(QString &out, char16_t c)
{
    if (mayHaveWidthForm(c)) {
        const QChar ch(c);
        const auto tag = ch.decompositionTag();
        if (tag == QChar::Wide || tag == QChar::Narrow) {
            out += ch.decomposition();
            return;
        }
    }
    out += QChar(c);
}

// A voiced mark at the end of `out` joins the kana before it (カ + ゛ = ガ) when there is such a
// kana; otherwise it stands as the spacing mark, which is how a kaomoji uses it: (ﾟДﾟ).
void joinVoicedMark(QString &out)
{
    const char16_t mark = out.back().unicode();
    // Only kana take a voiced mark (U+3041 to U+30FE); the rest need no look at the composition
    // tables, which is most marks in a kaomoji.
    const bool afterKana = out.size() >= 2 && out[out.size() - 2].unicode() >= 0x3041 &&
                           out[out.size() - 2].unicode() <= 0x30FE;
    if (afterKana) {
        const QString joined = out.right(2).normalized(QString::NormalizationForm_C);
        if (joined.size() == 1) {
            out.chop(2);
            out += joined;
            return;
        }
    }
    out.back() = QChar(mark == CombiningVoiced ? SpacingVoiced : SpacingSemiVoiced);
}

char16_t katakanaAsHiragana(char16_t c)
{
    if (c >= 0x30A1 && c <= 0x30F6) // ァ to ヶ
        return char16_t(c - 0x60);
    if (c == 0x30FD || c == 0x30FE) // ヽ ヾ
        return char16_t(c - 0x60);
    return c;
}

} // namespace

QString foldForSearch(QStringView text)
{
    QString widthFolded;
    widthFolded.reserve(text.size());
    for (const QChar ch : text) {
        appendWidthFolded(widthFolded, ch.unicode());
        const char16_t last = widthFolded.back().unicode();
        if (last == CombiningVoiced || last == CombiningSemiVoiced)
            joinVoicedMark(widthFolded);
    }
    for (QChar &ch : widthFolded)
        ch = QChar(katakanaAsHiragana(ch.unicode()));
    return std::move(widthFolded).toCaseFolded();
}

struct SearchIndex::List {
    SearchSource source = SearchSource::Favorites;
    QString genre;
    QString foldedGenre; // empty for the lists without genre
    QStringList texts;
    // Every text folded, one after the other: text `row` ends at ends[row] and starts where the
    // one before ends. One string rather than one per text keeps the index small and quick to go
    // through, and no match runs from one text into the next.
    QString folded;
    std::vector<qsizetype> ends;
    std::vector<int> textIds; // the number of each text; empty for AA titles, which are not merged

    QStringView foldedText(qsizetype row) const
    {
        const qsizetype begin = row == 0 ? 0 : ends[std::size_t(row - 1)];
        return QStringView(folded).sliced(begin, ends[std::size_t(row)] - begin);
    }
};

// What `was` (the same list as it was indexed before) held at the start and at the end is taken
// over as it is: an item added, deleted, edited or moved folds only the items between.
void SearchIndex::indexTexts(List &list, TextIds &textIds, const List *was)
{
    const QStringList &texts = list.texts;
    const qsizetype n = texts.size();
    qsizetype same = 0;
    qsizetype sameAtEnd = 0;
    qsizetype wasSize = 0;
    if (was != nullptr) {
        wasSize = was->texts.size();
        const qsizetype shorter = std::min(n, wasSize);
        while (same < shorter && texts[same] == was->texts[same])
            ++same;
        while (sameAtEnd < shorter - same &&
               texts[n - 1 - sameAtEnd] == was->texts[wasSize - 1 - sameAtEnd])
            ++sameAtEnd;
    }
    const bool numbered = list.source != SearchSource::AA;
    list.ends.reserve(std::size_t(n));
    qsizetype length = 0; // about what the folded texts take
    for (const QString &text : texts)
        length += text.size();
    list.folded.reserve(length);
    if (numbered)
        list.textIds.reserve(std::size_t(n));
    for (qsizetype i = 0; i < n; ++i) {
        const qsizetype from = i < same ? i : i >= n - sameAtEnd ? i - n + wasSize : -1;
        if (from >= 0) {
            list.folded.append(was->foldedText(from));
            list.ends.push_back(list.folded.size());
            if (numbered)
                list.textIds.push_back(was->textIds[std::size_t(from)]);
            continue;
        }
        list.folded.append(foldForSearch(texts[i]));
        list.ends.push_back(list.folded.size());
        if (numbered)
            list.textIds.push_back(textIds.idOf(texts[i]));
    }
}

int SearchIndex::TextIds::idOf(const QString &text)
{
    // Held one above the number, so that a text met for the first time reads 0.
    int &held = ids[text];
    if (held == 0)
        held = int(ids.size());
    return held - 1;
}

void SearchIndex::append(std::shared_ptr<const List> list)
{
    m_begins.push_back(m_size);
    m_size += list->texts.size();
    m_lists.push_back(std::move(list));
}

void SearchIndex::addList(SearchSource source, const QString &genre, const QStringList &items)
{
    auto list = std::make_shared<List>();
    list->source = source;
    list->genre = genre;
    list->foldedGenre = foldForSearch(genre);
    list->texts = items;
    indexTexts(*list, *m_textIds, nullptr);
    append(std::move(list));
}

void SearchIndex::clear()
{
    *this = SearchIndex();
}

std::size_t SearchIndex::listAt(qsizetype index) const
{
    return std::size_t(std::upper_bound(m_begins.cbegin(), m_begins.cend(), index) -
                       m_begins.cbegin()) -
           1;
}

SearchEntry SearchIndex::entry(qsizetype index) const
{
    const std::size_t at = listAt(index);
    const List &list = *m_lists[at];
    const qsizetype row = index - m_begins[at];
    return {list.source, list.genre, list.texts[row], int(row)};
}

QList<qsizetype> SearchIndex::search(QStringView query) const
{
    SearchNarrowing none;
    return search(query, none);
}

QList<qsizetype> SearchIndex::search(QStringView query, SearchNarrowing &previous) const
{
    QList<qsizetype> found;
    const QString folded = foldForSearch(query);
    std::vector<const void *> lists;
    lists.reserve(m_lists.size());
    for (const auto &list : m_lists)
        lists.push_back(list.get());
    // Whatever contains the new query contains the one it extends.
    const bool narrow =
        !previous.folded.isEmpty() && previous.lists == lists && folded.contains(previous.folded);

    std::vector<qsizetype> matches;
    if (!folded.isEmpty() && narrow) {
        std::size_t at = 0;
        for (const qsizetype index : previous.matches) {
            while (at + 1 < m_begins.size() && m_begins[at + 1] <= index)
                ++at;
            if (m_lists[at]->foldedText(index - m_begins[at]).contains(folded))
                matches.push_back(index);
        }
    } else if (!folded.isEmpty()) {
        for (std::size_t at = 0; at < m_lists.size(); ++at) {
            const List &list = *m_lists[at];
            for (qsizetype row = 0; row < list.texts.size(); ++row) {
                if (list.foldedText(row).contains(folded))
                    matches.push_back(m_begins[at] + row);
            }
        }
    }
    previous.lists = std::move(lists);
    previous.folded = folded;
    previous.matches = matches;
    if (folded.isEmpty())
        return found;

    // One flag per text to paste and per AA title: a text found once is not listed again.
    const qsizetype textCount = m_textIds->ids.size();
    std::vector<char> taken(std::size_t(textCount + m_size), 0);
    const auto take = [&](std::size_t at, qsizetype index) {
        const List &list = *m_lists[at];
        const qsizetype row = index - m_begins[at];
        char &flag = taken[list.textIds.empty() ? std::size_t(textCount + index)
                                                : std::size_t(list.textIds[std::size_t(row)])];
        if (flag == 0) {
            flag = 1;
            found.append(index);
        }
    };

    found.reserve(qsizetype(matches.size()));
    std::size_t at = 0;
    for (const qsizetype index : matches) {
        while (at + 1 < m_begins.size() && m_begins[at + 1] <= index)
            ++at;
        take(at, index);
    }
    for (std::size_t group = 0; group < m_lists.size(); ++group) {
        const List &list = *m_lists[group];
        if (list.foldedGenre.isEmpty() || !list.foldedGenre.contains(folded))
            continue;
        for (qsizetype row = 0; row < list.texts.size(); ++row)
            take(group, m_begins[group] + row);
    }
    return found;
}

SearchIndex buildSearchIndex(AppData &data)
{
    return KeptSearchIndex().current(data);
}

struct KeptSearchIndex::Kept {
    SearchSource source = SearchSource::Favorites;
    QString genre;
    QStringList items; // what was indexed
    // The file the list was read from, and a hash of its bytes; none for a list as it was held.
    std::optional<QString> path;
    std::optional<std::pair<std::size_t, std::size_t>> bytesHash;
    std::shared_ptr<const SearchIndex::List> list;
};

KeptSearchIndex::KeptSearchIndex() : m_textIds(std::make_shared<SearchIndex::TextIds>()) {}

KeptSearchIndex::~KeptSearchIndex() = default;

std::shared_ptr<const SearchIndex::List> KeptSearchIndex::indexed(Kept &kept, const Kept *old,
                                                                  const QStringList &items)
{
    kept.items = items;
    if (old != nullptr && old->items == items)
        return old->list;
    auto list = std::make_shared<SearchIndex::List>();
    list->source = kept.source;
    list->genre = kept.genre;
    list->foldedGenre = old != nullptr ? old->list->foldedGenre : foldForSearch(kept.genre);
    list->texts = items;
    SearchIndex::indexTexts(*list, *m_textIds, old != nullptr ? old->list.get() : nullptr);
    return list;
}

SearchIndex KeptSearchIndex::current(AppData &data)
{
    // What was kept, by list: a genre named twice in the catalogue is told apart by its place.
    QHash<QString, std::size_t> keptAt;
    QHash<QString, int> seen;
    const auto keyOf = [&seen](SearchSource source, const QString &genre) -> QString {
        const QString name = QString::number(int(source)) + u'/' + genre;
        return name + u'/' + QString::number(seen[name]++);
    };
    for (std::size_t i = 0; i < m_kept.size(); ++i)
        keptAt.insert(keyOf(m_kept[i].source, m_kept[i].genre), i);
    seen.clear();

    std::vector<Kept> next;
    next.reserve(std::size_t(data.genres().size() + data.aaGenres().size() + 2));
    const auto add = [&](SearchSource source, const QString &genre) -> std::pair<Kept &, Kept *> {
        const auto at = keptAt.constFind(keyOf(source, genre));
        Kept &kept = next.emplace_back();
        kept.source = source;
        kept.genre = genre;
        return {kept, at == keptAt.cend() ? nullptr : &m_kept[*at]};
    };
    const auto held = [&](SearchSource source, const QString &genre, const QStringList &items) {
        auto [kept, old] = add(source, genre);
        kept.list = indexed(kept, old, items);
    };
    const auto fromDisk = [&](SearchSource source, const QString &genre,
                              const std::optional<QString> &path) {
        auto [kept, old] = add(source, genre);
        kept.path = path;
        QStringList items;
        if (path) {
            const DataFileRead read = readDataFile(*path);
            if (read.status == ListLoadResult::Status::Ok) {
                kept.bytesHash = {qHash(QByteArrayView(read.bytes), 0),
                                  qHash(QByteArrayView(read.bytes), 0x9e3779b97f4a7c15)};
                // The same bytes read as the same items.
                if (old != nullptr && old->path == path && old->bytesHash == kept.bytesHash) {
                    kept.items = old->items;
                    kept.list = old->list;
                    return;
                }
                items = parseListFile(read.bytes).items;
            }
        }
        kept.list = indexed(kept, old, items);
    };

    const TDataPaths &paths = data.paths();
    held(SearchSource::Favorites, {}, data.favorites().items());
    for (qsizetype i = 0; i < data.genres().size(); ++i) {
        const QString &genre = data.genres()[i];
        if (i == data.genreIndex())
            held(SearchSource::Kaomoji, genre, data.kaomoji().items());
        else
            fromDisk(SearchSource::Kaomoji, genre, paths.kaomojiFile(genre));
    }
    held(SearchSource::History, {}, data.history().items());
    for (qsizetype i = 0; i < data.aaGenres().size(); ++i) {
        const QString &genre = data.aaGenres()[i];
        if (i == data.aaGenreIndex())
            held(SearchSource::AA, genre, data.aaTitles().items());
        else
            fromDisk(SearchSource::AA, genre, paths.aaTitleListFile(genre));
    }
    m_kept = std::move(next);
    renumberIfWasteful();

    SearchIndex index;
    index.m_textIds = m_textIds;
    for (const Kept &kept : m_kept)
        index.append(kept.list);
    return index;
}

void KeptSearchIndex::renumberIfWasteful()
{
    // Texts that left every list keep their numbers; once they are most of the table, the lists
    // are numbered afresh (the indexes handed out keep the old table).
    qsizetype live = 0;
    for (const Kept &kept : m_kept)
        live += qsizetype(kept.list->textIds.size());
    if (m_textIds->ids.size() <= 2 * live + 1024)
        return;
    m_textIds = std::make_shared<SearchIndex::TextIds>();
    for (Kept &kept : m_kept) {
        if (kept.list->textIds.empty())
            continue;
        auto list = std::make_shared<SearchIndex::List>(*kept.list);
        for (qsizetype row = 0; row < list->texts.size(); ++row)
            list->textIds[std::size_t(row)] = m_textIds->idOf(list->texts[row]);
        kept.list = std::move(list);
    }
}

} // namespace hanapot

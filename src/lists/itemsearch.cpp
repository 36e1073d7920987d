#include "itemsearch.h"

#include "core/appdata.h"
#include "core/listfile.h"

#include <algorithm>
#include <array>
#include <memory>

namespace hanapot {

namespace {

constexpr char16_t CombiningVoiced = 0x3099;     // the voiced mark that joins its kana
constexpr char16_t CombiningSemiVoiced = 0x309A; // the semi-voiced mark, likewise
constexpr char16_t SpacingVoiced = 0x309B;       // ゛
constexpr char16_t SpacingSemiVoiced = 0x309C;   // ゜

// The full-width and half-width forms live in U+FF00 to U+FFEF; the ideographic space is the only
// other character the Unicode data calls wide. Each of them stands for one other character.
struct WidthForms {
    std::array<char16_t, 0xF0> ordinary{}; // U+FF00 + i in its ordinary width
    char16_t ideographicSpace = 0x3000;

    WidthForms()
    {
        for (std::size_t i = 0; i < ordinary.size(); ++i)
            ordinary[i] = ordinaryWidth(char16_t(0xFF00 + i));
        ideographicSpace = ordinaryWidth(0x3000);
    }

    static char16_t ordinaryWidth(char16_t c)
    {
        const QChar ch(c);
        const auto tag = ch.decompositionTag();
        const QString decomposed = ch.decomposition();
        return (tag == QChar::Wide || tag == QChar::Narrow) && decomposed.size() == 1
                   ? decomposed.front().unicode()
                   : c;
    }
};

// `c` in its ordinary width: a full-width ASCII form as ASCII, a half-width katakana or sign as
// its full-width form.
char16_t widthFolded(char16_t c)
{
    if (c < 0x3000)
        return c;
    static const WidthForms forms;
    if (c >= 0xFF00 && c <= 0xFFEF)
        return forms.ordinary[c - 0xFF00];
    return c == 0x3000 ? forms.ideographicSpace : c;
}

// A voiced mark at the end of `out`, of which `length` units are written, joins the kana before
// it (カ + ゛ = ガ) when there is such a kana; otherwise it stands as the spacing mark, which is
// how a kaomoji uses it: (ﾟДﾟ). Returns the new length.
qsizetype joinVoicedMark(char16_t *out, qsizetype length)
{
    const char16_t mark = out[length - 1];
    // Only kana take a voiced mark (U+3041 to U+30FE); the rest need no look at the composition
    // tables, which is most marks in a kaomoji.
    const bool afterKana = length >= 2 && out[length - 2] >= 0x3041 && out[length - 2] <= 0x30FE;
    if (afterKana) {
        const QString joined =
            QStringView(out + length - 2, 2).toString().normalized(QString::NormalizationForm_C);
        if (joined.size() == 1) {
            out[length - 2] = joined.front().unicode();
            return length - 1;
        }
    }
    out[length - 1] = mark == CombiningVoiced ? SpacingVoiced : SpacingSemiVoiced;
    return length;
}

char16_t katakanaAsHiragana(char16_t c)
{
    if (c >= 0x30A1 && c <= 0x30F6) // ァ to ヶ
        return char16_t(c - 0x60);
    if (c == 0x30FD || c == 0x30FE) // ヽ ヾ
        return char16_t(c - 0x60);
    return c;
}

// Case folding a character at a time, from tables made a block of 256 characters at a time as
// texts first use them: kaomoji draw on few blocks, and most of their characters have no case.
class CaseFolds final {
public:
    // `c` case folded, or 0 when it folds to more than one unit, is half of a pair (or is NUL):
    // the text is then folded whole.
    char16_t fold(char16_t c)
    {
        if (c < 0x80)
            return c >= u'A' && c <= u'Z' ? char16_t(c + 0x20) : c;
        std::unique_ptr<Block> &block = m_blocks[c >> 8];
        if (!block)
            block = makeBlock(char16_t(c & 0xFF00));
        return (*block)[c & 0xFF];
    }

private:
    using Block = std::array<char16_t, 256>;
    static std::unique_ptr<Block> makeBlock(char16_t first)
    {
        auto block = std::make_unique<Block>();
        for (std::size_t i = 0; i < block->size(); ++i) {
            const auto c = char16_t(first + i);
            const QString folded = QString(QChar(c)).toCaseFolded();
            (*block)[i] =
                QChar::isSurrogate(c) || folded.size() != 1 ? 0 : folded.front().unicode();
        }
        return block;
    }
    std::array<std::unique_ptr<Block>, 256> m_blocks;
};

} // namespace

QString foldForSearch(QStringView text)
{
    // Every character folds to one, so the text is folded in place of its own length.
    QString folded(text.size(), Qt::Uninitialized);
    char16_t *const out = reinterpret_cast<char16_t *>(folded.data());
    qsizetype length = 0;
    for (const QChar ch : text) {
        const char16_t c = widthFolded(ch.unicode());
        out[length++] = c;
        if (c == CombiningVoiced || c == CombiningSemiVoiced)
            length = joinVoicedMark(out, length);
    }
    folded.truncate(length);
    thread_local CaseFolds caseFolds;
    for (qsizetype i = 0; i < length; ++i) {
        const char16_t c = caseFolds.fold(katakanaAsHiragana(out[i]));
        if (c == 0) {
            // A character that folds to more than one, or a surrogate pair: the whole text is
            // folded as QString does it.
            for (qsizetype j = i; j < length; ++j)
                out[j] = katakanaAsHiragana(out[j]);
            return std::move(folded).toCaseFolded();
        }
        out[i] = c;
    }
    return folded;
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
            list.textIds.push_back(-1);
    }
    if (numbered)
        textIds.numberNew(texts, list.textIds);
}

void SearchIndex::TextIds::numberNew(const QStringList &texts, std::vector<int> &ids)
{
    // The table is far bigger than the caches: each text's slot is asked for a few texts ahead
    // of its turn, so that the lookups do not wait on memory one after the other.
    std::vector<std::pair<qsizetype, quint32>> pending; // row, hash
    for (std::size_t row = 0; row < ids.size(); ++row)
        if (ids[row] < 0)
            pending.emplace_back(qsizetype(row), hashOf(texts.at(qsizetype(row))));
    while (2 * (m_texts.size() + qsizetype(pending.size()) + 1) > qsizetype(m_slots.size()))
        grow();
    constexpr std::size_t Ahead = 8;
    const std::size_t mask = m_slots.size() - 1;
    for (std::size_t i = 0; i < pending.size(); ++i) {
        if (i + Ahead < pending.size())
            __builtin_prefetch(&m_slots[pending[i + Ahead].second & mask]);
        const auto [row, hash] = pending[i];
        ids[std::size_t(row)] = place(texts.at(row), hash);
    }
}

quint32 SearchIndex::TextIds::hashOf(const QString &text)
{
    return quint32(qHash(text, QHashSeed::globalSeed()));
}

int SearchIndex::TextIds::idOf(const QString &text)
{
    if (2 * (m_texts.size() + 1) > qsizetype(m_slots.size()))
        grow();
    return place(text, hashOf(text));
}

int SearchIndex::TextIds::place(const QString &text, quint32 hash)
{
    const std::size_t mask = m_slots.size() - 1;
    for (std::size_t at = hash & mask;; at = (at + 1) & mask) {
        auto &[slotHash, held] = m_slots[at];
        if (held == 0) {
            m_texts.append(text);
            slotHash = hash;
            held = int(m_texts.size());
            return held - 1;
        }
        if (slotHash == hash && m_texts.at(held - 1) == text)
            return held - 1;
    }
}

void SearchIndex::TextIds::grow()
{
    std::vector<std::pair<quint32, int>> slots(std::max<std::size_t>(1024, 2 * m_slots.size()));
    const std::size_t mask = slots.size() - 1;
    for (const auto &slot : m_slots) {
        if (slot.second == 0)
            continue;
        std::size_t at = slot.first & mask;
        while (slots[at].second != 0)
            at = (at + 1) & mask;
        slots[at] = slot;
    }
    m_slots = std::move(slots);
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
    const qsizetype textCount = m_textIds->size();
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
    if (m_textIds->size() <= 2 * live + 1024)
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

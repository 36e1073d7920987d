#include "itemsearch.h"

#include "core/appdata.h"
#include "core/listfile.h"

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
    if (out.size() >= 2) {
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

void SearchIndex::addList(SearchSource source, const QString &genre, const QStringList &items)
{
    Group group;
    group.foldedGenre = foldForSearch(genre);
    group.begin = size();
    m_entries.reserve(m_entries.size() + std::size_t(items.size()));
    for (qsizetype row = 0; row < items.size(); ++row) {
        Entry e;
        e.entry = {source, genre, items[row], int(row)};
        e.folded = foldForSearch(items[row]);
        if (source != SearchSource::AA) {
            const auto first = m_firstOfText.constFind(items[row]);
            e.firstOfText = first != m_firstOfText.cend() ? *first : size();
            if (first == m_firstOfText.cend())
                m_firstOfText.insert(items[row], size());
        }
        m_entries.push_back(std::move(e));
    }
    group.end = size();
    m_groups.push_back(std::move(group));
}

void SearchIndex::clear()
{
    m_entries.clear();
    m_groups.clear();
    m_firstOfText.clear();
}

QList<qsizetype> SearchIndex::search(QStringView query) const
{
    QList<qsizetype> found;
    const QString folded = foldForSearch(query);
    if (folded.isEmpty())
        return found;

    // One flag per text: a text found once is not listed again.
    std::vector<char> taken(m_entries.size(), 0);
    const auto take = [&](qsizetype index) {
        const Entry &e = m_entries[std::size_t(index)];
        char &flag = taken[std::size_t(e.firstOfText >= 0 ? e.firstOfText : index)];
        if (flag == 0) {
            flag = 1;
            found.append(index);
        }
    };

    for (qsizetype i = 0; i < size(); ++i) {
        if (m_entries[std::size_t(i)].folded.contains(folded))
            take(i);
    }
    for (const Group &group : m_groups) {
        if (group.foldedGenre.isEmpty() || !group.foldedGenre.contains(folded))
            continue;
        for (qsizetype i = group.begin; i < group.end; ++i)
            take(i);
    }
    return found;
}

SearchIndex buildSearchIndex(AppData &data)
{
    SearchIndex index;
    const TDataPaths &paths = data.paths();
    const auto fromDisk = [](const std::optional<QString> &path) {
        if (!path)
            return QStringList();
        ListLoadResult loaded = loadListFile(*path);
        if (loaded.status != ListLoadResult::Status::Ok)
            return QStringList();
        return std::move(loaded.content.items);
    };

    index.addList(SearchSource::Favorites, {}, data.favorites().items());
    for (qsizetype i = 0; i < data.genres().size(); ++i) {
        const QString &genre = data.genres()[i];
        index.addList(SearchSource::Kaomoji, genre,
                      i == data.genreIndex() ? data.kaomoji().items()
                                             : fromDisk(paths.kaomojiFile(genre)));
    }
    index.addList(SearchSource::History, {}, data.history().items());
    for (qsizetype i = 0; i < data.aaGenres().size(); ++i) {
        const QString &genre = data.aaGenres()[i];
        index.addList(SearchSource::AA, genre,
                      i == data.aaGenreIndex() ? data.aaTitles().items()
                                               : fromDisk(paths.aaTitleListFile(genre)));
    }
    return index;
}

} // namespace hanapot

#include "inifile.h"

#include "listfile.h"

#include <algorithm>
#include <cstdint>

namespace hanapot {

using namespace Qt::Literals::StringLiterals;

namespace {

// Longest value a read returns, as the 2048-character buffer of the profile functions allows.
constexpr qsizetype MaxValueLength = 2047;

const QString CrLf = u"\r\n"_s;
const QString Lf = u"\n"_s;
const QString Cr = u"\r"_s;

bool isBlank(QChar c) noexcept
{
    return c == u' ' || c == u'\t';
}

// Only space and tab count: an ideographic space around a Japanese name is part of the name.
QStringView trimBlanks(QStringView s) noexcept
{
    qsizetype begin = 0;
    qsizetype end = s.size();
    while (begin < end && isBlank(s[begin]))
        ++begin;
    while (end > begin && isBlank(s[end - 1]))
        --end;
    return s.sliced(begin, end - begin);
}

bool isBlankLine(QStringView s) noexcept
{
    return trimBlanks(s).isEmpty();
}

char16_t foldAscii(char16_t c) noexcept
{
    return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c - u'A' + u'a') : c;
}

// Names match ignoring the case of ASCII letters only; any other character must be the same,
// so that full-width letters and kana stay distinct.
bool sameName(QStringView a, QStringView b) noexcept
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (foldAscii(a[i].unicode()) != foldAscii(b[i].unicode()))
            return false;
    }
    return true;
}

// Names index the first line of their name; a later one never replaces it.
void keepFirst(QHash<detail::IniName, qsizetype> &index, QStringView name, qsizetype line)
{
    if (!index.contains(detail::IniName{name}))
        index.insert(detail::IniName{name}, line);
}

enum class LineKind { Other, Header, Key };

struct ParsedLine {
    LineKind kind = LineKind::Other;
    QStringView name;
    QStringView value;
};

// The work is done on decoded characters, so a code page 932 character whose second byte is
// '[', ']' or '\\' never ends a header or a name.
ParsedLine parseLine(QStringView text) noexcept
{
    const QStringView s = trimBlanks(text);
    if (s.isEmpty() || s.front() == u';')
        return {};
    if (s.front() == u'[') {
        const QStringView rest = s.sliced(1);
        const qsizetype close = rest.indexOf(u']');
        return {LineKind::Header, trimBlanks(close < 0 ? rest : rest.first(close)), {}};
    }
    const qsizetype eq = s.indexOf(u'=');
    if (eq < 0)
        return {};
    const QStringView name = trimBlanks(s.first(eq));
    if (name.isEmpty())
        return {};
    return {LineKind::Key, name, trimBlanks(s.sliced(eq + 1))};
}

QStringView unquoted(QStringView value) noexcept
{
    if (value.size() >= 2 && (value.front() == u'"' || value.front() == u'\'') &&
        value.back() == value.front())
        return value.sliced(1, value.size() - 2);
    return value;
}

QStringView capped(QStringView value) noexcept
{
    if (value.size() <= MaxValueLength)
        return value;
    qsizetype length = MaxValueLength;
    // Never hand out half of a surrogate pair.
    if (value[length - 1].isHighSurrogate() && value[length].isLowSurrogate())
        --length;
    return value.first(length);
}

bool isHexDigit(char16_t c) noexcept
{
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

std::uint32_t hexValue(char16_t c) noexcept
{
    if (c <= u'9')
        return static_cast<std::uint32_t>(c - u'0');
    return static_cast<std::uint32_t>(foldAscii(c) - u'a' + 10);
}

// The line break that ends a line, shared by every line that has it.
const QString &ending(char16_t first, qsizetype length)
{
    if (length == 2)
        return CrLf;
    return first == u'\n' ? Lf : Cr;
}

} // namespace

namespace detail {

bool operator==(IniName a, IniName b) noexcept
{
    return sameName(a.name, b.name);
}

size_t qHash(IniName key, size_t seed) noexcept
{
    // FNV-1a over the folded characters, then a final mix: the hash table probes in order, so
    // names such as "0" ... "9999" must spread over all of it.
    std::uint64_t hash = 0xcbf29ce484222325u ^ seed;
    for (const QChar c : key.name) {
        hash ^= foldAscii(c.unicode());
        hash *= 0x100000001b3u;
    }
    hash ^= hash >> 33;
    hash *= 0xff51afd7ed558ccdu;
    hash ^= hash >> 33;
    return static_cast<size_t>(hash);
}

} // namespace detail

std::optional<int> parseDelphiInteger(QStringView text)
{
    qsizetype i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) {
        negative = text[i] == u'-';
        ++i;
    }

    bool hex = false;
    if (i < text.size() && text[i] == u'$') {
        hex = true;
        ++i;
    } else if (i + 1 < text.size() && text[i] == u'0' &&
               (text[i + 1] == u'x' || text[i + 1] == u'X')) {
        hex = true;
        i += 2;
    }
    if (i == text.size())
        return std::nullopt;

    if (hex) {
        // A hexadecimal number is a 32-bit pattern: "$FFFFFFFF" is -1, as a colour or a key
        // code stored that way reads back as the same bits.
        std::uint64_t value = 0;
        for (; i < text.size(); ++i) {
            const char16_t c = text[i].unicode();
            if (!isHexDigit(c))
                return std::nullopt;
            value = value * 16 + hexValue(c);
            if (value > 0xFFFFFFFFu)
                return std::nullopt;
        }
        auto bits = static_cast<std::uint32_t>(value);
        if (negative)
            bits = 0u - bits;
        return static_cast<std::int32_t>(bits);
    }

    // The limit for a negative number is one more than for a positive one.
    const std::uint64_t limit = negative ? std::uint64_t{1} << 31 : (std::uint64_t{1} << 31) - 1;
    std::uint64_t value = 0;
    for (; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c < u'0' || c > u'9')
            return std::nullopt;
        value = value * 10 + static_cast<std::uint64_t>(c - u'0');
        if (value > limit)
            return std::nullopt;
    }
    const auto magnitude = static_cast<std::int64_t>(value);
    return static_cast<int>(negative ? -magnitude : magnitude);
}

IniFile::IniFile(QString path) : m_path(std::move(path))
{
    // Only a regular file is read, without blocking, so that a FIFO or a device in the file's
    // place can neither hang the start nor feed it endless bytes.
    DataFileRead read = readDataFile(m_path);
    switch (read.status) {
    case ListLoadResult::Status::Ok:
        m_status = Status::Read;
        break;
    case ListLoadResult::Status::Missing:
        m_status = Status::Missing;
        break;
    case ListLoadResult::Status::Unreadable:
        m_status = Status::Unreadable;
        m_readError = std::move(read.error);
        break;
    }
    if (m_status != Status::Read) {
        setLines({});
        return;
    }
    setBytes(read.bytes);
    m_diskBytes = std::move(read.bytes);
}

IniFile::IniFile(QString path, QByteArrayView bytes)
    : m_path(std::move(path)), m_status(Status::Read)
{
    setBytes(bytes);
}

IniFile::Line IniFile::makeLine(QString text, QString ending)
{
    Line line{std::move(text), std::move(ending), {}};
    const ParsedLine parsed = parseLine(line.text);
    line.isHeader = parsed.kind == LineKind::Header;
    line.isKey = parsed.kind == LineKind::Key;
    if (parsed.kind != LineKind::Other) {
        line.nameStart = parsed.name.data() - line.text.constData();
        line.nameLength = parsed.name.size();
    }
    return line;
}

char16_t unitOf(QChar c) noexcept
{
    return c.unicode();
}

char16_t unitOf(char c) noexcept
{
    return static_cast<unsigned char>(c);
}

// Calls `f(line, lineBreak)` for every line of `text`, characters or bytes: CR and LF are never
// part of a code page 932 or UTF-8 character, so the lines are the same either way.
template <typename View, typename F> static void forEachLine(View text, F &&f)
{
    qsizetype start = 0;
    qsizetype i = 0;
    while (i < text.size()) {
        const char16_t c = unitOf(text[i]);
        if (c != u'\r' && c != u'\n') {
            ++i;
            continue;
        }
        const qsizetype breakLength =
            (c == u'\r' && i + 1 < text.size() && unitOf(text[i + 1]) == u'\n') ? 2 : 1;
        f(text.sliced(start, i - start), ending(c, breakLength));
        i += breakLength;
        start = i;
    }
    if (start < text.size())
        f(text.sliced(start), QString());
}

// Reads the file's bytes into sections, in the one encoding the file is read in. A code page 932
// line whose bytes its text would not give back keeps them.
void IniFile::setBytes(QByteArrayView bytes)
{
    m_encoding = detectEncoding(bytes);
    QList<Line> lines;
    if (m_encoding == TextEncoding::Utf8) {
        const QString text = decodeAs(bytes, TextEncoding::Utf8);
        forEachLine(QStringView(text), [&lines](QStringView line, const QString &lineBreak) {
            lines.append(makeLine(line.toString(), lineBreak));
        });
    } else {
        forEachLine(bytes, [&lines](QByteArrayView line, const QString &lineBreak) {
            bool exact = true;
            Line decoded = makeLine(decodeCp932(line, &exact), lineBreak);
            if (!exact)
                decoded.bytes = line.toByteArray();
            lines.append(std::move(decoded));
        });
    }
    setLines(std::move(lines));
}

QList<IniFile::Line> IniFile::splitLines(QStringView text)
{
    QList<Line> lines;
    forEachLine(text, [&lines](QStringView line, const QString &lineBreak) {
        lines.append(makeLine(line.toString(), lineBreak));
    });
    return lines;
}

// The lines a write puts into the file. A value with a line break in it is written as it is,
// like the profile functions do; what we hold must then look like the file will on the next
// read.
QList<IniFile::Line> IniFile::newLines(const QString &text)
{
    QList<Line> lines = splitLines(text);
    if (lines.isEmpty())
        lines.append(Line{});
    for (Line &line : lines)
        line.ending = CrLf;
    return lines;
}

bool IniFile::holdsHeader(const QList<Line> &lines)
{
    return std::any_of(lines.begin(), lines.end(), [](const Line &line) { return line.isHeader; });
}

void IniFile::indexKeys(Section &section)
{
    section.keys.clear();
    section.keys.reserve(section.body.size());
    for (qsizetype i = 0; i < section.body.size(); ++i) {
        const Line &line = section.body[i];
        if (line.isKey)
            keepFirst(section.keys, line.name(), i);
    }
}

void IniFile::indexSections()
{
    m_sectionIndex.clear();
    m_sectionIndex.reserve(m_sections.size());
    for (qsizetype i = 1; i < m_sections.size(); ++i)
        keepFirst(m_sectionIndex, m_sections[i].header.name(), i);
}

void IniFile::setLines(QList<Line> lines)
{
    m_sections.clear();
    m_sections.append(Section{});
    for (Line &line : lines) {
        if (line.isHeader) {
            Section section;
            section.hasHeader = true;
            section.header = std::move(line);
            m_sections.append(std::move(section));
        } else {
            m_sections.back().body.append(std::move(line));
        }
    }
    // Lines before the first header are never keys, so the first section needs no index.
    for (qsizetype i = 1; i < m_sections.size(); ++i)
        indexKeys(m_sections[i]);
    indexSections();
}

QList<IniFile::Line> IniFile::takeLines()
{
    QList<Line> lines;
    for (Section &section : m_sections) {
        if (section.hasHeader)
            lines.append(std::move(section.header));
        for (Line &line : section.body)
            lines.append(std::move(line));
    }
    m_sections.clear();
    return lines;
}

IniFile::Line *IniFile::lastLine()
{
    for (qsizetype i = m_sections.size() - 1; i >= 0; --i) {
        Section &section = m_sections[i];
        if (!section.body.isEmpty())
            return &section.body.back();
        if (section.hasHeader)
            return &section.header;
    }
    return nullptr;
}

IniFile::Location IniFile::locate(QStringView section, QStringView key) const
{
    Location where;
    // Only the first section of a name counts; the keys of a later one are never seen.
    where.section = m_sectionIndex.value(detail::IniName{section}, -1);
    if (where.section >= 0)
        where.line = m_sections[where.section].keys.value(detail::IniName{key}, -1);
    return where;
}

std::optional<QString> IniFile::findValue(QStringView section, QStringView key) const
{
    const Location where = locate(section, key);
    if (where.line < 0)
        return std::nullopt;
    const Line &line = m_sections[where.section].body[where.line];
    return capped(unquoted(parseLine(line.text).value)).toString();
}

QString IniFile::readString(QStringView section, QStringView key, const QString &def) const
{
    return findValue(section, key).value_or(def);
}

int IniFile::readInteger(QStringView section, QStringView key, int def) const
{
    const std::optional<QString> text = findValue(section, key);
    if (!text)
        return def;
    return parseDelphiInteger(*text).value_or(def);
}

bool IniFile::readBool(QStringView section, QStringView key, bool def) const
{
    const std::optional<QString> text = findValue(section, key);
    const std::optional<int> value = text ? parseDelphiInteger(*text) : std::nullopt;
    return value ? *value != 0 : def;
}

bool IniFile::sectionExists(QStringView section) const
{
    return m_sectionIndex.contains(detail::IniName{section});
}

bool IniFile::keyExists(QStringView section, QStringView key) const
{
    return locate(section, key).line >= 0;
}

QStringList IniFile::sections() const
{
    QStringList names;
    for (qsizetype i = 1; i < m_sections.size(); ++i) {
        const QStringView name = m_sections[i].header.name();
        if (m_sectionIndex.value(detail::IniName{name}, -1) == i)
            names.append(name.toString());
    }
    return names;
}

QStringList IniFile::keys(QStringView section) const
{
    QStringList names;
    const qsizetype index = m_sectionIndex.value(detail::IniName{section}, -1);
    if (index < 0)
        return names;
    const Section &found = m_sections[index];
    for (qsizetype i = 0; i < found.body.size(); ++i) {
        const Line &line = found.body[i];
        if (line.isKey && found.keys.value(detail::IniName{line.name()}, -1) == i)
            names.append(line.name().toString());
    }
    return names;
}

// Replaces `count` body lines of a section from `at` with `lines`, none of which is a header.
void IniFile::insertIntoSection(qsizetype section, qsizetype at, qsizetype count, QList<Line> lines)
{
    Section &target = m_sections[section];
    // The line before the new ones may be the last of the file, without a line break of its own.
    if (count == 0) {
        Line &before = at > 0 ? target.body[at - 1] : target.header;
        if (before.ending.isEmpty() && (at > 0 || target.hasHeader))
            before.ending = CrLf;
    }
    const qsizetype added = lines.size();
    // The index refers to the lines' own text: an entry of a line that goes must go first.
    for (qsizetype i = at; i < at + count; ++i) {
        const Line &line = target.body[i];
        if (line.isKey && target.keys.value(detail::IniName{line.name()}, -1) == i)
            target.keys.remove(detail::IniName{line.name()});
    }
    target.body.remove(at, count);
    target.body.insert(at, added, Line{});
    for (qsizetype i = 0; i < added; ++i)
        target.body[at + i] = std::move(lines[i]);
    m_modified = true;

    // One key line in place of another of the same name, or a line added after the last key,
    // leaves every other line of the index where it was.
    const bool shifted =
        added != count && std::any_of(target.body.cbegin() + at + added, target.body.cend(),
                                      [](const Line &line) { return line.isKey; });
    if (shifted || added != 1 || count > 1) {
        indexKeys(target);
    } else if (target.body[at].isKey) {
        keepFirst(target.keys, target.body[at].name(), at);
    }
}

// The same for lines that hold a header: a value or name with a line break can start a section
// of its own. The file is split into sections again, which is rare enough to cost a full pass.
void IniFile::replaceAnywhere(qsizetype section, qsizetype at, qsizetype count, QList<Line> lines)
{
    qsizetype position = 0;
    for (qsizetype i = 0; i < section; ++i)
        position += (m_sections[i].hasHeader ? 1 : 0) + m_sections[i].body.size();
    position += (m_sections[section].hasHeader ? 1 : 0) + at;

    QList<Line> all = takeLines();
    if (count == 0 && position > 0 && all[position - 1].ending.isEmpty())
        all[position - 1].ending = CrLf;
    all.remove(position, count);
    for (qsizetype i = 0; i < lines.size(); ++i)
        all.insert(position + i, std::move(lines[i]));
    setLines(std::move(all));
    m_modified = true;
}

void IniFile::writeString(QStringView section, QStringView key, const QString &value)
{
    const Location where = locate(section, key);
    if (where.section < 0) {
        QList<Line> lines = newLines(u'[' + section + u']' + CrLf + key + u'=' + value);
        const bool plain =
            lines.front().isHeader && std::none_of(lines.cbegin() + 1, lines.cend(),
                                                   [](const Line &line) { return line.isHeader; });
        if (!plain) {
            const qsizetype last = m_sections.size() - 1;
            replaceAnywhere(last, m_sections[last].body.size(), 0, std::move(lines));
            return;
        }
        if (Line *last = lastLine(); last && last->ending.isEmpty())
            last->ending = CrLf;
        Section added;
        added.hasHeader = true;
        added.header = std::move(lines.front());
        lines.removeFirst();
        added.body = std::move(lines);
        indexKeys(added);
        keepFirst(m_sectionIndex, added.header.name(), m_sections.size());
        m_sections.append(std::move(added));
        m_modified = true;
        return;
    }

    Section &target = m_sections[where.section];
    if (where.line >= 0) {
        // The file's spelling of the key stays, so a hand-edited "stayontop" is not renamed.
        QList<Line> lines = newLines(target.body[where.line].name() + u'=' + value);
        // Writing the value a line already holds leaves the line alone, its line break included.
        if (lines.size() == 1 && target.body[where.line].text == lines.front().text)
            return;
        if (holdsHeader(lines))
            replaceAnywhere(where.section, where.line, 1, std::move(lines));
        else
            insertIntoSection(where.section, where.line, 1, std::move(lines));
        return;
    }
    // Blank lines that separate the section from the next one stay after the new key.
    qsizetype at = target.body.size();
    while (at > 0 && isBlankLine(target.body[at - 1].text))
        --at;
    QList<Line> lines = newLines(key + u'=' + value);
    if (holdsHeader(lines))
        replaceAnywhere(where.section, at, 0, std::move(lines));
    else
        insertIntoSection(where.section, at, 0, std::move(lines));
}

void IniFile::writeInteger(QStringView section, QStringView key, int value)
{
    writeString(section, key, QString::number(value));
}

void IniFile::writeBool(QStringView section, QStringView key, bool value)
{
    writeString(section, key, value ? u"1"_s : u"0"_s);
}

void IniFile::eraseSection(QStringView section)
{
    // Every section of the name goes, not only the first one that reads see: a later duplicate
    // left behind would become the first after the section is written anew at the end of the
    // file, and its stale keys would hide the values just written.
    if (!sectionExists(section))
        return;
    m_sections.removeIf(
        [&](const Section &s) { return s.hasHeader && sameName(s.header.name(), section); });
    indexSections();
    m_modified = true;
}

QString IniFile::joinedText() const
{
    QString text;
    for (const Section &section : m_sections) {
        if (section.hasHeader) {
            text += section.header.text;
            text += section.header.ending;
        }
        for (const Line &line : section.body) {
            text += line.text;
            text += line.ending;
        }
    }
    return text;
}

IniFile::Encoded IniFile::encoded() const
{
    // The file's own form: lines nobody wrote keep their bytes, written ones are encoded. It is
    // taken when it reads back as the text held, in the encoding a read finds in it; otherwise
    // (a character the encoding lacks, code page 932 bytes that would read as UTF-8) the whole
    // file is written as UTF-8, which reads back as the text it was made from.
    const QString text = joinedText();
    Encoded own{{}, m_encoding, true};
    own.bytes.reserve(text.size() * 2);
    bool formed = true;
    auto add = [&](const Line &line) {
        if (!line.bytes.isEmpty())
            own.bytes += line.bytes;
        else
            formed = formed && appendEncoded(own.bytes, line.text, m_encoding);
        own.bytes += line.ending.toLatin1();
    };
    for (const Section &section : m_sections) {
        if (section.hasHeader)
            add(section.header);
        for (const Line &line : section.body)
            add(line);
    }
    if (formed && detectEncoding(own.bytes) == m_encoding &&
        decodeAs(own.bytes, m_encoding) == text)
        return own;
    return {encodeText(text, TextEncoding::Utf8), TextEncoding::Utf8, false};
}

QByteArray IniFile::toBytes() const
{
    return encoded().bytes;
}

std::optional<QString> IniFile::save()
{
    // What is in memory did not come from the file: writing it would replace what the user has
    // with defaults.
    if (m_status == Status::Unreadable)
        return m_readError;
    if (!m_modified)
        return std::nullopt;
    Encoded file = encoded();
    // Writes that ended where they began leave the file alone.
    if (m_diskBytes && *m_diskBytes == file.bytes) {
        m_modified = false;
        return std::nullopt;
    }

    if (auto error = writeFileAtomically(m_path, file.bytes))
        return error;

    // In another encoding the lines hold other bytes, and what they hold is what the file reads
    // as from now on.
    if (!file.ownForm)
        setBytes(file.bytes);
    m_diskBytes = std::move(file.bytes);
    m_status = Status::Read;
    m_modified = false;
    return std::nullopt;
}

} // namespace hanapot

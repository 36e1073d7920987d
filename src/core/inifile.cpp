#include "inifile.h"

#include "listfile.h"

#include <QFile>
#include <cstdint>

namespace hanapot {

using namespace Qt::Literals::StringLiterals;

namespace {

// Longest value a read returns, as the 2048-character buffer of the profile functions allows.
constexpr qsizetype MaxValueLength = 2047;

const QString CrLf = u"\r\n"_s;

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

} // namespace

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
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly))
        return;
    QByteArray bytes = file.readAll();
    DecodedText decoded = decodeText(bytes);
    m_encoding = decoded.encoding;
    m_diskBytes = std::move(bytes);
    m_lines = splitLines(decoded.text);
}

IniFile::Line IniFile::makeLine(QString text, QString ending)
{
    Line line{std::move(text), std::move(ending)};
    const ParsedLine parsed = parseLine(line.text);
    line.isHeader = parsed.kind == LineKind::Header;
    line.isKey = parsed.kind == LineKind::Key;
    if (parsed.kind != LineKind::Other) {
        line.nameStart = parsed.name.data() - line.text.constData();
        line.nameLength = parsed.name.size();
    }
    return line;
}

QList<IniFile::Line> IniFile::splitLines(QStringView text)
{
    QList<Line> lines;
    qsizetype start = 0;
    qsizetype i = 0;
    while (i < text.size()) {
        const QChar c = text[i];
        if (c != u'\r' && c != u'\n') {
            ++i;
            continue;
        }
        const qsizetype breakLength =
            (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ? 2 : 1;
        lines.append(makeLine(text.sliced(start, i - start).toString(),
                              text.sliced(i, breakLength).toString()));
        i += breakLength;
        start = i;
    }
    if (start < text.size())
        lines.append(makeLine(text.sliced(start).toString(), QString()));
    return lines;
}

qsizetype IniFile::findSection(QStringView section, qsizetype from) const
{
    for (qsizetype i = from; i < m_lines.size(); ++i) {
        if (m_lines[i].isHeader && sameName(m_lines[i].name(), section))
            return i;
    }
    return -1;
}

qsizetype IniFile::sectionEnd(qsizetype header) const
{
    qsizetype i = header + 1;
    while (i < m_lines.size() && !m_lines[i].isHeader)
        ++i;
    return i;
}

IniFile::Location IniFile::locate(QStringView section, QStringView key) const
{
    Location where;
    // Only the first section of a name counts; the keys of a later one are never seen.
    where.header = findSection(section);
    if (where.header < 0)
        return where;
    qsizetype i = where.header + 1;
    for (; i < m_lines.size() && !m_lines[i].isHeader; ++i) {
        if (where.key < 0 && m_lines[i].isKey && sameName(m_lines[i].name(), key))
            where.key = i;
    }
    where.end = i;
    return where;
}

std::optional<QString> IniFile::findValue(QStringView section, QStringView key) const
{
    const qsizetype line = locate(section, key).key;
    if (line < 0)
        return std::nullopt;
    return capped(unquoted(parseLine(m_lines[line].text).value)).toString();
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
    return findSection(section) >= 0;
}

bool IniFile::keyExists(QStringView section, QStringView key) const
{
    return locate(section, key).key >= 0;
}

void IniFile::replaceLines(qsizetype at, qsizetype count, const QString &text)
{
    // A value with a line break in it is written as it is, like the profile functions do; what
    // we hold must then look like the file will on the next read.
    QList<Line> lines = splitLines(text);
    if (lines.isEmpty())
        lines.append(Line{});
    for (Line &line : lines)
        line.ending = CrLf;

    // Writing the value a line already holds leaves the line alone, its line break included.
    if (count == 1 && lines.size() == 1 && m_lines[at].text == lines.front().text)
        return;
    // The line before the new ones may be the last of the file, without a line break of its own.
    if (at > 0 && m_lines[at - 1].ending.isEmpty())
        m_lines[at - 1].ending = CrLf;
    m_lines.remove(at, count);
    for (qsizetype i = 0; i < lines.size(); ++i)
        m_lines.insert(at + i, std::move(lines[i]));
    m_modified = true;
}

void IniFile::writeString(QStringView section, QStringView key, const QString &value)
{
    const Location where = locate(section, key);
    if (where.header < 0) {
        replaceLines(m_lines.size(), 0, u'[' + section + u']' + CrLf + key + u'=' + value);
        return;
    }
    if (where.key >= 0) {
        // The file's spelling of the key stays, so a hand-edited "stayontop" is not renamed.
        replaceLines(where.key, 1, m_lines[where.key].name() + u'=' + value);
        return;
    }
    // Blank lines that separate the section from the next one stay after the new key.
    qsizetype at = where.end;
    while (at - 1 > where.header && isBlankLine(m_lines[at - 1].text))
        --at;
    replaceLines(at, 0, key + u'=' + value);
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
    qsizetype header = findSection(section);
    while (header >= 0) {
        m_lines.remove(header, sectionEnd(header) - header);
        m_modified = true;
        header = findSection(section, header);
    }
}

QString IniFile::joinedText() const
{
    QString text;
    for (const Line &line : m_lines) {
        text += line.text;
        text += line.ending;
    }
    return text;
}

QByteArray IniFile::toBytes() const
{
    return encodeText(joinedText(), m_encoding);
}

std::optional<QString> IniFile::save()
{
    if (!m_modified)
        return std::nullopt;
    TextEncoding used = m_encoding;
    const QByteArray bytes = encodeText(joinedText(), m_encoding, &used);
    // Writes that ended where they began leave the file alone.
    if (m_diskBytes && *m_diskBytes == bytes) {
        m_modified = false;
        return std::nullopt;
    }

    if (auto error = writeFileAtomically(m_path, bytes))
        return error;

    m_encoding = used;
    m_diskBytes = bytes;
    m_modified = false;
    return std::nullopt;
}

} // namespace hanapot

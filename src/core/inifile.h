#pragma once

#include "textcodec.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <optional>

namespace hanapot {

namespace detail {
// A section or key name as the INI index compares it: ASCII letters without regard to case,
// every other character as it is. The view points into the line that holds the name, which
// stays in place (and unchanged) for as long as the index refers to it.
struct IniName {
    QStringView name;
};
bool operator==(IniName a, IniName b) noexcept;
size_t qHash(IniName key, size_t seed = 0) noexcept;
} // namespace detail

// An INI file with the behaviour of the Windows private-profile functions that the settings file
// and GenreList.ini were made with. The file is read whole when the object is created; reads and
// writes then work on the text in memory, and save() puts the changed file on disk in one atomic
// step. Lines that were not written keep their bytes.
//
// The sections and keys are indexed once when the file is read (by name with ASCII case folded,
// to the first of each name), and every write keeps the index valid, so a lookup costs the same
// in a file of ten lines as in one of ten thousand.
class IniFile final {
public:
    enum class Status {
        Read,       // the file was read
        Missing,    // there is no file; a save creates it
        Unreadable, // there is something that could not be read; a save never replaces it
    };

    // Reads `path` if it is a regular file of a sane size; anything else reads as empty, and
    // status() tells a missing file from one that could not be read.
    explicit IniFile(QString path);
    // The file as it was when it held `bytes` (read before, or written): to compare what the
    // program wrote last with what another program made of the file since. Its status is Read.
    IniFile(QString path, QByteArrayView bytes);
    // The index refers to the text of the lines it indexes, so a copy would share it; there is
    // no need for one.
    IniFile(const IniFile &) = delete;
    IniFile &operator=(const IniFile &) = delete;
    IniFile(IniFile &&) noexcept = default;
    IniFile &operator=(IniFile &&) noexcept = default;
    ~IniFile() = default;

    const QString &path() const noexcept { return m_path; }
    Status status() const noexcept { return m_status; }
    // For Unreadable: the text to show ("<path> を開けません").
    const QString &readError() const noexcept { return m_readError; }

    // The value of the first `key` in the first `section` (names compared ignoring ASCII case),
    // blanks around it removed and one pair of enclosing quotes dropped, at most 2047 characters;
    // `def` when the section or key is missing.
    QString readString(QStringView section, QStringView key, const QString &def) const;
    // Decimal with sign, or hexadecimal with "$" or "0x"; anything else gives `def`.
    int readInteger(QStringView section, QStringView key, int def) const;
    // An integer other than 0 is true; a text that is no number gives `def`.
    bool readBool(QStringView section, QStringView key, bool def) const;
    bool sectionExists(QStringView section) const;
    bool keyExists(QStringView section, QStringView key) const;
    // The names of the sections in the file's order and spelling, each name once.
    QStringList sections() const;
    // The names of the keys of the first `section`, in the file's order and spelling, each name
    // once (the first key of a name is the one reads see).
    QStringList keys(QStringView section) const;

    // Replaces the key's line where it stands (keeping the file's spelling of the key), or adds
    // the key at the end of its section, or adds the section at the end of the file.
    void writeString(QStringView section, QStringView key, const QString &value);
    void writeInteger(QStringView section, QStringView key, int value);
    void writeBool(QStringView section, QStringView key, bool value);
    // Removes the section's header and every line up to the next section.
    void eraseSection(QStringView section);

    // True when something was written since the file was read or last saved.
    bool isModified() const noexcept { return m_modified; }
    // Writes the file atomically when it was modified and its bytes differ from those on disk.
    // On failure returns the error text "<path> に書き込めません" and leaves the file on disk as
    // it was. A file that could not be read is never written: that returns readError().
    std::optional<QString> save();

    // The whole text as it would be written.
    QByteArray toBytes() const;

private:
    struct Line {
        QString text;
        QString ending; // "\r\n", "\n", "\r" or "" (last line without a break)
        // The line's bytes in a code page 932 file (without the line break) when encoding the
        // text would not give them back: bytes of no character, a character's second code. A
        // line nobody wrote is saved with them. Empty for any other line.
        QByteArray bytes;
        // What the text holds, worked out when the line is read or written, so that a lookup
        // only compares names.
        bool isHeader = false;
        bool isKey = false;
        qsizetype nameStart = 0;
        qsizetype nameLength = 0;

        QStringView name() const { return QStringView(text).sliced(nameStart, nameLength); }
    };
    // A header and the lines after it up to the next header. The first section of a file has no
    // header: it holds the lines before the first header, which are never keys.
    struct Section {
        bool hasHeader = false;
        Line header;
        QList<Line> body;
        // Key name -> the body line of the first key of that name.
        QHash<detail::IniName, qsizetype> keys;
    };
    // Where a key is: its section (-1 when there is none) and its line in the section's body
    // (-1 when the section has no such key).
    struct Location {
        qsizetype section = -1;
        qsizetype line = -1;
    };

    // The bytes a save writes, and their encoding.
    struct Encoded {
        QByteArray bytes;
        TextEncoding encoding = TextEncoding::Cp932;
        bool ownForm = true; // in the file's own encoding, with the bytes of every line kept
    };

    static Line makeLine(QString text, QString ending);
    static QList<Line> splitLines(QStringView text);
    void setBytes(QByteArrayView bytes);
    Encoded encoded() const;
    static QList<Line> newLines(const QString &text);
    static bool holdsHeader(const QList<Line> &lines);
    static void indexKeys(Section &section);
    void setLines(QList<Line> lines);
    QList<Line> takeLines();
    void indexSections();
    Line *lastLine();
    Location locate(QStringView section, QStringView key) const;
    std::optional<QString> findValue(QStringView section, QStringView key) const;
    void insertIntoSection(qsizetype section, qsizetype at, qsizetype count, QList<Line> lines);
    void replaceAnywhere(qsizetype section, qsizetype at, qsizetype count, QList<Line> lines);
    QString joinedText() const;

    QString m_path;
    Status m_status = Status::Missing;
    QString m_readError;
    QList<Section> m_sections; // never empty: the first is the headerless one
    QHash<detail::IniName, qsizetype> m_sectionIndex; // name -> first section of that name
    TextEncoding m_encoding = TextEncoding::Cp932;
    // What the file holds on disk as far as we know; nullopt while it does not exist.
    std::optional<QByteArray> m_diskBytes;
    bool m_modified = false;
};

// Delphi's integer conversion: optional blanks are not allowed; an optional sign, then decimal
// digits, or "$" / "0x" / "0X" followed by hexadecimal digits (up to 32 bits, taken as a signed
// value). Returns nullopt for any other text or a value out of range.
std::optional<int> parseDelphiInteger(QStringView text);

} // namespace hanapot

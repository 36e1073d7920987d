#pragma once

#include "textcodec.h"

#include <QList>
#include <QString>
#include <QStringView>
#include <optional>

namespace hanapot {

// An INI file with the behaviour of the Windows private-profile functions that the settings file
// and GenreList.ini were made with. The file is read whole when the object is created; reads and
// writes then work on the text in memory, and save() puts the changed file on disk in one atomic
// step. Lines that were not written keep their bytes.
class IniFile final {
public:
    // Reads `path` if it exists; a missing or unreadable file reads as empty.
    explicit IniFile(QString path);

    const QString &path() const noexcept { return m_path; }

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

    // Replaces the key's line where it stands (keeping the file's spelling of the key), or adds
    // the key at the end of its section, or adds the section at the end of the file.
    void writeString(QStringView section, QStringView key, const QString &value);
    void writeInteger(QStringView section, QStringView key, int value);
    void writeBool(QStringView section, QStringView key, bool value);
    // Removes the section's header and every line up to the next section.
    void eraseSection(QStringView section);

    // True when something was written since the file was read or last saved.
    bool isModified() const noexcept { return m_modified; }
    // Writes the file atomically when it was modified. On failure returns the error text
    // "<path> に書き込めません" and leaves the file on disk as it was.
    std::optional<QString> save();

    // The whole text as it would be written.
    QByteArray toBytes() const;

private:
    struct Line {
        QString text;
        QString ending; // "\r\n", "\n", "\r" or "" (last line without a break)
        // What the text holds, worked out when the line is read or written, so that a lookup
        // only compares names.
        bool isHeader = false;
        bool isKey = false;
        qsizetype nameStart = 0;
        qsizetype nameLength = 0;

        QStringView name() const { return QStringView(text).sliced(nameStart, nameLength); }
    };
    // Where a key is: the first section of its name, the first key of its name in that section
    // (-1 when there is none) and the line after the section.
    struct Location {
        qsizetype header = -1;
        qsizetype key = -1;
        qsizetype end = 0;
    };

    static Line makeLine(QString text, QString ending);
    static QList<Line> splitLines(QStringView text);
    qsizetype findSection(QStringView section, qsizetype from = 0) const;
    qsizetype sectionEnd(qsizetype header) const;
    Location locate(QStringView section, QStringView key) const;
    std::optional<QString> findValue(QStringView section, QStringView key) const;
    void replaceLines(qsizetype at, qsizetype count, const QString &text);
    QString joinedText() const;

    QString m_path;
    QList<Line> m_lines;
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

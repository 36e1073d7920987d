/*
 * Manages the desktop entry that starts the given executable at login, in the autostart folder
 * that folderFor() derives from the two base paths. createEntry() makes that folder if needed and
 * writes a fresh entry under EntryFileName through writeFileAtomically(). findEntry() looks for an
 * existing entry instead: it reads each .desktop file in name order, with a size cap, and keeps
 * only the [Desktop Entry] group's Exec and Hidden keys. It then unescapes and splits Exec into
 * arguments, skips an env prefix, and compares the program's file name case-insensitively.
 * removeEntry() deletes the first entry findEntry() returns.
 */
#include "autostart.h"

#include "listfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cerrno>
#include <sys/stat.h>

using namespace Qt::Literals::StringLiterals;

namespace hanapot::autostart {
namespace {

// A desktop entry is a few hundred bytes; anything much larger is no entry.
constexpr qint64 MaxEntrySize = qint64{1024} * 1024;

// Characters that make an Exec argument need quotes.
bool isReserved(QChar c)
{
    // Blanks, quotes, the backslash and the shell's special characters, plus any control
    // character.
    static constexpr QStringView reserved = u" \t\n\"'\\><~|&;$*?#()`";
    return reserved.contains(c) || c.category() == QChar::Other_Control;
}

QString fileNameOf(const QString &path)
{
    // With no slash, lastIndexOf gives -1 and mid(0) returns the whole string: "/usr/bin/hanapot"
    // gives "hanapot", and "hanapot" stays "hanapot".
    return path.mid(path.lastIndexOf(u'/') + 1);
}

// `%%` as `%`; other field codes stay as they are (they never name the program).
QString expandPercent(const QString &argument)
{
    QString out;
    out.reserve(argument.size());
    for (qsizetype i = 0; i < argument.size(); ++i) {
        out += argument[i];
        // The first % of a pair is kept and the second skipped: "50%%" becomes "50%", while "%f"
        // and a lone trailing "%" pass unchanged.
        if (argument[i] == u'%' && i + 1 < argument.size() && argument[i + 1] == u'%')
            ++i;
    }
    return out;
}

bool isAssignment(const QString &argument)
{
    // "LANG=C" counts as an assignment; "--opt=x" and "=x" (index 0) do not.
    return argument.indexOf(u'=') > 0 && !argument.startsWith(u'-');
}

// Makes `path` and any missing folder above it, each new one readable by the user alone (the
// way the desktops make their configuration folders).
bool makeFolder(const QString &path)
{
    const QFileInfo info(path);
    if (info.isDir())
        return true;
    // A file, or a dangling link, standing where the folder should be blocks it.
    if (info.exists() || info.isSymLink())
        return false;
    const QString parent = info.absolutePath();
    // Climbs until it reaches a folder that exists, then creates the missing ones on the way back
    // down.
    if (parent != path && !makeFolder(parent))
        return false;
    return ::mkdir(QFile::encodeName(path).constData(), 0700) == 0 || errno == EEXIST;
}

} // namespace

QString folderFor(const QString &configHome, const QString &home)
{
    // Relative values are to be ignored, as the base-directory rules say.
    QString base;
    if (QDir::isAbsolutePath(configHome))
        base = configHome;
    else if (QDir::isAbsolutePath(home))
        base = home + u"/.config"_s;
    else
        return {};
    // cleanPath drops a doubled or trailing slash: "/home/u/.config/" gives
    // "/home/u/.config/autostart".
    return QDir::cleanPath(base + u"/autostart"_s);
}

QString quoteExecArgument(const QString &argument)
{
    // An empty argument is quoted so that it still counts as an argument: it becomes "".
    const bool needsQuotes = argument.isEmpty() || std::ranges::any_of(argument, isReserved);
    QString out;
    out.reserve(argument.size() + 8);
    if (needsQuotes)
        out += u'"';
    for (const QChar c : argument) {
        if (needsQuotes && (c == u'"' || c == u'`' || c == u'$' || c == u'\\'))
            out += u'\\';
        out += c;
        // % is doubled whether quoted or not, so "a%b" becomes "a%%b"; expandPercent() undoes this
        // when reading.
        if (c == u'%')
            out += u'%';
    }
    if (needsQuotes)
        out += u'"';
    return out;
}

QString escapeValue(const QString &value)
{
    QString out;
    out.reserve(value.size() + 8);
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value[i];
        if (c == u'\\')
            out += u"\\\\"_s;
        else if (c == u'\n')
            out += u"\\n"_s;
        else if (c == u'\t')
            out += u"\\t"_s;
        else if (c == u'\r')
            out += u"\\r"_s;
        else if (c == u' ' && i == 0)
            out += u"\\s"_s;
        else
            out += c;
    }
    return out;
}

QString unescapeValue(QStringView value)
{
    QString out;
    out.reserve(value.size());
    for (qsizetype i = 0; i < value.size(); ++i) {
        // A backslash at the very end is kept as it is.
        if (value[i] != u'\\' || i + 1 == value.size()) {
            out += value[i];
            continue;
        }
        const QChar next = value[i + 1];
        if (next == u's')
            out += u' ';
        else if (next == u'n')
            out += u'\n';
        else if (next == u't')
            out += u'\t';
        else if (next == u'r')
            out += u'\r';
        else if (next == u'\\')
            out += u'\\';
        else {
            // An unknown escape such as \x keeps its backslash, and the next character is read on
            // the following pass.
            out += value[i];
            continue;
        }
        ++i;
    }
    return out;
}

std::optional<QStringList> splitExec(const QString &exec)
{
    // The desktop-entry quoting, read the way the desktops' launchers read it: besides double
    // quotes, a hand-made line may use single quotes or a backslash before a blank.
    enum class Quote { None, Double, Single };
    QStringList arguments;
    QString current;
    bool inArgument = false;
    Quote quote = Quote::None;
    for (qsizetype i = 0; i < exec.size(); ++i) {
        const QChar c = exec[i];
        const bool hasNext = i + 1 < exec.size();
        switch (quote) {
        case Quote::Double:
            if (c == u'"') {
                quote = Quote::None;
            } else if (c == u'\\' && hasNext && u"\"`$\\\n"_s.contains(exec[i + 1])) {
                if (exec[i + 1] != u'\n')
                    current += exec[i + 1];
                ++i;
            } else {
                current += c;
            }
            break;
        case Quote::Single:
            if (c == u'\'')
                quote = Quote::None;
            else
                current += c;
            break;
        case Quote::None:
            // Unquoted blanks end an argument, and runs of blanks add no empty ones. A bare ""
            // still yields an empty argument, because the quote set inArgument.
            if (c == u' ' || c == u'\t' || c == u'\n') {
                if (inArgument)
                    arguments.append(expandPercent(current));
                current.clear();
                inArgument = false;
                break;
            }
            inArgument = true;
            if (c == u'"') {
                quote = Quote::Double;
            } else if (c == u'\'') {
                quote = Quote::Single;
            } else if (c == u'\\' && hasNext) {
                if (exec[i + 1] != u'\n')
                    current += exec[i + 1];
                ++i;
            } else {
                current += c;
            }
            break;
        }
    }
    // An unclosed quote makes the whole line unreadable, so execProgram() returns an empty name
    // and the entry never matches.
    if (quote != Quote::None)
        return std::nullopt;
    if (inArgument)
        arguments.append(expandPercent(current));
    return arguments;
}

QString execProgram(const QString &storedExec)
{
    const std::optional<QStringList> arguments = splitExec(unescapeValue(storedExec));
    if (!arguments || arguments->isEmpty())
        return {};
    // `env NAME=VALUE … program` is how an entry gives the program its environment.
    if (fileNameOf(arguments->first()) == u"env"_s) {
        qsizetype i = 1;
        while (i < arguments->size() && isAssignment(arguments->at(i)))
            ++i;
        if (i < arguments->size() && !arguments->at(i).startsWith(u'-'))
            return arguments->at(i);
    }
    return arguments->first();
}

EntryKeys parseEntry(QByteArrayView bytes)
{
    EntryKeys keys;
    bool firstGroup = true;
    bool inEntryGroup = false;
    bool hiddenSeen = false;
    const QString text = QString::fromUtf8(bytes);
    for (QStringView line : QStringView(text).split(u'\n')) {
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        if (line.startsWith(u'[')) {
            // The desktops read an entry only when its first group is [Desktop Entry].
            const bool isEntryGroup = line == u"[Desktop Entry]";
            // Empty keys carry no Exec, so findEntry() skips a file whose first group is something
            // else.
            if (firstGroup && !isEntryGroup)
                return {};
            firstGroup = false;
            inEntryGroup = isEntryGroup;
            continue;
        }
        const qsizetype equals = line.indexOf(u'=');
        if (!inEntryGroup || equals < 0)
            continue;
        const QStringView key = line.first(equals).trimmed();
        const QStringView value = line.sliced(equals + 1).trimmed();
        // Only the first Exec counts. Localized forms like Exec[ja] differ from the bare key and
        // are ignored.
        if (key == u"Exec" && !keys.exec)
            keys.exec = value.toString();
        else if (key == u"Hidden" && !hiddenSeen) {
            hiddenSeen = true;
            // Hidden=true (or 1) marks the entry as removed; only its first occurrence is read.
            keys.hidden = value == u"true" || value == u"1";
        }
    }
    return keys;
}

QByteArray entryFor(const QString &executable)
{
    const QString folder = QFileInfo(executable).absolutePath();
    QString text = u"[Desktop Entry]\n"
                   u"Type=Application\n"
                   u"Name=Hanapot\n"
                   u"Comment=Keep kaomoji and ASCII art at hand and paste them into any "
                   u"application\n"
                   u"Comment[ja]=顔文字やアスキーアートを整理して、どのアプリケーションにもすぐに"
                   u"貼り付けます\n"
                   u"Icon=hanapot\n"_s;
    // The path is quoted first and then value-escaped, so a backslash the quoting added doubles
    // again: $ becomes \$ and then \\$.
    text += u"Exec="_s + escapeValue(quoteExecArgument(executable)) + u'\n';
    text += u"Path="_s + escapeValue(folder) + u'\n';
    text += u"Terminal=false\n"
            u"X-GNOME-Autostart-enabled=true\n"_s;
    return text.toUtf8();
}

QString findEntry(const QString &executable, const QString &folder)
{
    if (folder.isEmpty())
        return {};
    // Only the file name is compared, ignoring case: an entry running /elsewhere/Hanapot matches
    // too.
    const QString name = fileNameOf(executable).toLower();
    if (name.isEmpty())
        return {};
    QStringList files =
        QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Unsorted);
    // Sorting makes the first match the same from run to run, whatever order the folder lists its
    // files in.
    std::ranges::sort(files);
    for (const QString &file : files) {
        if (!file.endsWith(u".desktop"_s))
            continue;
        const QString path = folder + u'/' + file;
        // Looked at without opening anything that is no regular file.
        const DataFileRead read = readDataFile(path, MaxEntrySize);
        // Unreadable files, files over the cap and non-regular files are passed over.
        if (read.status != ListLoadResult::Status::Ok)
            continue;
        const EntryKeys keys = parseEntry(read.bytes);
        if (keys.hidden || !keys.exec)
            continue;
        if (fileNameOf(execProgram(*keys.exec)).toLower() == name)
            return path;
    }
    return {};
}

bool createEntry(const QString &executable, const QString &folder)
{
    if (folder.isEmpty() || executable.isEmpty() || !makeFolder(folder))
        return false;
    // The entry always goes under EntryFileName, whatever other entry findEntry() would find for
    // the same program.
    return !writeFileAtomically(folder + u'/' + EntryFileName, entryFor(executable));
}

bool removeEntry(const QString &executable, const QString &folder)
{
    const QString found = findEntry(executable, folder);
    // Only the first matching entry is removed; a failed removal returns false.
    return !found.isEmpty() && QFile::remove(found);
}

} // namespace hanapot::autostart

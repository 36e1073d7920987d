#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <optional>

// Starting the program at login by the desktop's autostart folder: a desktop entry there whose
// Exec runs the program. Everything here works on a folder it is given; where that folder is
// comes from the platform.
namespace hanapot::autostart {

// The entry the program writes.
inline constexpr QStringView EntryFileName = u"Hanapot.desktop";

// The autostart folder of the desktops: `configHome` (XDG_CONFIG_HOME) + "/autostart", or
// `home` + "/.config/autostart" when `configHome` is empty or relative (such a value is ignored).
// Empty when neither gives an absolute path.
QString folderFor(const QString &configHome, const QString &home);

// --- The desktop-entry formats --------------------------------------------------------------

// One argument of an Exec line: unchanged when it needs no quotes, otherwise in double quotes
// with `"`, `` ` ``, `$` and `\` escaped by a backslash; a `%` is doubled in either case.
QString quoteExecArgument(const QString &argument);
// A value as a key file stores it: `\` as `\\`, line feed, tab and carriage return as `\n`,
// `\t`, `\r`, and a leading space as `\s`.
QString escapeValue(const QString &value);
// The reverse of escapeValue. An unknown escape is kept as it is, backslash and all (a
// hand-made Exec often writes `\$` for what the quoting rules read as `$`).
QString unescapeValue(QStringView value);
// The arguments of an Exec value (already unescaped): split at blanks, quotes removed and the
// escapes inside them undone, `%%` as `%`. Nothing when a quote is left open.
std::optional<QStringList> splitExec(const QString &exec);
// The program an Exec value (as stored in the file) starts: its first argument, or the one after
// an `env` with only NAME=VALUE assignments in between. Empty when there is none.
QString execProgram(const QString &storedExec);

// What the autostart folder cares about in a desktop entry: the group [Desktop Entry] only, its
// first Exec (not a localised one) as stored, and Hidden.
struct EntryKeys {
    std::optional<QString> exec;
    // Hidden=true: the desktops treat the entry as deleted and start nothing.
    bool hidden = false;
};
EntryKeys parseEntry(QByteArrayView bytes);

// The entry written for `executable`: an application named Hanapot whose Exec runs the
// executable with no arguments and whose Path is the executable's folder.
QByteArray entryFor(const QString &executable);

// --- The three operations ---------------------------------------------------------------------

// The first entry of `folder` (file names in code-point order) that starts a program with the
// executable's file name, letter case ignored, wherever that program lies. Only readable
// regular files (or links to them) named "*.desktop" count, and no hidden entry. Empty when
// there is none or the folder cannot be listed.
QString findEntry(const QString &executable, const QString &folder);
// Writes EntryFileName into `folder` (made when missing) for `executable`, replacing a file of
// that name. False when it could not be written.
bool createEntry(const QString &executable, const QString &folder);
// Removes the entry findEntry gives, and only that one. False when there is none or it stays.
bool removeEntry(const QString &executable, const QString &folder);

} // namespace hanapot::autostart

#pragma once

#include "core/listfile.h"
#include "core/textcodec.h"
#include "genrenames.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace hanapot {

struct TDataPaths;
class TItemList;
class UserMessages;

// Every line break of `text` (CR LF, LF CR, a lone CR, a lone LF) made CR LF; nothing else
// changes, so a last empty line stays and none is added.
QString withCrLfLineBreaks(QStringView text);
// The same text with LF breaks, as a text box holds it.
QString withLfLineBreaks(QStringView text);

// An entry's text as use, copy, preview and edit see it: the whole file, decoded by the one
// encoding rule of the data files, with CR LF line breaks.
struct AAEntryText {
    ListLoadResult::Status status = ListLoadResult::Status::Missing;
    QString text;
    TextEncoding encoding = TextEncoding::Cp932;
    QString error; // for Unreadable
};
AAEntryText readAAEntry(const QString &path);

// Writes an entry atomically with CR LF line breaks, in `preferred` when every character has a
// form in it (UTF-8 otherwise). Returns the error text on failure.
std::optional<QString> writeAAEntry(const QString &path, const QString &text,
                                    TextEncoding preferred = TextEncoding::Cp932);

// Moves `from` to `to` unless something already lies at `to`; false when nothing moved.
bool moveWithoutReplacing(const QString &from, const QString &to);

// A file that lies where a new entry is about to be written without being in the title list is
// the user's text all the same: it is renamed to "<name>.bak" (or "<name>.bak2", ... the first
// free one) beside it, which no title can name. Returns the new name, or nothing when there was
// no such file; `failed` is set when it was there and could not be moved.
std::optional<QString> setAsideFile(const QString &path, bool *failed = nullptr);

// A title follows the name rule of the genres (genrenames.h); its messages are its own.
using AATitleCheck = NameCheck;
// The tests "登録" runs on a title, in their order. `titles` is the genre's title list;
// `editedTitle` is the entry being edited (edit mode), whose own title is no duplicate. Titles
// are compared exactly.
AATitleCheck checkAATitle(const QString &title, const QStringList &titles,
                          const std::optional<QString> &editedTitle = std::nullopt);
// The warning for a failed check (empty for Ok).
QString aaTitleMessage(AATitleCheck check);

// The entry file of `title` in `aaGenre`, or nothing when either name could address anything but
// a file in the genre's folder.
std::optional<QString> aaEntryPath(const TDataPaths &paths, const QString &aaGenre,
                                   const QString &title);

// Reads the selected entry of the AA tab for use, copy or preview. A title that names no file in
// the genre's folder, a missing file and one that cannot be read are all told as
// "「<title>.txt」 の読み込みに失敗しました。"; nothing is returned then. A byte of the file that
// belongs to no character is given as U+FFFD.
std::optional<QString> readSelectedAAEntry(const TDataPaths &paths, const QString &aaGenre,
                                           const TItemList &titles, UserMessages &messages);

enum class AADeleteOutcome {
    NothingSelected, // nothing asked, nothing to save
    Kept,            // No: the title stays
    NotThere,        // the entry file was not there: told, the title stays, nothing to save
    Deleted,
};
// "「title」 を削除しますか？"; on Yes the entry file is deleted and the title removed, the
// selection going to the entry that took its place (the new last one when the last went). A
// missing entry file is told as "ファイルの削除に失敗しました。" and keeps its title.
AADeleteOutcome deleteSelectedAAEntry(const TDataPaths &paths, const QString &aaGenre,
                                      TItemList &titles, UserMessages &messages);

} // namespace hanapot

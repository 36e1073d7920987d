#pragma once

#include "filestamp.h"
#include "textcodec.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace hanapot {

class UserMessages;

// The items of one list file, the encoding they were stored in and the bytes each item had there,
// so that saving them again writes the same bytes.
struct ListFileContent {
    QStringList items;
    TextEncoding encoding = TextEncoding::Cp932;
    // In the order of `items`: the bytes of the item's line in the file (in `encoding`, without
    // the line break) when encoding its text again would not give them back. An empty entry, or
    // none at all, for any other item and for an item added or edited since the load. Empty as a
    // whole when no item has bytes of its own.
    QList<QByteArray> itemBytes = {};
    // The bytes from a NUL on: the list ends there, but what follows is the user's and is
    // written back after the items as it was. Empty when the file holds no NUL.
    QByteArray rest = {};
};

struct ListLoadResult {
    enum class Status { Ok, Missing, Unreadable };
    Status status = Status::Missing;
    ListFileContent content;
    QString error; // for Unreadable: the text to show
};

// The largest data file the program reads; anything larger is not a file it wrote.
inline constexpr qint64 MaxDataFileSize = qint64{256} * 1024 * 1024;

struct DataFileRead {
    ListLoadResult::Status status = ListLoadResult::Status::Missing;
    QByteArray bytes;
    QString error; // for Unreadable: the text to show
};

// Reads a whole data file without ever blocking: only a regular file (a link to one is followed)
// is read; a FIFO, a device, a folder or a file larger than `maxSize` is Unreadable. `room`, when
// no other array shares it, is read into: a caller that reads a long file again and again gives
// back the memory of the last read instead of having fresh pages mapped each time.
DataFileRead readDataFile(const QString &path, qint64 maxSize = MaxDataFileSize,
                          QByteArray room = {});
// Reads a data file as readDataFile() does, but hands its bytes to `take` a piece at a time
// without keeping them; false when it is missing or cannot be read (`take` may have had some).
bool readDataFileInPieces(const QString &path, const std::function<void(QByteArrayView)> &take,
                          qint64 maxSize = MaxDataFileSize);

// List file format: one item per line. A line ends at CR, LF or CR LF; a NUL byte ends the
// content (the bytes from it on are kept in `rest`); a final line break adds no empty item; items
// are kept exactly (no trimming, no byte order mark handling). The whole file is read in one
// encoding; a byte that is no character in it shows as U+FFFD in its item, whose bytes keep the
// original.
ListFileContent parseListFile(QByteArrayView bytes);
// Every item followed by CR LF, the last one included, then `rest`; an empty list is 0 bytes. An
// item that has its bytes from the file is written with them while the file keeps its encoding;
// other items are encoded. When some item has no form in the file's encoding, or the bytes would
// read back as other items, the whole list is written as UTF-8 instead. Whatever is written reads
// back as the same items. `used`, when given, receives the encoding that was written.
QByteArray formatListFile(const ListFileContent &content, TextEncoding *used = nullptr);

ListLoadResult loadListFile(const QString &path);
// Writes the list atomically: the file on disk is either the old one or the new one, whatever
// happens in between. A file that already holds these items (whatever its line breaks) is left
// untouched. Returns the error text on failure.
std::optional<QString> saveListFile(const QString &path, const ListFileContent &content);

// What a caller that keeps a stamp of the file knows before a save and learns from it.
struct ListFileSave {
    // The items the file was found to read as just before the save (its stamp was checked): it
    // need not be read again to tell whether it must be written. Unset when not known.
    std::optional<QStringList> fileItems = {};
    // The bytes the file held when it read as `fileItems`, when they were read: the lines of the
    // items that stay as they were at the list's start and end are written again from them rather
    // than encoded anew.
    QByteArray fileBytes = {};
    // Set when the save wrote the file: its stamp, with the hash of the bytes written, or with
    // none when the file was replaced again by the time it was looked at.
    std::optional<FileStamp> written = {};
};
std::optional<QString> saveListFile(const QString &path, const ListFileContent &content,
                                    ListFileSave &save);

// Writes `data` to `path` atomically: the old file is replaced only once every byte of the new one
// has been written and synced to the disk; on any failure it stays as it was. A file that already
// holds exactly `data` is not written at all, and something that is not a regular file is never
// replaced. Returns the error text ("<path> に書き込めません") on failure.
std::optional<QString> writeFileAtomically(const QString &path, const QByteArray &data);

// "「" + file name + "」 の読み込みに失敗しました。" as a warning.
void ShowLoadError(UserMessages &messages, const QString &fileName);

} // namespace hanapot

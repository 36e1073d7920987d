#pragma once

#include "textcodec.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace hanapot {

class UserMessages;

// The items of one list file and the encoding they were stored in, so that saving them again
// writes the same bytes.
struct ListFileContent {
    QStringList items;
    TextEncoding encoding = TextEncoding::Cp932;
};

struct ListLoadResult {
    enum class Status { Ok, Missing, Unreadable };
    Status status = Status::Missing;
    ListFileContent content;
    QString error; // for Unreadable: the text to show
};

// List file format: one item per line. A line ends at CR, LF or CR LF; a NUL byte ends the
// content; a final line break adds no empty item; items are kept exactly (no trimming, no byte
// order mark handling).
ListFileContent parseListFile(QByteArrayView bytes);
// Every item followed by CR LF, the last one included; an empty list is 0 bytes.
QByteArray formatListFile(const ListFileContent &content);

ListLoadResult loadListFile(const QString &path);
// Writes the list atomically: the file on disk is either the old one or the new one, whatever
// happens in between. Returns the error text on failure.
std::optional<QString> saveListFile(const QString &path, const ListFileContent &content);

// Writes `data` to `path` atomically. Returns the error text ("<path> に書き込めません") on
// failure.
std::optional<QString> writeFileAtomically(const QString &path, const QByteArray &data);

// "「" + file name + "」 の読み込みに失敗しました。" as a warning.
void ShowLoadError(UserMessages &messages, const QString &fileName);

} // namespace hanapot

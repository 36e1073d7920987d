#include "listfile.h"

#include "filedescriptor.h"
#include "usermessages.h"

#include <QFile>
#include <QSaveFile>
#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::Literals::StringLiterals;

namespace hanapot {
namespace {

QString cannotWrite(const QString &path)
{
    return u"%1 に書き込めません"_s.arg(path);
}

// The lines of the list in `encoding`, each item with its own bytes when `useItemBytes` and it
// has them. Empty with `ok` false when some item has no form in the encoding.
QByteArray joinLines(const ListFileContent &content, TextEncoding encoding, bool useItemBytes,
                     bool *ok)
{
    QByteArray out;
    qsizetype length = 0;
    for (const QString &item : content.items)
        length += item.size() * 2 + 2;
    out.reserve(length);
    const qsizetype n = content.items.size();
    for (qsizetype i = 0; i < n; ++i) {
        if (useItemBytes && i < content.itemBytes.size() && !content.itemBytes[i].isEmpty()) {
            out += content.itemBytes[i];
        } else if (!appendEncoded(out, content.items[i], encoding)) {
            *ok = false;
            return {};
        }
        out += "\r\n";
    }
    *ok = true;
    return out;
}

char16_t unit(char c) noexcept
{
    return static_cast<unsigned char>(c);
}

char16_t unit(QChar c) noexcept
{
    return c.unicode();
}

// Replaces the file with `data`, checking every step: the old file stays unless all of the new
// one reached the disk.
std::optional<QString> replaceFile(const QString &path, const QByteArray &data)
{
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) == 0 && !S_ISREG(st.st_mode))
        return cannotWrite(path);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return cannotWrite(path);
    // QSaveFile::commit() neither reports a failed sync nor sees every short write, so each step
    // is checked here before the rename is allowed.
    const bool written =
        file.write(data) == data.size() && file.flush() && ::fsync(file.handle()) == 0;
    if (!written) {
        file.cancelWriting(); // the temporary file goes with `file`
        return cannotWrite(path);
    }
    if (!file.commit())
        return cannotWrite(path);
    return std::nullopt;
}

bool holdsExactly(const QString &path, const QByteArray &data)
{
    const DataFileRead current = readDataFile(path, data.size());
    return current.status == ListLoadResult::Status::Ok && current.bytes == data;
}

} // namespace

DataFileRead readDataFile(const QString &path, qint64 maxSize)
{
    DataFileRead result;
    auto unreadable = [&] {
        result.status = ListLoadResult::Status::Unreadable;
        result.error = u"%1 を開けません"_s.arg(path);
        result.bytes.clear();
        return result;
    };
    const QByteArray native = QFile::encodeName(path);
    // Looked at before opening: opening a device or a FIFO can block or have effects of its own.
    struct stat st {};
    if (::stat(native.constData(), &st) != 0)
        return (errno == ENOENT || errno == ENOTDIR) ? result : unreadable();
    if (!S_ISREG(st.st_mode) || st.st_size > maxSize)
        return unreadable();
    const FileDescriptor fd(
        ::open(native.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (fd.get() < 0)
        return errno == ENOENT ? result : unreadable();
    // The path may have been swapped between the look and the open.
    if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > maxSize)
        return unreadable();

    // The file may still grow while it is read: never read more than one byte past the limit.
    QByteArray bytes(static_cast<qsizetype>(st.st_size), Qt::Uninitialized);
    qint64 length = 0;
    for (;;) {
        if (length == bytes.size()) {
            if (length > maxSize)
                return unreadable();
            bytes.resize(
                static_cast<qsizetype>(std::min(std::max(length * 2, qint64{4096}), maxSize + 1)));
        }
        const ssize_t got =
            ::read(fd.get(), bytes.data() + length, static_cast<size_t>(bytes.size() - length));
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return unreadable();
        }
        if (got == 0)
            break;
        length += got;
    }
    if (length > maxSize)
        return unreadable();
    bytes.truncate(static_cast<qsizetype>(length));
    result.status = ListLoadResult::Status::Ok;
    result.bytes = std::move(bytes);
    return result;
}

namespace {

// Calls `take(text, bytes)` for each item `bytes` reads as, in order, until it returns false:
// `text` is the item as shown, `bytes` its own bytes when they are kept (an item whose code page
// 932 bytes do not come back from its text), else empty. False when `take` stopped it.
template <typename Take> bool forEachItem(QByteArrayView bytes, TextEncoding encoding, Take &&take)
{
    // CR and LF are never part of a two-byte character in either encoding, so the lines can be
    // cut in the bytes or in the text alike. UTF-8 that decodes encodes back to the same bytes;
    // a code page 932 line keeps its bytes when they hold a byte of no character (shown as U+FFFD)
    // or a character's second code.
    auto forEachLine = [](auto whole, auto &&add) {
        const qsizetype n = whole.size();
        qsizetype start = 0;
        for (qsizetype i = 0; i < n; ++i) {
            const char16_t c = unit(whole[i]);
            if (c != u'\r' && c != u'\n')
                continue;
            if (!add(whole.sliced(start, i - start)))
                return false;
            if (c == u'\r' && i + 1 < n && unit(whole[i + 1]) == u'\n')
                ++i;
            start = i + 1;
        }
        return start >= n || add(whole.sliced(start));
    };
    if (encoding == TextEncoding::Utf8) {
        const QString text = decodeAs(bytes, TextEncoding::Utf8);
        return forEachLine(QStringView(text),
                           [&take](QStringView line) { return take(line, QByteArrayView()); });
    }
    return forEachLine(bytes, [&take](QByteArrayView line) {
        bool exact = true;
        const QString text = decodeCp932(line, &exact);
        return exact ? take(QStringView(text), QByteArrayView())
                     : take(QStringView(withEscapedBytesReplaced(text)), line);
    });
}

QByteArrayView beforeNul(QByteArrayView bytes)
{
    const qsizetype nul = bytes.indexOf('\0');
    return nul >= 0 ? bytes.first(nul) : bytes;
}

// Whether `bytes` reads as exactly `items`. Stops at the first item that differs, so that a
// change near the top of a long list is found without reading the rest.
bool readsAs(QByteArrayView bytes, const QStringList &items)
{
    bytes = beforeNul(bytes);
    qsizetype i = 0;
    const bool same =
        forEachItem(bytes, detectEncoding(bytes), [&items, &i](QStringView text, QByteArrayView) {
            if (i >= items.size() || items.at(i) != text)
                return false;
            ++i;
            return true;
        });
    return same && i == items.size();
}

} // namespace

ListFileContent parseListFile(QByteArrayView bytes)
{
    bytes = beforeNul(bytes);
    ListFileContent content;
    content.encoding = detectEncoding(bytes);
    bool anyOwnBytes = false;
    forEachItem(bytes, content.encoding,
                [&content, &anyOwnBytes](QStringView text, QByteArrayView own) {
                    content.items.append(text.toString());
                    content.itemBytes.append(own.toByteArray());
                    anyOwnBytes = anyOwnBytes || !own.isEmpty();
                    return true;
                });
    // Most files have no item with bytes of its own: a long list then keeps no empty entry per
    // item.
    if (!anyOwnBytes)
        content.itemBytes = {};
    return content;
}

QByteArray formatListFile(const ListFileContent &content, TextEncoding *used)
{
    TextEncoding encoding = content.encoding;
    bool ok = true;
    QByteArray bytes = joinLines(content, encoding, true, &ok);
    if (!ok) {
        encoding = TextEncoding::Utf8;
        bytes = joinLines(content, encoding, false, &ok);
    }
    // A file is read in one encoding only, the one detectEncoding() finds. Where that is not the
    // one written (code page 932 bytes that happen to be valid UTF-8, say), the bytes are read
    // back, and when they would show other items the list is written as UTF-8, which reads back
    // as the text it was made from.
    if (detectEncoding(bytes) != encoding && parseListFile(bytes).items != content.items) {
        encoding = TextEncoding::Utf8;
        bytes = joinLines(content, encoding, false, &ok);
    }
    if (used)
        *used = encoding;
    return bytes;
}

ListLoadResult loadListFile(const QString &path)
{
    DataFileRead read = readDataFile(path);
    ListLoadResult result;
    result.status = read.status;
    result.error = std::move(read.error);
    if (read.status == ListLoadResult::Status::Ok)
        result.content = parseListFile(read.bytes);
    return result;
}

std::optional<QString> writeFileAtomically(const QString &path, const QByteArray &data)
{
    if (holdsExactly(path, data))
        return std::nullopt;
    return replaceFile(path, data);
}

namespace {

// How many items `bytes` reads as: its lines up to a NUL, cut where parseListFile cuts them.
qsizetype lineCount(QByteArrayView bytes)
{
    if (const qsizetype nul = bytes.indexOf('\0'); nul >= 0)
        bytes = bytes.first(nul);
    const qsizetype n = bytes.size();
    qsizetype lines = 0, start = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const char c = bytes[i];
        if (c != '\r' && c != '\n')
            continue;
        ++lines;
        if (c == '\r' && i + 1 < n && bytes[i + 1] == '\n')
            ++i;
        start = i + 1;
    }
    return start < n ? lines + 1 : lines;
}

} // namespace

std::optional<QString> saveListFile(const QString &path, const ListFileContent &content)
{
    const QByteArray bytes = formatListFile(content);
    // A file that already reads as these items is left as it is, with its own line breaks and
    // codes. Reading it costs most of a save of a long list, so it is read only when its lines are
    // as many as the items (an item added or deleted needs no reading), and only up to the first
    // item that differs.
    const DataFileRead current = readDataFile(path);
    if (current.status == ListLoadResult::Status::Ok &&
        (current.bytes == bytes || (lineCount(current.bytes) == content.items.size() &&
                                    readsAs(current.bytes, content.items))))
        return std::nullopt;
    return replaceFile(path, bytes);
}

void ShowLoadError(UserMessages &messages, const QString &fileName)
{
    messages.warning(u"「"_s + fileName + u"」 の読み込みに失敗しました。"_s);
}

} // namespace hanapot

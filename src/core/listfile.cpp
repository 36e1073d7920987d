#include "listfile.h"

#include "atomicfile.h"
#include "filedescriptor.h"
#include "usermessages.h"

#include <QFile>
#include <algorithm>
#include <cerrno>
#include <cstring>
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

// How a list is written: the encoding, and whether items keep the bytes they were read from.
struct ListForm {
    TextEncoding encoding = TextEncoding::Cp932;
    bool itemBytes = true;
};

// The lines of a file that a save writes again as they are: those of the items that the list
// still has, unchanged, at its start and at its end. Only a file that is nothing but lines ended
// by CR LF in the encoding being written keeps any: its lines are then the bytes those items are
// written as.
struct KeptLines {
    QByteArrayView head; // the lines of the first `headItems` items
    qsizetype headItems = 0;
    QByteArrayView tail; // the lines of the last `tailItems` items
    qsizetype tailItems = 0;
    bool validUtf8 = false; // the lines are valid UTF-8 (the file was read as UTF-8)
};

// The first byte from `from` that is a control code up to CR (NUL, CR, LF and those between),
// or `size`. Text has few of them: the bytes are looked at eight at a time.
qsizetype nextControlByte(const char *data, qsizetype from, qsizetype size) noexcept
{
    constexpr quint64 Ones = 0x0101010101010101ULL;
    constexpr quint64 Highs = 0x8080808080808080ULL;
    qsizetype i = from;
    for (; i + 8 <= size; i += 8) {
        quint64 word = 0;
        std::memcpy(&word, data + i, sizeof word);
        // Set when some byte of the word is below 0x0E (exact for any limit up to 0x80): that
        // byte is then found one at a time.
        if (((word - Ones * 0x0E) & ~word & Highs) != 0)
            break;
    }
    for (; i < size; ++i)
        if (static_cast<unsigned char>(data[i]) <= '\r')
            return i;
    return size;
}

// `fileBytes` read as `fileItems`.
KeptLines keptLines(const ListFileContent &content, ListForm form, const QStringList &fileItems,
                    QByteArrayView fileBytes)
{
    const QStringList &items = content.items;
    // Most items share their text with the file's: that is seen without reading it.
    auto same = [](const QString &a, const QString &b) {
        return (a.constData() == b.constData() && a.size() == b.size()) || a == b;
    };
    const qsizetype common = std::min(items.size(), fileItems.size());
    qsizetype head = 0;
    while (head < common && same(items.at(head), fileItems.at(head)))
        ++head;
    qsizetype tail = 0;
    while (tail < common - head &&
           same(items.at(items.size() - 1 - tail), fileItems.at(fileItems.size() - 1 - tail)))
        ++tail;
    if ((head == 0 && tail == 0) || !content.rest.isEmpty() || !form.itemBytes)
        return {};
    const TextEncoding fileEncoding = detectEncoding(fileBytes);
    if (fileEncoding != form.encoding)
        return {};
    // Every line must end in CR LF, and no NUL may end the items early.
    const char *const data = fileBytes.data();
    const qsizetype size = fileBytes.size();
    const qsizetype tailLine = fileItems.size() - tail;
    qsizetype lines = 0;
    qsizetype headEnd = head == 0 ? 0 : -1;
    qsizetype tailStart = tailLine == 0 ? 0 : -1;
    for (qsizetype i = 0; (i = nextControlByte(data, i, size)) < size; ++i) {
        const char c = data[i];
        if (c != '\r' && c != '\n' && c != '\0')
            continue;
        if (c != '\r' || i + 1 == size || data[i + 1] != '\n')
            return {};
        ++i;
        ++lines;
        if (lines == head)
            headEnd = i + 1;
        if (lines == tailLine)
            tailStart = i + 1;
    }
    if (lines != fileItems.size() || (size > 0 && data[size - 1] != '\n') || headEnd < 0 ||
        tailStart < 0)
        return {};
    return {fileBytes.first(headEnd), head, fileBytes.sliced(tailStart), tail,
            fileEncoding == TextEncoding::Utf8};
}

// A list's bytes in one form, made a run of whole items at a time: a long list is written and
// compared piece by piece, never held twice in memory. Each item is followed by CR LF. Kept lines
// of the file, when given, stand for the items at the start and end of the list.
class ListPieces final {
public:
    static constexpr qsizetype PieceSize = 64 * 1024;

    ListPieces(const ListFileContent &content, ListForm form, KeptLines kept = {})
        : m_content(content), m_form(form), m_kept(kept)
    {
    }

    // The next run of items; empty at the end of the list, and when an item has no form in the
    // encoding (then failed()). Valid until the next call.
    QByteArrayView next()
    {
        // Each item is written straight into room made for its longest form.
        qsizetype used = 0;
        bool ownBytes = false;
        const qsizetype n = m_content.items.size();
        // What followed a NUL comes after the items as it was. It is not read as items, so it
        // has no say in the encoding.
        if (m_item == n && !m_failed && !m_restDone) {
            m_restDone = true;
            return m_content.rest;
        }
        if (m_item == 0 && m_kept.headItems > 0) {
            m_item = m_kept.headItems;
            noteEncoding(m_kept.head, m_kept.validUtf8);
            return m_kept.head;
        }
        const qsizetype end = n - m_kept.tailItems;
        if (m_item == end && m_kept.tailItems > 0) {
            m_item = n;
            noteEncoding(m_kept.tail, m_kept.validUtf8);
            return m_kept.tail;
        }
        while (m_item < end && used < PieceSize) {
            const qsizetype i = m_item++;
            const QByteArray *own = m_form.itemBytes && i < m_content.itemBytes.size() &&
                                            !m_content.itemBytes[i].isEmpty()
                                        ? &m_content.itemBytes[i]
                                        : nullptr;
            const QString &text = m_content.items[i];
            const qsizetype room =
                (own ? own->size() : text.size() * MaxEncodedUnitBytes) + 2; // and CR LF
            if (m_piece.size() < used + room)
                m_piece.resize(std::max(used + room, PieceSize + 4 * 1024));
            char *const at = m_piece.data() + used;
            qsizetype length = 0;
            if (own) {
                std::memcpy(at, own->constData(), static_cast<size_t>(own->size()));
                length = own->size();
                ownBytes = true;
            } else if (length = encodeTo(at, text, m_form.encoding); length < 0) {
                m_failed = true;
                m_item = n;
                return {};
            }
            at[length] = '\r';
            at[length + 1] = '\n';
            used += length + 2;
        }
        const QByteArrayView piece(m_piece.constData(), used);
        // UTF-8 the program encodes is valid by making.
        noteEncoding(piece, m_form.encoding == TextEncoding::Utf8 && !ownBytes);
        return piece;
    }
    bool failed() const noexcept { return m_failed; }
    // The encoding a file of all the pieces is read in (detectEncoding), once they are all made
    // (next() gave an empty piece).
    TextEncoding readAs() const noexcept
    {
        return m_nonAscii && m_validUtf8 ? TextEncoding::Utf8 : TextEncoding::Cp932;
    }
    // Whether all the pieces are the list's bytes: every item had a form in the encoding, and a
    // file of them is read in that encoding.
    bool written() const noexcept { return !m_failed && readAs() == m_form.encoding; }

private:
    // A piece ends after CR LF, so no character is cut between two pieces: the bytes are valid
    // UTF-8 as a whole exactly when every piece is.
    // `validUtf8`: the piece is known to be valid UTF-8.
    void noteEncoding(QByteArrayView piece, bool validUtf8)
    {
        if (!m_nonAscii)
            m_nonAscii = std::any_of(piece.begin(), piece.end(),
                                     [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
        if (m_validUtf8 && !validUtf8)
            m_validUtf8 = piece.isValidUtf8();
    }

    const ListFileContent &m_content;
    const ListForm m_form;
    const KeptLines m_kept;
    QByteArray m_piece;
    qsizetype m_item = 0;
    bool m_failed = false;
    bool m_restDone = false;
    bool m_nonAscii = false;
    bool m_validUtf8 = true;
};

// All of a list's bytes in `form` at once; nothing when an item has no form in its encoding.
struct JoinedList {
    QByteArray bytes;
    bool failed = false;
    TextEncoding readAs = TextEncoding::Cp932;
};

JoinedList joined(const ListFileContent &content, ListForm form)
{
    JoinedList out;
    qsizetype length = 0;
    for (const QString &item : content.items)
        length += item.size() * 2 + 2;
    out.bytes.reserve(length);
    ListPieces pieces(content, form);
    for (QByteArrayView piece = pieces.next(); !piece.isEmpty(); piece = pieces.next())
        out.bytes += piece;
    out.failed = pieces.failed();
    out.readAs = pieces.readAs();
    if (out.failed)
        out.bytes.clear();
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

// Replaces the file with what `write(file)` writes, checking every step: the old file stays
// unless all of the new one reached the disk.
//
// `stamp`, when given, receives the stamp of the file written, from the hash of the bytes
// `write` gave `hash`: the file is not read again. A file that is no longer the one written by
// the time its status is taken gets a stamp without a hash, which no file matches.
template <typename Write>
std::optional<QString> replaceFileWith(const QString &path, Write &&write,
                                       std::optional<FileStamp> *stamp = nullptr)
{
    AtomicFile file(path);
    ContentHash hash;
    qint64 size = 0;
    const auto writeHashed = [&](QByteArrayView bytes) {
        hash.add(bytes);
        size += bytes.size();
        return file.write(bytes);
    };
    if (!file.open() || !write(writeHashed) || !file.commit())
        return cannotWrite(path);
    if (stamp) {
        FileStamp written = FileStamp::withHash(path, hash.result());
        if (!written.exists || written.size != size || written.inode != file.inode() ||
            written.device != file.device())
            written.hash.clear();
        *stamp = std::move(written);
    }
    return std::nullopt;
}

std::optional<QString> replaceFile(const QString &path, const QByteArray &data,
                                   std::optional<FileStamp> *stamp = nullptr)
{
    return replaceFileWith(
        path, [&data](const auto &write) { return write(data); }, stamp);
}

bool holdsExactly(const QString &path, const QByteArray &data)
{
    const DataFileRead current = readDataFile(path, data.size());
    return current.status == ListLoadResult::Status::Ok && current.bytes == data;
}

// A data file opened for reading, or why not: looked at before opening (opening a device or a
// FIFO can block or have effects of its own) and again once open (the path may have been swapped
// in between).
struct OpenedDataFile {
    ListLoadResult::Status status = ListLoadResult::Status::Missing;
    FileDescriptor fd{-1};
    qint64 size = 0;
};

OpenedDataFile openDataFile(const QString &path, qint64 maxSize)
{
    using Status = ListLoadResult::Status;
    const QByteArray native = QFile::encodeName(path);
    struct stat st {};
    if (::stat(native.constData(), &st) != 0)
        return {(errno == ENOENT || errno == ENOTDIR) ? Status::Missing : Status::Unreadable};
    if (!S_ISREG(st.st_mode) || st.st_size > maxSize)
        return {Status::Unreadable};
    FileDescriptor fd(::open(native.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (fd.get() < 0)
        return {errno == ENOENT ? Status::Missing : Status::Unreadable};
    if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > maxSize)
        return {Status::Unreadable};
    return {Status::Ok, std::move(fd), st.st_size};
}

// ::read, tried again when a signal breaks in.
ssize_t readSome(int fd, char *to, qsizetype size)
{
    for (;;) {
        const ssize_t got = ::read(fd, to, static_cast<size_t>(size));
        if (got >= 0 || errno != EINTR)
            return got;
    }
}

} // namespace

DataFileRead readDataFile(const QString &path, qint64 maxSize, QByteArray room)
{
    DataFileRead result;
    const OpenedDataFile file = openDataFile(path, maxSize);
    result.status = file.status;
    auto unreadable = [&] {
        result.status = ListLoadResult::Status::Unreadable;
        result.error = u"%1 を開けません"_s.arg(path);
        result.bytes.clear();
        return result;
    };
    if (file.status == ListLoadResult::Status::Unreadable)
        return unreadable();
    if (file.status == ListLoadResult::Status::Missing)
        return result;

    // The file may still grow while it is read: never read more than one byte past the limit.
    QByteArray bytes = std::move(room);
    bytes.resize(static_cast<qsizetype>(file.size));
    qint64 length = 0;
    for (;;) {
        if (length == bytes.size()) {
            if (length > maxSize)
                return unreadable();
            bytes.resize(
                static_cast<qsizetype>(std::min(std::max(length * 2, qint64{4096}), maxSize + 1)));
        }
        const ssize_t got = readSome(file.fd.get(), bytes.data() + length, bytes.size() - length);
        if (got < 0)
            return unreadable();
        if (got == 0)
            break;
        length += got;
    }
    if (length > maxSize)
        return unreadable();
    bytes.truncate(static_cast<qsizetype>(length));
    result.bytes = std::move(bytes);
    return result;
}

bool readDataFileInPieces(const QString &path, const std::function<void(QByteArrayView)> &take,
                          qint64 maxSize)
{
    const OpenedDataFile file = openDataFile(path, maxSize);
    if (file.status != ListLoadResult::Status::Ok)
        return false;
    QByteArray buffer(64 * 1024, Qt::Uninitialized);
    for (qint64 length = 0;;) {
        const ssize_t got = readSome(file.fd.get(), buffer.data(), buffer.size());
        if (got < 0)
            return false;
        if (got == 0)
            return true;
        // The file may still grow while it is read.
        length += got;
        if (length > maxSize)
            return false;
        take(QByteArrayView(buffer.constData(), static_cast<qsizetype>(got)));
    }
}

namespace {

// A code page 932 line as its item shows it; not `exact` when its bytes are to be kept.
struct Cp932Item {
    QString text;
    bool exact = true;
};

Cp932Item cp932Item(QByteArrayView line)
{
    Cp932Item item;
    item.text = decodeCp932(line, &item.exact);
    if (!item.exact)
        item.text = withEscapedBytesReplaced(std::move(item.text));
    return item;
}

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
        const Cp932Item item = cp932Item(line);
        return take(QStringView(item.text), item.exact ? QByteArrayView() : line);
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
    ListFileContent content;
    const QByteArrayView items = beforeNul(bytes);
    content.rest = bytes.sliced(items.size()).toByteArray();
    bytes = items;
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
    ListForm form{content.encoding, true};
    JoinedList list = joined(content, form);
    if (list.failed) {
        form = {TextEncoding::Utf8, false};
        list = joined(content, form);
    }
    // A file is read in one encoding only, the one detectEncoding() finds. Where that is not the
    // one written (code page 932 bytes that happen to be valid UTF-8, say), the bytes are read
    // back, and when they would show other items the list is written as UTF-8, which reads back
    // as the text it was made from.
    if (list.readAs != form.encoding && parseListFile(list.bytes).items != content.items) {
        form = {TextEncoding::Utf8, false};
        list = joined(content, form);
    }
    if (used)
        *used = form.encoding;
    return list.bytes;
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

// NUL, CR, LF and the few control codes below them.
constexpr bool endsOrBreaks(char c) noexcept
{
    return static_cast<unsigned char>(c) <= '\r';
}

// Counts the items of a list file as parseListFile cuts them, a piece of its bytes at a time.
class ItemCounter final {
public:
    // `piece` is the file's bytes from `offset` on.
    void feed(QByteArrayView piece, qint64 offset)
    {
        // Kept in locals: a store through `this` would have to be read back after every byte,
        // which may alias it.
        const char *const data = piece.data();
        const qsizetype n = piece.size();
        qsizetype lines = m_lines;
        qint64 lineStart = m_lineStart;
        bool partial = m_partial;
        bool afterCR = m_afterCR;
        bool ended = m_ended;
        qsizetype i = 0;
        while (i < n && !ended) {
            // Nearly every byte is none of NUL, CR and LF.
            const qsizetype run = i;
            while (i < n && !endsOrBreaks(data[i]))
                ++i;
            if (i > run) {
                partial = true;
                afterCR = false;
                if (i == n)
                    break;
            }
            const char c = data[i++];
            if (c == '\0') {
                ended = true;
            } else if (afterCR && c == '\n') {
                afterCR = false;
                lineStart = offset + i;
            } else if (c == '\r' || c == '\n') {
                ++lines;
                partial = false;
                afterCR = c == '\r';
                lineStart = offset + i;
            } else {
                partial = true;
                afterCR = false;
            }
        }
        m_lines = lines;
        m_lineStart = lineStart;
        m_partial = partial;
        m_afterCR = afterCR;
        m_ended = ended;
    }
    qsizetype items() const noexcept { return m_partial ? m_lines + 1 : m_lines; }
    // The item the bytes fed so far are in, and where its line starts; -1 where that is not
    // plain: after a NUL, or after a CR whose LF may still come.
    qsizetype currentItem() const noexcept { return m_lines; }
    qint64 currentLineStart() const noexcept { return m_ended || m_afterCR ? -1 : m_lineStart; }

private:
    qsizetype m_lines = 0;
    qint64 m_lineStart = 0;
    bool m_partial = false;
    bool m_afterCR = false;
    bool m_ended = false; // a NUL ends what the file holds
};

qsizetype firstDifference(const char *a, const char *b, qsizetype n)
{
    constexpr qsizetype Block = 256;
    qsizetype i = 0;
    while (i + Block <= n && std::memcmp(a + i, b + i, Block) == 0)
        i += Block;
    while (i < n && a[i] == b[i])
        ++i;
    return i;
}

// One pass over a list file beside the bytes that would replace it.
struct FileComparison {
    bool read = false;       // read to its end
    bool same = false;       // it holds exactly those bytes
    qsizetype items = 0;     // the items it reads as
    qint64 lineStart = -1;   // where its first line that differs from those bytes starts
    qsizetype lineItem = -1; // and the item that line is; both -1 when not known
};

// Reads the file `fd` to its end a piece at a time beside the bytes `pieces` makes, until they
// differ.
FileComparison compareWithFile(int fd, ListPieces &pieces, qint64 maxSize)
{
    FileComparison result;
    ItemCounter counter;
    QByteArray buffer(64 * 1024, Qt::Uninitialized);
    QByteArrayView pending; // new bytes not yet compared
    bool newEnded = false;
    bool differs = false;
    qint64 offset = 0;
    auto nextPending = [&] {
        if (pending.isEmpty() && !newEnded) {
            pending = pieces.next();
            newEnded = pending.isEmpty();
        }
    };
    auto differsHere = [&] {
        differs = true;
        result.lineStart = counter.currentLineStart();
        result.lineItem = result.lineStart < 0 ? -1 : counter.currentItem();
    };
    for (;;) {
        const ssize_t got = readSome(fd, buffer.data(), buffer.size());
        if (got < 0 || offset + got > maxSize)
            return {};
        if (got == 0)
            break;
        const QByteArrayView piece(buffer.constData(), static_cast<qsizetype>(got));
        qsizetype done = 0; // how much of `piece` the counter has seen
        while (!differs && done < piece.size()) {
            nextPending();
            const qsizetype n = std::min(piece.size() - done, pending.size());
            const qsizetype same = firstDifference(piece.data() + done, pending.data(), n);
            counter.feed(piece.sliced(done, same), offset + done);
            done += same;
            pending = pending.sliced(same);
            if (same < n || newEnded)
                differsHere();
        }
        counter.feed(piece.sliced(done), offset + done);
        offset += piece.size();
    }
    if (!differs) {
        nextPending();
        if (!newEnded) // the file is a beginning of the new bytes
            differsHere();
    }
    result.read = true;
    result.same = !differs;
    result.items = counter.items();
    return result;
}

// Whether the line from `start` may read as `item` in either encoding a file is read in. False
// only when it reads as something else in both, or is too long for any form of `item`.
bool lineMayReadAs(int fd, qint64 start, const QString &item)
{
    // A character is at most two code page 932 bytes or three UTF-8 bytes (an initial byte order
    // mark three more); a byte that is no character shows as one.
    const qsizetype longest = item.size() * 3 + 3;
    QByteArray line;
    char buffer[4096];
    for (qint64 at = start;;) {
        const ssize_t got = ::pread(fd, buffer, sizeof buffer, at);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return true; // the whole file is read again, and that decides
        const QByteArrayView piece(buffer, got > 0 ? static_cast<qsizetype>(got) : 0);
        const auto end = std::find_if(piece.begin(), piece.end(),
                                      [](char c) { return c == '\r' || c == '\n' || c == '\0'; });
        line += piece.first(end - piece.begin());
        if (line.size() > longest)
            return false;
        if (got == 0 || end != piece.end())
            break;
        at += got;
    }
    return cp932Item(line).text == item || decodeAs(line, TextEncoding::Utf8) == item;
}

// Whether the file at `path` already reads as the list's items; `pieces` are its bytes in some
// form, made only as far as they are the file's.
bool fileReadsAs(const QString &path, const QStringList &items, ListPieces &pieces)
{
    // The file is first read beside the new bytes: a file that holds them, or that has another
    // number of items, or whose first line that differs reads as another item, is known without
    // decoding it. Only where that leaves a doubt (line breaks of its own, another encoding) is
    // the whole file read and decoded, up to its first item that differs.
    const OpenedDataFile file = openDataFile(path, MaxDataFileSize);
    FileComparison comparison;
    if (file.status == ListLoadResult::Status::Ok)
        comparison = compareWithFile(file.fd.get(), pieces, MaxDataFileSize);
    if (!comparison.read)
        return false;
    // The same bytes to their end: all the pieces are made, and say whether they are the list's.
    if (comparison.same && pieces.written())
        return true;
    if (comparison.items != items.size())
        return false;
    if (comparison.lineItem >= 0 && comparison.lineItem < items.size() &&
        !lineMayReadAs(file.fd.get(), comparison.lineStart, items.at(comparison.lineItem)))
        return false;
    const DataFileRead current = readDataFile(path);
    return current.status == ListLoadResult::Status::Ok && readsAs(current.bytes, items);
}

} // namespace

std::optional<QString> saveListFile(const QString &path, const ListFileContent &content)
{
    ListFileSave save;
    return saveListFile(path, content, save);
}

std::optional<QString> saveListFile(const QString &path, const ListFileContent &content,
                                    ListFileSave &save)
{
    // A file that already reads as these items is left as it is, with its own line breaks and
    // codes. Otherwise the list is written in the form formatListFile() gives, a piece at a time:
    // the file's own form when that can hold every item, else UTF-8. Whether it can is known once
    // every piece is made, which the comparison stops short of: the write finds out, and a write
    // in a form that cannot hold the list is thrown away before it replaces anything.
    //
    // What the file reads as may be known already: then it is not read at all, and when its
    // bytes are known too the lines of the items that stay at the list's start and end are
    // written from them.
    save.written.reset();
    if (save.fileItems && *save.fileItems == content.items)
        return std::nullopt;
    for (const ListForm form :
         {ListForm{content.encoding, true}, ListForm{TextEncoding::Utf8, false}}) {
        if (!save.fileItems) {
            ListPieces pieces(content, form);
            if (fileReadsAs(path, content.items, pieces))
                return std::nullopt;
            if (pieces.failed())
                continue;
        }
        const KeptLines kept = save.fileItems && !save.fileBytes.isEmpty()
                                   ? keptLines(content, form, *save.fileItems, save.fileBytes)
                                   : KeptLines{};
        bool failed = false;
        bool otherEncoding = false;
        const std::optional<QString> error = replaceFileWith(
            path,
            [&](const auto &write) {
                ListPieces again(content, form, kept);
                for (QByteArrayView piece = again.next(); !piece.isEmpty(); piece = again.next())
                    if (!write(piece))
                        return false;
                failed = again.failed();
                otherEncoding = !failed && !again.written();
                return !failed && !otherEncoding;
            },
            &save.written);
        if (failed)
            continue;
        if (otherEncoding)
            break; // bytes that would be read in another encoding: see formatListFile()
        return error;
    }
    return replaceFile(path, formatListFile(content), &save.written);
}

void ShowLoadError(UserMessages &messages, const QString &fileName)
{
    messages.warning(u"「"_s + fileName + u"」 の読み込みに失敗しました。"_s);
}

} // namespace hanapot

#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <array>

namespace hanapot {

// The 64-bit XXH64 hash of a run of bytes given a piece at a time: the same hash however the
// bytes are cut. A data file's stamp keeps it to tell another program's edit from the program's
// own write; a collision only matters against an accidental edit, and this hash reads several
// gigabytes a second where a cryptographic one reads a few hundred megabytes.
class ContentHash final {
public:
    void add(QByteArrayView bytes) noexcept;
    // The hash of everything added, as 8 bytes.
    QByteArray result() const;

private:
    void stripe(const unsigned char *at) noexcept;

    std::array<quint64, 4> m_lanes{};
    std::array<unsigned char, 32> m_pending{};
    qsizetype m_pendingSize = 0;
    quint64 m_total = 0;
    bool m_started = false;
};

// What a data file was when the program last read or wrote it, to tell its own write from a
// change made by another program (an editor, a sync tool). Size, modification time (to the
// nanosecond), inode and device say that the file was touched; the hash of the content has the
// last word either way: a time stamp as coarse as the file system's, an edit of the same size or
// a sync tool that copies the times along can leave them all the same, and a file put back with
// the same bytes (a new inode, a new time) is no change.
struct FileStamp {
    bool exists = false;
    qint64 size = -1;
    qint64 mtimeNs = -1;
    quint64 inode = 0;
    quint64 device = 0;
    QByteArray hash; // of the content; empty for a missing file

    friend bool operator==(const FileStamp &, const FileStamp &) = default;

    // The stamp of `path` as it is now, its content read whole. A file that is there but
    // cannot be read has no hash and counts as changed against any stamp.
    static FileStamp of(const QString &path);
    // The stamp of `path` known to hold `bytes`: after a read or a write of them.
    static FileStamp withContent(const QString &path, QByteArrayView bytes);
    // The stamp of `path` known to hold bytes of the hash `hash` (ContentHash::result()).
    static FileStamp withHash(const QString &path, QByteArray hash);
    // The hash a stamp keeps of `bytes`.
    static QByteArray hashOf(QByteArrayView bytes);

    // Whether the file at `path` still holds what this stamp says (both missing counts too).
    bool matches(const QString &path) const;
    // The same, the file read whole into `content` (whose memory is used again): when it matches
    // and is there, `content` holds its bytes.
    bool matches(const QString &path, QByteArray &content) const;
    // Whether the file's status is still the stamp's: when it is not, the file was written.
    bool sameStatus(const QString &path) const;
};

} // namespace hanapot

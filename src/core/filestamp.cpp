/*
 * Computes XXH64 over bytes fed in pieces and builds FileStamp records from stat() plus that hash.
 * ContentHash keeps four lanes and up to 31 unconsumed bytes between add calls, so result() sees
 * the same byte stream however it was split. FileStamp::of and both matches overloads stat the
 * path first and hash only a file that exists. A stamp without a hash never matches an existing
 * file.
 */
#include "filestamp.h"

#include "listfile.h"

#include <QFile>
#include <QtEndian>
#include <algorithm>
#include <cstring>
#include <sys/stat.h>

namespace hanapot {

namespace {

constexpr quint64 Prime1 = 0x9E3779B185EBCA87ULL;
constexpr quint64 Prime2 = 0xC2B2AE3D27D4EB4FULL;
constexpr quint64 Prime3 = 0x165667B19E3779F9ULL;
constexpr quint64 Prime4 = 0x85EBCA77C2B2AE63ULL;
constexpr quint64 Prime5 = 0x27D4EB2F165667C5ULL;

// r must be 1 to 63, since a shift by 64 is undefined; every call here passes a constant in that
// range.
constexpr quint64 rotl(quint64 x, int r) noexcept
{
    return (x << r) | (x >> (64 - r));
}

// memcpy reads from any alignment, and little-endian order makes the hash the same on every host.
quint64 word64(const unsigned char *at) noexcept
{
    quint64 w = 0;
    std::memcpy(&w, at, sizeof w);
    return qFromLittleEndian(w);
}

quint32 word32(const unsigned char *at) noexcept
{
    quint32 w = 0;
    std::memcpy(&w, at, sizeof w);
    return qFromLittleEndian(w);
}

constexpr quint64 round(quint64 lane, quint64 input) noexcept
{
    return rotl(lane + input * Prime2, 31) * Prime1;
}

constexpr quint64 mergeRound(quint64 hash, quint64 lane) noexcept
{
    return (hash ^ round(0, lane)) * Prime1 + Prime4;
}

struct Status {
    bool exists = false;
    qint64 size = -1;
    qint64 mtimeNs = -1;
    quint64 inode = 0;
    quint64 device = 0;
};

Status statusOf(const QString &path)
{
    struct stat st {};
    // A path that stat cannot reach gives the default Status, which reads as a missing file.
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return {};
    return {true, static_cast<qint64>(st.st_size),
            static_cast<qint64>(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec,
            static_cast<quint64>(st.st_ino), static_cast<quint64>(st.st_dev)};
}

FileStamp fromStatus(const Status &status, QByteArray hash)
{
    FileStamp stamp;
    stamp.exists = status.exists;
    stamp.size = status.size;
    stamp.mtimeNs = status.mtimeNs;
    stamp.inode = status.inode;
    stamp.device = status.device;
    stamp.hash = std::move(hash);
    return stamp;
}

// The hash of the file's content, read a piece at a time; empty when it cannot be read.
QByteArray hashOfFile(const QString &path)
{
    ContentHash hash;
    if (!readDataFileInPieces(path, [&hash](QByteArrayView piece) { hash.add(piece); }))
        return {};
    return hash.result();
}

} // namespace

void ContentHash::stripe(const unsigned char *at) noexcept
{
    for (std::size_t i = 0; i < m_lanes.size(); ++i)
        m_lanes[i] = round(m_lanes[i], word64(at + 8 * i));
}

void ContentHash::add(QByteArrayView bytes) noexcept
{
    // The lanes take their starting values on the first add; 0 - Prime1 wraps modulo 2^64. With no
    // add at all, m_total stays 0 and result() never reads the lanes.
    if (!m_started) {
        m_lanes = {Prime1 + Prime2, Prime2, 0, 0 - Prime1};
        m_started = true;
    }
    auto at = reinterpret_cast<const unsigned char *>(bytes.data());
    qsizetype left = bytes.size();
    m_total += static_cast<quint64>(left);
    // Leftover bytes fill the 32-byte buffer first: with 20 pending, a 5-byte add leaves 25
    // pending and returns without a stripe.
    if (m_pendingSize > 0) {
        const qsizetype take = std::min(left, qsizetype{32} - m_pendingSize);
        std::memcpy(m_pending.data() + m_pendingSize, at, static_cast<size_t>(take));
        m_pendingSize += take;
        at += take;
        left -= take;
        if (m_pendingSize < 32)
            return;
        stripe(m_pending.data());
        m_pendingSize = 0;
    }
    // The lanes stay in registers over a long run of bytes.
    auto lanes = m_lanes;
    // Each full stripe feeds one 8-byte word to each lane. For example, a 70-byte add with nothing
    // pending runs two stripes and keeps 6 bytes pending.
    for (; left >= 32; at += 32, left -= 32) {
        lanes[0] = round(lanes[0], word64(at));
        lanes[1] = round(lanes[1], word64(at + 8));
        lanes[2] = round(lanes[2], word64(at + 16));
        lanes[3] = round(lanes[3], word64(at + 24));
    }
    m_lanes = lanes;
    if (left > 0)
        std::memcpy(m_pending.data(), at, static_cast<size_t>(left));
    m_pendingSize = left;
}

QByteArray ContentHash::result() const
{
    quint64 hash = 0;
    // Below 32 bytes in all, no stripe ran and Prime5 stands in for the lanes; the total length is
    // mixed in either way.
    if (m_total >= 32) {
        hash =
            rotl(m_lanes[0], 1) + rotl(m_lanes[1], 7) + rotl(m_lanes[2], 12) + rotl(m_lanes[3], 18);
        for (const quint64 lane : m_lanes)
            hash = mergeRound(hash, lane);
    } else {
        hash = Prime5;
    }
    hash += m_total;
    const unsigned char *at = m_pending.data();
    qsizetype left = m_pendingSize;
    // The tail (under 32 bytes) is taken 8, then 4, then 1 byte at a time. For example, 13 bytes
    // give one 8-byte step, one 4-byte step and one single byte.
    for (; left >= 8; at += 8, left -= 8)
        hash = rotl(hash ^ round(0, word64(at)), 27) * Prime1 + Prime4;
    if (left >= 4) {
        hash = rotl(hash ^ (quint64{word32(at)} * Prime1), 23) * Prime2 + Prime3;
        at += 4;
        left -= 4;
    }
    for (; left > 0; ++at, --left)
        hash = rotl(hash ^ (*at * Prime5), 11) * Prime1;
    hash ^= hash >> 33;
    hash *= Prime2;
    hash ^= hash >> 29;
    hash *= Prime3;
    hash ^= hash >> 32;
    QByteArray bytes(8, Qt::Uninitialized);
    qToLittleEndian(hash, bytes.data());
    return bytes;
}

QByteArray FileStamp::hashOf(QByteArrayView bytes)
{
    ContentHash hash;
    hash.add(bytes);
    return hash.result();
}

FileStamp FileStamp::of(const QString &path)
{
    const Status before = statusOf(path);
    if (!before.exists)
        return fromStatus(before, {});
    return fromStatus(before, hashOfFile(path));
}

FileStamp FileStamp::withContent(const QString &path, QByteArrayView bytes)
{
    const Status status = statusOf(path);
    // A path that has gone keeps no hash even though bytes were given.
    return fromStatus(status, status.exists ? hashOf(bytes) : QByteArray());
}

FileStamp FileStamp::withHash(const QString &path, QByteArray hash)
{
    const Status status = statusOf(path);
    return fromStatus(status, status.exists ? std::move(hash) : QByteArray());
}

bool FileStamp::matches(const QString &path) const
{
    const Status now = statusOf(path);
    if (now.exists != exists)
        return false;
    if (!exists)
        return true;
    // Size, time and inode are not compared: a file rewritten with the same bytes still matches.
    // An unreadable file gives an empty hash and fails.
    return !hash.isEmpty() && hashOfFile(path) == hash;
}

bool FileStamp::matches(const QString &path, QByteArray &content) const
{
    const Status now = statusOf(path);
    if (now.exists != exists)
        return false;
    if (!exists)
        return true;
    // The caller's buffer is moved in so that its memory is reused, and whatever was read is
    // handed back even when the result is false. A read that is not Ok fails the match.
    DataFileRead read = readDataFile(path, MaxDataFileSize, std::move(content));
    content = std::move(read.bytes);
    return !hash.isEmpty() && read.status == ListLoadResult::Status::Ok && hashOf(content) == hash;
}

bool FileStamp::sameStatus(const QString &path) const
{
    const Status now = statusOf(path);
    // No content is read: all five status fields must be equal.
    return now.exists == exists && now.size == size && now.mtimeNs == mtimeNs &&
           now.inode == inode && now.device == device;
}

} // namespace hanapot

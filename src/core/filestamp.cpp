#include "filestamp.h"

#include "listfile.h"

#include <QCryptographicHash>
#include <QFile>
#include <sys/stat.h>

namespace hanapot {

namespace {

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

} // namespace

QByteArray FileStamp::hashOf(QByteArrayView bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256);
}

FileStamp FileStamp::of(const QString &path)
{
    const Status before = statusOf(path);
    if (!before.exists)
        return fromStatus(before, {});
    const DataFileRead read = readDataFile(path);
    if (read.status != ListLoadResult::Status::Ok)
        return fromStatus(before, {});
    return fromStatus(before, hashOf(read.bytes));
}

FileStamp FileStamp::withContent(const QString &path, QByteArrayView bytes)
{
    const Status status = statusOf(path);
    return fromStatus(status, status.exists ? hashOf(bytes) : QByteArray());
}

bool FileStamp::matches(const QString &path) const
{
    const Status now = statusOf(path);
    if (now.exists != exists)
        return false;
    if (!exists)
        return true;
    const DataFileRead read = readDataFile(path);
    return read.status == ListLoadResult::Status::Ok && !hash.isEmpty() &&
           hashOf(read.bytes) == hash;
}

} // namespace hanapot

namespace hanapot {

bool FileStamp::sameStatus(const QString &path) const
{
    const Status now = statusOf(path);
    return now.exists == exists && now.size == size && now.mtimeNs == mtimeNs &&
           now.inode == inode && now.device == device;
}

} // namespace hanapot

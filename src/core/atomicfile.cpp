#include "atomicfile.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace hanapot {
namespace {

// Where a chain of links ends, as QSaveFile finds it; the path itself when it is no link or the
// chain does not end.
QString followLinks(const QString &path)
{
    QFileInfo info(path);
    for (int depth = 0; info.isSymLink(); ++depth) {
        if (depth == 40)
            return path;
        info.setFile(info.symLinkTarget());
    }
    return info.filePath();
}

// A name no file of the program has, short enough for any folder.
QByteArray temporaryName()
{
    static constexpr char Letters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    QByteArray name = ".hanapot-";
    for (int i = 0; i < 8; ++i)
        name += Letters[QRandomGenerator::global()->bounded(int{sizeof Letters - 1})];
    return name + ".tmp";
}

} // namespace

AtomicFile::AtomicFile(const QString &path) : m_target(QFile::encodeName(followLinks(path))) {}

AtomicFile::~AtomicFile()
{
    discard();
}

void AtomicFile::discard() noexcept
{
    m_fd.close();
    if (!m_temporary.isEmpty())
        ::unlink(m_temporary.constData());
    m_temporary.clear();
    m_failed = true;
}

bool AtomicFile::open()
{
    struct stat st {};
    const bool exists = ::stat(m_target.constData(), &st) == 0;
    // A read-only file is the user's way of keeping it as it is; a folder or a device in its
    // place is none of ours to replace.
    if (exists && (!S_ISREG(st.st_mode) || ::access(m_target.constData(), W_OK) != 0))
        return false;
    const qsizetype slash = m_target.lastIndexOf('/');
    const QByteArray folder = slash < 0 ? QByteArray("./") : m_target.first(slash + 1);
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QByteArray name = folder + temporaryName();
        FileDescriptor fd(
            ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666));
        if (fd.get() < 0) {
            if (errno == EEXIST)
                continue;
            return false;
        }
        m_temporary = name;
        m_fd = std::move(fd);
        // The new file is the old one with other bytes: it keeps who may read it.
        struct stat created {};
        if ((exists && ::fchmod(m_fd.get(), st.st_mode & 07777) != 0) ||
            ::fstat(m_fd.get(), &created) != 0) {
            discard();
            return false;
        }
        m_inode = static_cast<quint64>(created.st_ino);
        m_device = static_cast<quint64>(created.st_dev);
        m_failed = false;
        return true;
    }
    return false;
}

bool AtomicFile::write(QByteArrayView bytes)
{
    // The disk starts on what is written while the rest is still being made, so that the sync
    // in commit() has less left to wait for: for a list of megabytes, most of its time.
    constexpr qint64 KickEvery = 1024 * 1024;
    const auto kick = qScopeGuard([this] {
        if (!m_failed && m_written - m_kicked >= KickEvery) {
            ::sync_file_range(m_fd.get(), m_kicked, m_written - m_kicked, SYNC_FILE_RANGE_WRITE);
            m_kicked = m_written;
        }
    });
    const char *at = bytes.data();
    qsizetype left = bytes.size();
    while (!m_failed && left > 0) {
        const ssize_t written = ::write(m_fd.get(), at, static_cast<size_t>(left));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0) {
            m_failed = true;
            break;
        }
        at += written;
        left -= written;
        m_written += written;
    }
    return !m_failed;
}

bool AtomicFile::commit()
{
    if (m_failed || m_fd.get() < 0 || ::fsync(m_fd.get()) != 0 || !m_fd.close() ||
        ::rename(m_temporary.constData(), m_target.constData()) != 0) {
        discard();
        return false;
    }
    m_temporary.clear();
    // The rename itself reaches the disk with its folder. The file is in place either way, so a
    // folder that cannot be synced is no failure of the write.
    const qsizetype slash = m_target.lastIndexOf('/');
    const QByteArray folder =
        slash < 0 ? QByteArray(".") : m_target.first(std::max(slash, qsizetype{1}));
    if (const FileDescriptor dir(::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        dir.get() >= 0)
        ::fsync(dir.get());
    return true;
}

} // namespace hanapot

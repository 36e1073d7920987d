#pragma once

#include "filedescriptor.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace hanapot {

// A file replaced in one step. The new bytes go to a temporary file in the same folder, which is
// synced and then renamed over the file, so that the file on disk is always either the old one or
// the new one. The temporary file has a short name of its own, whatever the length of the file's
// name: a name that takes all the bytes a file name may have is written like any other.
//
// A link is followed, and its target replaced; a file that exists keeps its permissions. A writer
// that ends without commit() removes its temporary file and leaves the file as it was.
class AtomicFile final {
public:
    explicit AtomicFile(const QString &path);
    AtomicFile(const AtomicFile &) = delete;
    AtomicFile &operator=(const AtomicFile &) = delete;
    ~AtomicFile();

    // Creates the temporary file. False when the file cannot be replaced: its folder is missing
    // or read-only, the file is read-only, or what stands there is no regular file.
    bool open();
    // Writes all of `bytes`; false on any error (a full disk, say), after which commit() fails.
    bool write(QByteArrayView bytes);
    // Syncs the new bytes to the disk and puts them in the file's place. False leaves the file as
    // it was.
    bool commit();

    // The new file's inode and device, once open(): after commit() the file's, unless another
    // program replaced it since.
    quint64 inode() const noexcept { return m_inode; }
    quint64 device() const noexcept { return m_device; }

private:
    void discard() noexcept;

    QByteArray m_target; // the file, as a native path, links followed
    QByteArray m_temporary;
    FileDescriptor m_fd{-1};
    bool m_failed = false;
    qint64 m_written = 0; // bytes written so far
    qint64 m_kicked = 0;  // of which the disk was asked to start on
    quint64 m_inode = 0;
    quint64 m_device = 0;
};

} // namespace hanapot

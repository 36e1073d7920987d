#include "singleinstance.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QThread>
#include <cerrno>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::Literals::StringLiterals;

namespace hanapot::platform {
namespace {

constexpr auto AcceptedReply = "accepted";

QByteArray nativePath(const QString &path)
{
    return QFile::encodeName(path);
}

QString lockFileIn(const QString &folder, const QString &name)
{
    return folder + u'/' + name + u".lock"_s;
}

QString socketIn(const QString &folder, const QString &name)
{
    return folder + u'/' + name + u".socket"_s;
}

// A folder that only this user can enter: a folder (a link to one only with `followLink`),
// owned by the effective user, with no rights for the group or others.
bool isPrivateFolder(const QString &path, bool followLink, QString *why = nullptr)
{
    struct stat st = {};
    const QByteArray native = nativePath(path);
    const int result =
        followLink ? ::stat(native.constData(), &st) : ::lstat(native.constData(), &st);
    QString reason;
    if (result != 0)
        reason = qt_error_string(errno);
    else if (!S_ISDIR(st.st_mode))
        reason = u"not a folder"_s;
    else if (st.st_uid != ::geteuid())
        reason = u"owned by another user"_s;
    else if ((st.st_mode & (S_IRWXG | S_IRWXO)) != 0)
        reason = u"open to other users"_s;
    if (why)
        *why = reason;
    return reason.isEmpty();
}

QString homeFolder(const SingleInstance::Environment &environment)
{
    if (QDir::isAbsolutePath(environment.home))
        return environment.home;
    if (const passwd *entry = ::getpwuid(::geteuid()); entry && entry->pw_dir)
        return QFile::decodeName(entry->pw_dir);
    return {};
}

// Makes `path` and the folders above it; the reason when that fails.
QString makeFolders(const QString &path, mode_t mode)
{
    QString built;
    for (const QString &part : path.split(u'/', Qt::SkipEmptyParts)) {
        built += u'/' + part;
        if (::mkdir(nativePath(built).constData(), mode) != 0 && errno != EEXIST)
            return qt_error_string(errno);
    }
    return {};
}

} // namespace

// The lock: an open file description of the lock file with a write lock on it.
class SingleInstance::Lock final {
public:
    explicit Lock(int fd) : m_fd(fd) {}
    Lock(const Lock &) = delete;
    Lock &operator=(const Lock &) = delete;
    ~Lock() { ::close(m_fd); }

    // True when `path` names the locked file itself (through another name of its folder).
    bool isFile(const QString &path) const
    {
        struct stat own = {};
        struct stat other = {};
        return ::fstat(m_fd, &own) == 0 && ::stat(nativePath(path).constData(), &other) == 0 &&
               own.st_dev == other.st_dev && own.st_ino == other.st_ino;
    }

private:
    int m_fd;
};

SingleInstance::Environment SingleInstance::Environment::fromProcess()
{
    return {qEnvironmentVariable("XDG_RUNTIME_DIR"), qEnvironmentVariable("XDG_CACHE_HOME"),
            qEnvironmentVariable("HOME"), u"/run/user/%1"_s.arg(::geteuid())};
}

SingleInstance::SingleInstance(const QString &name, Environment environment, QObject *parent)
    : QObject(parent), m_name(name), m_environment(std::move(environment))
{
    connect(&m_server, &QLocalServer::newConnection, this, &SingleInstance::onNewConnection);
}

SingleInstance::~SingleInstance() = default;

// $XDG_RUNTIME_DIR when it is a private folder of this user (it may be reached through a link);
// otherwise empty, with the reason in `why`.
QString SingleInstance::runtimeFolder(const Environment &environment, QString *why)
{
    if (!QDir::isAbsolutePath(environment.runtimeDir)) {
        *why = u"XDG_RUNTIME_DIR is not set"_s;
        return {};
    }
    const QString runtime = QDir::cleanPath(environment.runtimeDir);
    return isPrivateFolder(runtime, true, why) ? runtime : QString();
}

// The user's cache folder + "/hanapot", whether it exists or not; empty without a home folder.
QString SingleInstance::cacheFolder(const Environment &environment)
{
    if (QDir::isAbsolutePath(environment.cacheHome))
        return QDir::cleanPath(environment.cacheHome) + u"/hanapot"_s;
    const QString home = homeFolder(environment);
    return home.isEmpty() ? QString() : QDir::cleanPath(home + u"/.cache/hanapot"_s);
}

QStringList SingleInstance::existingFolders(const Environment &environment)
{
    QStringList folders;
    QString why;
    if (const QString runtime = runtimeFolder(environment, &why); !runtime.isEmpty())
        folders.append(runtime);
    if (QDir::isAbsolutePath(environment.usualRuntimeDir)) {
        const QString usual = QDir::cleanPath(environment.usualRuntimeDir);
        if (!folders.contains(usual) && isPrivateFolder(usual, true))
            folders.append(usual);
    }
    if (const QString cache = cacheFolder(environment);
        !cache.isEmpty() && !folders.contains(cache) && isPrivateFolder(cache, false))
        folders.append(cache);
    return folders;
}

SingleInstance::Folder SingleInstance::lockFolder(const Environment &environment, bool create)
{
    QString why;
    if (const QString runtime = runtimeFolder(environment, &why); !runtime.isEmpty())
        return {runtime, {}};
    if (create && !environment.runtimeDir.isEmpty())
        qWarning("Hanapot: XDG_RUNTIME_DIR %s is not a private folder of this user (%s); the "
                 "lock goes to the cache folder",
                 qUtf8Printable(environment.runtimeDir), qUtf8Printable(why));

    const QString folder = cacheFolder(environment);
    if (folder.isEmpty())
        return {{}, u"no home folder"_s};
    if (!create)
        return isPrivateFolder(folder, false, &why) ? Folder{folder, {}} : Folder{{}, why};

    if (const QString failed = makeFolders(QFileInfo(folder).path(), 0700); !failed.isEmpty())
        return {{}, u"cannot create the lock file in %1: %2"_s.arg(folder, failed)};
    if (::mkdir(nativePath(folder).constData(), 0700) != 0 && errno != EEXIST)
        return {{}, u"cannot create the lock file in %1: %2"_s.arg(folder, qt_error_string(errno))};
    // A folder made earlier with wider rights is ours to narrow; one that belongs to someone else
    // or is a link is not used.
    struct stat st = {};
    if (::lstat(nativePath(folder).constData(), &st) == 0 && S_ISDIR(st.st_mode) &&
        st.st_uid == ::geteuid() && (st.st_mode & (S_IRWXG | S_IRWXO)) != 0)
        ::chmod(nativePath(folder).constData(), S_IRWXU);
    if (!isPrivateFolder(folder, false, &why))
        return {{}, u"cannot create the lock file in %1: %2"_s.arg(folder, why)};
    return {folder, {}};
}

bool SingleInstance::isLockHeld(const QString &lockFile)
{
    const int fd = ::open(nativePath(lockFile).constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return false;
    struct flock probe = {};
    probe.l_type = F_WRLCK;
    probe.l_whence = SEEK_SET;
    const bool held = ::fcntl(fd, F_OFD_GETLK, &probe) == 0 && probe.l_type != F_UNLCK;
    ::close(fd);
    return held;
}

SingleInstance::Acquired SingleInstance::tryAcquire()
{
    const Folder folder = lockFolder(m_environment, true);
    if (folder.path.isEmpty()) {
        m_error = folder.error;
        return Acquired::Failed;
    }
    m_folder = folder.path;
    const QString lockFile = lockFileIn(m_folder, m_name);
    const int fd = ::open(nativePath(lockFile).constData(),
                          O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, S_IRUSR | S_IWUSR);
    if (fd < 0) {
        m_error = u"cannot create the lock file in %1: %2"_s.arg(m_folder, qt_error_string(errno));
        return Acquired::Failed;
    }
    struct flock whole = {};
    whole.l_type = F_WRLCK;
    whole.l_whence = SEEK_SET;
    if (::fcntl(fd, F_OFD_SETLK, &whole) != 0) {
        const int error = errno;
        ::close(fd);
        if (error == EAGAIN || error == EACCES)
            return Acquired::AlreadyRunning;
        m_error = u"cannot lock the lock file in %1: %2"_s.arg(m_folder, qt_error_string(error));
        return Acquired::Failed;
    }
    m_lock = std::make_unique<Lock>(fd);
    // A copy started where the environment named the other folder (a session with and one
    // without a runtime folder) holds its lock there: it is just as much the running copy.
    for (const QString &other : existingFolders(m_environment)) {
        const QString otherLock = lockFileIn(other, m_name);
        if (!m_lock->isFile(otherLock) && isLockHeld(otherLock)) {
            m_lock.reset();
            return Acquired::AlreadyRunning;
        }
    }

    // A socket left by a copy that ended is ours to replace now that we hold the lock.
    const QString socket = socketIn(m_folder, m_name);
    QLocalServer::removeServer(socket);
    m_server.setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server.listen(socket))
        qWarning("Hanapot: commands from the command line are not available: %s",
                 qUtf8Printable(m_server.errorString()));
    return Acquired::Yes;
}

void SingleInstance::onNewConnection()
{
    while (QLocalSocket *client = m_server.nextPendingConnection()) {
        client->setParent(this);
        connect(client, &QLocalSocket::disconnected, client, &QObject::deleteLater);
        const auto answer = [this, client] {
            if (!client->canReadLine())
                return;
            const QString command = QString::fromUtf8(client->readLine()).trimmed();
            QString reply = u"unknown"_s;
            Q_EMIT commandReceived(command, &reply);
            client->write(reply.toUtf8() + '\n');
            client->flush();
            client->disconnectFromServer();
        };
        connect(client, &QLocalSocket::readyRead, this, answer);
        // The command may have arrived with the connection.
        answer();
    }
}

SingleInstance::Sent SingleInstance::send(const QString &name, const QString &command,
                                          const Environment &environment, int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    // The running copy is the one that holds a lock, in whichever folder it took it.
    QString folder;
    for (const QString &candidate : existingFolders(environment)) {
        if (isLockHeld(lockFileIn(candidate, name))) {
            folder = candidate;
            break;
        }
    }
    if (folder.isEmpty())
        return Sent::NotRunning;
    const QString lockFile = lockFileIn(folder, name);

    QLocalSocket socket;
    for (;;) {
        // Only a copy that holds the lock is running; a socket without it is a leftover.
        if (!isLockHeld(lockFile))
            return Sent::NotRunning;
        socket.connectToServer(socketIn(folder, name));
        if (socket.waitForConnected(static_cast<int>(deadline.remainingTime())))
            break;
        socket.abort();
        if (deadline.hasExpired())
            return Sent::Unreachable;
        // A copy that has just taken the lock listens a moment later.
        QThread::msleep(50);
    }
    socket.write(command.toUtf8() + '\n');
    if (!socket.waitForBytesWritten(static_cast<int>(deadline.remainingTime())))
        return Sent::Unreachable;
    while (!socket.canReadLine()) {
        if (deadline.hasExpired() ||
            !socket.waitForReadyRead(static_cast<int>(deadline.remainingTime())))
            return socket.state() == QLocalSocket::ConnectedState || isLockHeld(lockFile)
                       ? Sent::NotAnswering
                       : Sent::NotRunning;
    }
    const QByteArray reply = socket.readLine().trimmed();
    return reply == AcceptedReply ? Sent::Accepted : Sent::Refused;
}

} // namespace hanapot::platform

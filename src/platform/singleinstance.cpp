#include "singleinstance.h"

#include "core/filedescriptor.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSocketNotifier>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <poll.h>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

using namespace Qt::Literals::StringLiterals;

namespace hanapot::platform {
namespace {

constexpr auto AcceptedReply = "accepted";
// The longest command line taken, and the longest answer read; the commands are single words.
constexpr qsizetype MaxLineLength = 4096;
// Connections held open at once. Each holds a file descriptor, which the program also needs for
// its files: at this many, new connections wait in the socket's queue, their commands unread and
// not taken, until a held one is answered or found stalled.
constexpr std::size_t MaxConnections = 64;
// A sender writes its command as soon as it is connected: a connection that has brought no
// complete line for this long, while others wait for room, is stalled and is closed. Far longer
// than a busy machine keeps a sender from running.
constexpr int StalledAfterMs = 5000;
// How long the copy stops taking connections when it has no file descriptor left for one.
constexpr int AcceptPauseMs = 1000;
// Between two tries to reach a copy that has just taken the lock and does not listen yet.
constexpr int ConnectRetryMs = 50;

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

// The address of the socket at `path`; false when the path does not fit into one.
bool socketAddress(const QString &path, sockaddr_un *address)
{
    const QByteArray native = nativePath(path);
    *address = {};
    if (native.isEmpty() || native.size() >= qsizetype(sizeof address->sun_path) ||
        native.contains('\0'))
        return false;
    address->sun_family = AF_UNIX;
    std::memcpy(address->sun_path, native.constData(), static_cast<std::size_t>(native.size()));
    return true;
}

const sockaddr *genericAddress(const sockaddr_un &address)
{
    return reinterpret_cast<const sockaddr *>(&address);
}

// The milliseconds left until `deadline`, as poll() takes them.
int pollTimeout(const QDeadlineTimer &deadline)
{
    const qint64 left = deadline.remainingTime();
    return left < 0 ? -1 : static_cast<int>(std::min<qint64>(left, INT_MAX));
}

// Waits until `fd` is ready for `events`, or has hung up or failed (the next call on it tells
// which); false when the deadline passes first.
bool waitFor(int fd, short events, const QDeadlineTimer &deadline)
{
    for (;;) {
        pollfd entry = {fd, events, 0};
        const int ready = ::poll(&entry, 1, pollTimeout(deadline));
        if (ready > 0)
            return true;
        if (ready == 0 || errno != EINTR)
            return false;
    }
}

// Sends all of `data` before the deadline; false when the other side has gone or the time is up.
bool sendAll(int fd, QByteArrayView data, const QDeadlineTimer &deadline)
{
    while (!data.isEmpty()) {
        const ssize_t sent =
            ::send(fd, data.data(), static_cast<std::size_t>(data.size()), MSG_NOSIGNAL);
        if (sent >= 0) {
            data = data.sliced(sent);
            continue;
        }
        if (errno == EINTR)
            continue;
        if ((errno != EAGAIN && errno != EWOULDBLOCK) || !waitFor(fd, POLLOUT, deadline))
            return false;
    }
    return true;
}

// Hands the command over on the connected `socket` and reads the answer. Nothing when the copy
// closed the connection without an answer: it did not take the command (it was ending, or took
// the connection for a stalled one), and the command may be sent again.
std::optional<SingleInstance::Sent> talk(int socket, const QString &command,
                                         const QDeadlineTimer &deadline)
{
    using Sent = SingleInstance::Sent;
    if (!sendAll(socket, QByteArray(command.toUtf8() + '\n'), deadline)) {
        // Out of time with part of the line sent: a line that is not whole is never carried out.
        if (deadline.hasExpired())
            return Sent::Unreachable;
        return std::nullopt;
    }
    QByteArray reply;
    char chunk[256];
    for (;;) {
        const ssize_t got = ::recv(socket, chunk, sizeof chunk, 0);
        if (got > 0) {
            reply.append(chunk, got);
            if (const qsizetype end = reply.indexOf('\n'); end >= 0)
                return reply.first(end).trimmed() == AcceptedReply ? Sent::Accepted : Sent::Refused;
            if (reply.size() > MaxLineLength)
                return Sent::Refused;
            continue;
        }
        if (got < 0 && errno == EINTR)
            continue;
        if (got == 0 || (errno != EAGAIN && errno != EWOULDBLOCK))
            return std::nullopt;
        // The command is in the connection: the copy reads it once it runs again.
        if (!waitFor(socket, POLLIN, deadline))
            return Sent::NotAnswering;
    }
}

} // namespace

// The lock: an open file description of the lock file with a write lock on it.
class SingleInstance::Lock final {
public:
    explicit Lock(FileDescriptor fd) : m_fd(std::move(fd)) {}

    // True when `path` names the locked file itself (through another name of its folder).
    bool isFile(const QString &path) const
    {
        struct stat own = {};
        struct stat other = {};
        return ::fstat(m_fd.get(), &own) == 0 &&
               ::stat(nativePath(path).constData(), &other) == 0 && own.st_dev == other.st_dev &&
               own.st_ino == other.st_ino;
    }

private:
    FileDescriptor m_fd;
};

// The listening socket of the running copy and the connections it has taken. Everything is
// driven by the event loop: a client that is slow to write, or never writes, keeps nobody else
// waiting. A connection is closed without an answer only when its command has not been taken (a
// stalled or misbehaving client, or the copy ending), so that the sender may send it again.
class SingleInstance::Server final : public QObject {
public:
    // Listens at `path`, replacing whatever a copy that ended left there; null with the reason in
    // `why` when it cannot.
    static std::unique_ptr<Server> listen(SingleInstance &owner, const QString &path, QString *why)
    {
        sockaddr_un address;
        if (!socketAddress(path, &address)) {
            *why = u"%1: %2"_s.arg(path, qt_error_string(ENAMETOOLONG));
            return nullptr;
        }
        const auto failed = [&](int error) {
            *why = u"%1: %2"_s.arg(path, qt_error_string(error));
            return nullptr;
        };
        FileDescriptor fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
        if (fd.get() < 0)
            return failed(errno);
        // The socket file is made with the socket's own rights, whatever the umask: for this
        // user only from the start. It is set again on the file below, for kernels that do not.
        ::fchmod(fd.get(), S_IRUSR | S_IWUSR);
        if (::unlink(address.sun_path) != 0 && errno != ENOENT)
            return failed(errno);
        if (::bind(fd.get(), genericAddress(address), sizeof address) != 0)
            return failed(errno);
        if (::chmod(address.sun_path, S_IRUSR | S_IWUSR) != 0 ||
            ::listen(fd.get(), SOMAXCONN) != 0) {
            const int error = errno;
            ::unlink(address.sun_path);
            return failed(error);
        }
        return std::unique_ptr<Server>(
            new Server(owner, QByteArray(address.sun_path), std::move(fd)));
    }

    ~Server() override
    {
        // The clients and the notifier go before the socket is closed; the file goes now.
        m_clients.clear();
        ::unlink(m_path.constData());
    }

    std::size_t connections() const noexcept { return m_clients.size(); }

private:
    struct Client {
        explicit Client(FileDescriptor socket)
            : fd(std::move(socket)), notifier(fd.get(), QSocketNotifier::Read)
        {
        }
        enum class State { Reading, Answering, Done };
        FileDescriptor fd; // before the notifier, which goes first
        QSocketNotifier notifier;
        QByteArray line;
        State state = State::Reading;
        // Renewed with every piece of the line that comes.
        QDeadlineTimer stalledAt{StalledAfterMs};
    };

    Server(SingleInstance &owner, QByteArray path, FileDescriptor fd)
        : m_owner(owner), m_path(std::move(path)), m_fd(std::move(fd)),
          m_notifier(m_fd.get(), QSocketNotifier::Read)
    {
        connect(&m_notifier, &QSocketNotifier::activated, this, &Server::acceptClients);
        m_resume.setSingleShot(true);
        connect(&m_resume, &QTimer::timeout, this, [this] {
            m_full = false;
            m_notifier.setEnabled(true);
        });
    }

    void acceptClients()
    {
        for (;;) {
            if (!makeRoom()) {
                // Looked at again when a held connection goes, at the latest when the first
                // might be stalled.
                m_full = true;
                pauseAccepting(untilFirstStall());
                return;
            }
            FileDescriptor socket(
                ::accept4(m_fd.get(), nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK));
            if (socket.get() < 0) {
                if (errno == EINTR || errno == ECONNABORTED)
                    continue;
                // The connection stays queued; asking again at once would only spin.
                if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM)
                    pauseAccepting(AcceptPauseMs);
                return;
            }
            auto client = std::make_unique<Client>(std::move(socket));
            Client *const taken = client.get();
            connect(&taken->notifier, &QSocketNotifier::activated, this,
                    [this, taken] { serve(*taken); });
            m_clients.push_back(std::move(client));
            // A sender writes its command as it connects: it is read before the next is taken.
            serve(*taken);
        }
    }

    void pauseAccepting(int ms)
    {
        m_notifier.setEnabled(false);
        m_resume.start(ms);
    }

    // True when one more connection may be held. At the limit, what has come on every held
    // connection is read first (a command that is there is answered, never dropped); then the
    // stalled ones are closed.
    bool makeRoom()
    {
        sweep();
        if (m_clients.size() < MaxConnections)
            return true;
        std::vector<Client *> reading;
        for (const auto &client : m_clients) {
            if (client->state == Client::State::Reading)
                reading.push_back(client.get());
        }
        for (Client *client : reading) {
            // Answering one may run the event loop, in which others go.
            if (std::ranges::any_of(m_clients,
                                    [client](const auto &held) { return held.get() == client; }))
                serve(*client);
        }
        for (const auto &client : m_clients) {
            if (client->state == Client::State::Reading && client->stalledAt.hasExpired())
                finish(*client);
        }
        sweep();
        return m_clients.size() < MaxConnections;
    }

    // Milliseconds until the first held connection that still reads might be stalled.
    int untilFirstStall() const
    {
        qint64 first = StalledAfterMs;
        for (const auto &client : m_clients) {
            if (client->state == Client::State::Reading)
                first = std::min(first, client->stalledAt.remainingTime());
        }
        return static_cast<int>(std::max<qint64>(first, 0));
    }

    // Reads what `client` sent; the command is answered once its line is complete. A client that
    // hangs up first, or whose line grows too long, is dropped without an answer.
    void serve(Client &client)
    {
        if (client.state != Client::State::Reading)
            return;
        char chunk[1024];
        for (;;) {
            const ssize_t got = ::recv(client.fd.get(), chunk, sizeof chunk, 0);
            if (got < 0 && errno == EINTR)
                continue;
            if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
                return; // the rest comes later
            if (got <= 0)
                return finish(client);
            client.stalledAt = QDeadlineTimer(StalledAfterMs);
            const qsizetype before = client.line.size();
            client.line.append(chunk, got);
            if (const qsizetype end = client.line.indexOf('\n', before); end >= 0)
                return end <= MaxLineLength ? answer(client, end) : finish(client);
            if (client.line.size() > MaxLineLength)
                return finish(client);
        }
    }

    void answer(Client &client, qsizetype end)
    {
        // A slot may run the event loop; this client is not read, nor dropped, meanwhile.
        client.state = Client::State::Answering;
        client.notifier.setEnabled(false);
        QString reply = u"unknown"_s;
        Q_EMIT m_owner.commandReceived(QString::fromUtf8(client.line.first(end)).trimmed(), &reply);
        // One short line into a socket nothing was written to yet: it fits at once. A sender that
        // has gone meanwhile is not waited for, nor a signal raised for it.
        const QByteArray line = reply.toUtf8() + '\n';
        ssize_t sent = 0;
        do {
            sent = ::send(client.fd.get(), line.constData(), static_cast<std::size_t>(line.size()),
                          MSG_NOSIGNAL | MSG_DONTWAIT);
        } while (sent < 0 && errno == EINTR);
        finish(client);
    }

    // The connection is closed once the event loop is back from whatever it is doing now (the
    // client's own notifier may be what called).
    void finish(Client &client)
    {
        client.state = Client::State::Done;
        client.notifier.setEnabled(false);
        if (m_sweepQueued)
            return;
        m_sweepQueued = true;
        QMetaObject::invokeMethod(
            this,
            [this] {
                m_sweepQueued = false;
                sweep();
            },
            Qt::QueuedConnection);
    }

    // Closes the finished connections; room made takes connections again. Never called from
    // the notifier of a finished client: nothing runs the event loop between a client's finish
    // and the return from its notifier.
    void sweep()
    {
        const auto closed = std::erase_if(m_clients, [](const std::unique_ptr<Client> &client) {
            return client->state == Client::State::Done;
        });
        if (closed > 0 && m_full) {
            m_full = false;
            m_resume.stop();
            m_notifier.setEnabled(true);
        }
    }

    SingleInstance &m_owner;
    QByteArray m_path;
    FileDescriptor m_fd; // before the notifier, which goes first
    QSocketNotifier m_notifier;
    QTimer m_resume;     // takes connections again after a pause
    bool m_full = false; // the pause is for room, not for file descriptors
    std::vector<std::unique_ptr<Client>> m_clients;
    bool m_sweepQueued = false;
};

SingleInstance::Environment SingleInstance::Environment::fromProcess()
{
    return {qEnvironmentVariable("XDG_RUNTIME_DIR"), qEnvironmentVariable("XDG_CACHE_HOME"),
            qEnvironmentVariable("HOME"), u"/run/user/%1"_s.arg(::geteuid())};
}

SingleInstance::SingleInstance(const QString &name, Environment environment, QObject *parent)
    : QObject(parent), m_name(name), m_environment(std::move(environment))
{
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
    const FileDescriptor fd(
        ::open(nativePath(lockFile).constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
    if (fd.get() < 0)
        return false;
    struct flock probe = {};
    probe.l_type = F_WRLCK;
    probe.l_whence = SEEK_SET;
    return ::fcntl(fd.get(), F_OFD_GETLK, &probe) == 0 && probe.l_type != F_UNLCK;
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
    FileDescriptor fd(::open(nativePath(lockFile).constData(),
                             O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, S_IRUSR | S_IWUSR));
    if (fd.get() < 0) {
        m_error = u"cannot create the lock file in %1: %2"_s.arg(m_folder, qt_error_string(errno));
        return Acquired::Failed;
    }
    struct flock whole = {};
    whole.l_type = F_WRLCK;
    whole.l_whence = SEEK_SET;
    if (::fcntl(fd.get(), F_OFD_SETLK, &whole) != 0) {
        const int error = errno;
        if (error == EAGAIN || error == EACCES)
            return Acquired::AlreadyRunning;
        m_error = u"cannot lock the lock file in %1: %2"_s.arg(m_folder, qt_error_string(error));
        return Acquired::Failed;
    }
    m_server.reset();
    m_lock = std::make_unique<Lock>(std::move(fd));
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
    QString why;
    m_server = Server::listen(*this, socketIn(m_folder, m_name), &why);
    if (!m_server)
        qWarning("Hanapot: commands from the command line are not available: %s",
                 qUtf8Printable(why));
    return Acquired::Yes;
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

    sockaddr_un address;
    if (!socketAddress(socketIn(folder, name), &address))
        return Sent::Unreachable; // the copy could not listen there either

    for (;;) {
        // Only a copy that holds the lock is running; a socket without it is a leftover.
        if (!isLockHeld(lockFile))
            return Sent::NotRunning;
        FileDescriptor socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
        if (socket.get() < 0)
            return Sent::Unreachable;
        // On a local socket a connection is made or refused at once; a copy too busy to take it
        // (its queue is full) is tried again, like one that does not listen yet, and so is one
        // that closed the connection without taking the command.
        if (::connect(socket.get(), genericAddress(address), sizeof address) == 0) {
            if (const std::optional<Sent> sent = talk(socket.get(), command, deadline))
                return *sent;
        }
        if (deadline.hasExpired())
            return Sent::Unreachable;
        // A copy that has just taken the lock listens a moment later.
        QThread::msleep(static_cast<unsigned long>(
            std::clamp<qint64>(deadline.remainingTime(), 0, ConnectRetryMs)));
    }
}

std::size_t SingleInstance::openConnections() const noexcept
{
    return m_server ? m_server->connections() : 0;
}

} // namespace hanapot::platform

// The single-instance guard: where its lock lives, a second copy, a lock that cannot be taken,
// and the answers a later invocation gets.

#include "core/filedescriptor.h"
#include "platform/singleinstance.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

using namespace Qt::Literals::StringLiterals;
using hanapot::FileDescriptor;
using hanapot::platform::SingleInstance;
using Acquired = SingleInstance::Acquired;
using Sent = SingleInstance::Sent;

namespace {

constexpr auto Name = "TestMutex";

QString name()
{
    return QString::fromLatin1(Name);
}

mode_t modeOf(const QString &path)
{
    struct stat st = {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? (st.st_mode & 07777) : 0;
}

bool setMode(const QString &path, mode_t mode)
{
    return ::chmod(QFile::encodeName(path).constData(), mode) == 0;
}

// A user's surroundings in a temporary folder: a private runtime folder and a home with no
// cache folder yet.
struct Home {
    Home()
    {
        QDir(dir.path()).mkpath(u"runtime"_s);
        QDir(dir.path()).mkpath(u"home"_s);
        setMode(runtime(), 0700);
    }
    QString runtime() const { return dir.filePath(u"runtime"_s); }
    QString home() const { return dir.filePath(u"home"_s); }
    QString cache() const { return dir.filePath(u"home/.cache"_s); }
    // The usual runtime folder of a login session is not there unless a test says so.
    QString usualRuntime() const { return dir.filePath(u"run-user"_s); }
    SingleInstance::Environment environment() const
    {
        return {runtime(), cache(), home(), usualRuntime()};
    }

    QTemporaryDir dir;
};

sockaddr_un addressOf(const QString &path)
{
    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    const QByteArray native = QFile::encodeName(path);
    std::memcpy(address.sun_path, native.constData(),
                std::min(sizeof address.sun_path - 1, static_cast<std::size_t>(native.size())));
    return address;
}

// A local socket bound at `path`, listening when `listening` (else what a copy that ended
// leaves behind once it is closed).
FileDescriptor boundAt(const QString &path, bool listening)
{
    FileDescriptor fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    const sockaddr_un address = addressOf(path);
    if (fd.get() < 0 ||
        ::bind(fd.get(), reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0 ||
        (listening && ::listen(fd.get(), 8) != 0))
        fd.close();
    return fd;
}

// A connection to the running copy made by hand, in this thread: what it writes, when, and
// whether it hangs up are the test's. Never blocks; the test waits with the event loop running.
class RawClient final {
public:
    explicit RawClient(const QString &socket)
        : m_fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0))
    {
        const sockaddr_un address = addressOf(socket);
        if (::connect(m_fd.get(), reinterpret_cast<const sockaddr *>(&address), sizeof address) !=
            0)
            m_fd.close();
    }
    bool isConnected() const { return m_fd.get() >= 0; }

    // Writes as much of `data` as the socket takes now and drops that from it; false once the
    // copy has closed the connection.
    bool write(QByteArray &data)
    {
        while (!data.isEmpty()) {
            const ssize_t sent = ::send(m_fd.get(), data.constData(),
                                        static_cast<std::size_t>(data.size()), MSG_NOSIGNAL);
            if (sent < 0)
                return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR;
            data.remove(0, sent);
        }
        return true;
    }
    bool write(const char *text)
    {
        QByteArray data(text);
        return write(data) && data.isEmpty();
    }

    // Reads what has come; true once the copy has closed the connection.
    bool hasHungUp()
    {
        char chunk[256];
        for (;;) {
            const ssize_t got = ::recv(m_fd.get(), chunk, sizeof chunk, 0);
            if (got > 0) {
                m_received.append(chunk, got);
                continue;
            }
            if (got < 0 && errno == EINTR)
                continue;
            return got == 0 || (errno != EAGAIN && errno != EWOULDBLOCK);
        }
    }
    // What the copy answered so far.
    const QByteArray &received()
    {
        hasHungUp();
        return m_received;
    }
    void close() { m_fd.close(); }

private:
    FileDescriptor m_fd;
    QByteArray m_received;
};

// Sends from another thread, so that this one can keep the event loop running for the
// receiving copy.
Sent sendFromThread(const QString &command, const SingleInstance::Environment &environment)
{
    std::atomic<bool> done = false;
    Sent result = Sent::NotRunning;
    std::unique_ptr<QThread> sender(QThread::create([&] {
        result = SingleInstance::send(name(), command, environment, 20000);
        done = true;
    }));
    sender->start();
    const bool finished = QTest::qWaitFor([&] { return done.load(); }, 30000);
    sender->wait();
    if (!finished)
        qWarning("the sender did not finish");
    return result;
}

} // namespace

class TestSingleInstance final : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void folder_data();
    void folder();
    void lookingDoesNotCreate();
    void secondCopyIsRefusedUntilTheFirstEnds();
    void copyHoldingTheOtherFolderIsFound_data();
    void copyHoldingTheOtherFolderIsFound();
    void ownLockUnderAnotherNameIsNotAnotherCopy();
    void lockThatCannotBeTakenSaysWhy_data();
    void lockThatCannotBeTakenSaysWhy();
    void commandsAreAnsweredAtOnce();
    void busyCopyIsNotAnswering();
    void notRunningOnlyWhenNoCopyHoldsTheLock();
    void socketIsPrivateAndReplacesALeftover_data();
    void socketIsPrivateAndReplacesALeftover();
    void socketPathTooLongLeavesOnlyCommandsOut();
    void clientThatMisbehavesHoldsUpNobody_data();
    void clientThatMisbehavesHoldsUpNobody();
    void sendersAtOnceAreAnsweredEach();
    void burstOfSendersIsAnsweredEach();
    void commandNotTakenIsSentAgain();
    void waitingConnectionsAreCapped();
};

void TestSingleInstance::folder_data()
{
    // How the surroundings are changed before the folder is chosen.
    QTest::addColumn<QString>("setup");
    // "runtime", "cache" ($XDG_CACHE_HOME/hanapot) or "home" (~/.cache/hanapot).
    QTest::addColumn<QString>("expected");

    QTest::newRow("private runtime folder") << u""_s << u"runtime"_s;
    QTest::newRow("no runtime folder set") << u"unset runtime"_s << u"cache"_s;
    QTest::newRow("runtime folder missing") << u"remove runtime"_s << u"cache"_s;
    QTest::newRow("runtime folder open to others") << u"open runtime"_s << u"cache"_s;
    QTest::newRow("runtime folder given relative") << u"relative runtime"_s << u"cache"_s;
    QTest::newRow("runtime folder is a file") << u"file runtime"_s << u"cache"_s;
    if (::geteuid() == 0)
        QTest::newRow("runtime folder of another user") << u"foreign runtime"_s << u"cache"_s;
    QTest::newRow("no cache folder set") << u"unset runtime, unset cache"_s << u"home"_s;
    QTest::newRow("our folder left open is narrowed")
        << u"unset runtime, open hanapot"_s << u"cache"_s;
}

void TestSingleInstance::folder()
{
    QFETCH(QString, setup);
    QFETCH(QString, expected);
    const Home h;
    SingleInstance::Environment environment = h.environment();
    if (setup.contains(u"unset runtime"_s))
        environment.runtimeDir.clear();
    if (setup.contains(u"unset cache"_s))
        environment.cacheHome.clear();
    if (setup.contains(u"remove runtime"_s))
        QVERIFY(QDir(h.runtime()).removeRecursively());
    if (setup.contains(u"open runtime"_s))
        QVERIFY(setMode(h.runtime(), 0755));
    if (setup.contains(u"relative runtime"_s))
        environment.runtimeDir = u"runtime"_s;
    if (setup.contains(u"file runtime"_s)) {
        QVERIFY(QDir(h.runtime()).removeRecursively());
        QFile file(h.runtime());
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    if (setup.contains(u"foreign runtime"_s))
        QVERIFY(::chown(QFile::encodeName(h.runtime()).constData(), 65534, 65534) == 0);
    const QString ours = h.cache() + u"/hanapot"_s;
    if (setup.contains(u"open hanapot"_s)) {
        QVERIFY(QDir().mkpath(ours));
        QVERIFY(setMode(ours, 0755));
    }

    const SingleInstance::Folder folder = SingleInstance::lockFolder(environment, true);
    QVERIFY2(folder.error.isEmpty(), qPrintable(folder.error));
    const QString wanted = expected == u"runtime"_s ? h.runtime() : ours;
    QCOMPARE(folder.path, wanted);
    QCOMPARE(modeOf(folder.path), mode_t(0700));
    // Looking only (as a sender does) finds the same folder.
    QCOMPARE(SingleInstance::lockFolder(environment, false).path, wanted);
}

void TestSingleInstance::lookingDoesNotCreate()
{
    const Home h;
    const SingleInstance::Environment environment{{}, h.cache(), h.home(), h.usualRuntime()};
    QVERIFY(SingleInstance::lockFolder(environment, false).path.isEmpty());
    QVERIFY(!QFileInfo::exists(h.cache()));
    QCOMPARE(SingleInstance::send(name(), u"show"_s, environment, 2000), Sent::NotRunning);
    QVERIFY(!QFileInfo::exists(h.cache()));
}

void TestSingleInstance::secondCopyIsRefusedUntilTheFirstEnds()
{
    const Home h;
    const QString lockFile = h.runtime() + u"/TestMutex.lock"_s;
    auto first = std::make_unique<SingleInstance>(name(), h.environment());
    QCOMPARE(first->tryAcquire(), Acquired::Yes);
    QCOMPARE(first->folder(), h.runtime());
    QVERIFY(SingleInstance::isLockHeld(lockFile));
    QCOMPARE(modeOf(lockFile) & 077, mode_t(0));

    SingleInstance second(name(), h.environment());
    QCOMPARE(second.tryAcquire(), Acquired::AlreadyRunning);
    QVERIFY(second.errorString().isEmpty());
    // Asking did not take the lock: the first copy still holds it, the second still cannot.
    QVERIFY(SingleInstance::isLockHeld(lockFile));
    QCOMPARE(second.tryAcquire(), Acquired::AlreadyRunning);

    // The lock ends with its copy, whatever file it leaves behind.
    first.reset();
    QVERIFY(QFileInfo::exists(lockFile));
    QVERIFY(!SingleInstance::isLockHeld(lockFile));
    QCOMPARE(second.tryAcquire(), Acquired::Yes);
}

void TestSingleInstance::copyHoldingTheOtherFolderIsFound_data()
{
    QTest::addColumn<bool>("firstHasRuntime"); // the running copy's session has a runtime folder
    QTest::newRow("running with, asked without") << true;
    QTest::newRow("running without, asked with") << false;
}

// A copy started from a session with a runtime folder and a later start or command from one
// without (or the other way round) still find each other: there is one copy per user.
void TestSingleInstance::copyHoldingTheOtherFolderIsFound()
{
    QFETCH(bool, firstHasRuntime);
    const Home h;
    SingleInstance::Environment with = h.environment();
    // A session without XDG_RUNTIME_DIR; the other session's runtime folder is where login
    // sessions usually have theirs.
    SingleInstance::Environment without = with;
    without.runtimeDir.clear();
    without.usualRuntimeDir = h.runtime();
    const auto &first = firstHasRuntime ? with : without;
    const auto &later = firstHasRuntime ? without : with;

    SingleInstance running(name(), first);
    connect(&running, &SingleInstance::commandReceived, this,
            [](const QString &, QString *reply) { *reply = u"accepted"_s; });
    QCOMPARE(running.tryAcquire(), Acquired::Yes);
    QCOMPARE(running.folder(), firstHasRuntime ? h.runtime() : h.cache() + u"/hanapot"_s);

    SingleInstance second(name(), later);
    QCOMPARE(second.tryAcquire(), Acquired::AlreadyRunning);
    QCOMPARE(sendFromThread(u"show"_s, later), Sent::Accepted);
}

// The runtime folder named through a link is the usual runtime folder itself: the copy's own
// lock seen under the other name is not another copy.
void TestSingleInstance::ownLockUnderAnotherNameIsNotAnotherCopy()
{
    const Home h;
    QVERIFY(QFile::link(h.runtime(), h.usualRuntime()));
    SingleInstance::Environment environment = h.environment();
    environment.runtimeDir = h.usualRuntime();
    environment.usualRuntimeDir = h.runtime();
    SingleInstance only(name(), environment);
    QCOMPARE(only.tryAcquire(), Acquired::Yes);
}

void TestSingleInstance::lockThatCannotBeTakenSaysWhy_data()
{
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QString>("folder"); // relative to the temporary folder
    QTest::addColumn<QString>("reason");

    QTest::newRow("runtime folder not writable")
        << u"read-only runtime"_s << u"runtime"_s << qt_error_string(EACCES);
    QTest::newRow("something else where the lock file belongs")
        << u"folder at lock"_s << u"runtime"_s << qt_error_string(EISDIR);
    QTest::newRow("a link where the lock file belongs")
        << u"link at lock"_s << u"runtime"_s << qt_error_string(ELOOP);
    QTest::newRow("cache folder cannot be made, no runtime folder")
        << u"cache under a file"_s << u"file/.cache/hanapot"_s << qt_error_string(ENOTDIR);
}

void TestSingleInstance::lockThatCannotBeTakenSaysWhy()
{
    QFETCH(QString, setup);
    QFETCH(QString, folder);
    QFETCH(QString, reason);
    const Home h;
    SingleInstance::Environment environment = h.environment();
    if (setup == u"read-only runtime"_s) {
        if (::geteuid() == 0)
            QSKIP("root writes into a read-only folder; the other rows take the same path");
        QVERIFY(setMode(h.runtime(), 0500));
    } else if (setup == u"folder at lock"_s) {
        QVERIFY(QDir(h.runtime()).mkdir(u"TestMutex.lock"_s));
    } else if (setup == u"link at lock"_s) {
        QVERIFY(QFile::link(h.dir.filePath(u"elsewhere"_s), h.runtime() + u"/TestMutex.lock"_s));
    } else if (setup == u"cache under a file"_s) {
        QFile file(h.dir.filePath(u"file"_s));
        QVERIFY(file.open(QIODevice::WriteOnly));
        environment = {{}, h.dir.filePath(u"file/.cache"_s), h.home(), h.usualRuntime()};
    }

    SingleInstance instance(name(), environment);
    QCOMPARE(instance.tryAcquire(), Acquired::Failed);
    QCOMPARE(instance.errorString(),
             u"cannot create the lock file in %1: %2"_s.arg(h.dir.filePath(folder), reason));
    // Nothing was created in its place, and no folder shared with other users was used instead.
    QVERIFY(!QFileInfo::exists(h.dir.filePath(u"elsewhere"_s)));
    QVERIFY(!QFileInfo::exists(QDir::tempPath() + u"/TestMutex.lock"_s));
    // Nobody holds the lock, so a later invocation is told that no copy runs.
    QCOMPARE(SingleInstance::send(name(), u"quit"_s, environment, 2000), Sent::NotRunning);
    setMode(h.runtime(), 0700);
}

void TestSingleInstance::commandsAreAnsweredAtOnce()
{
    const Home h;
    SingleInstance running(name(), h.environment());
    QStringList received;
    connect(&running, &SingleInstance::commandReceived, this,
            [&received](const QString &command, QString *reply) {
                received.append(command);
                if (command == u"quit"_s)
                    *reply = u"accepted"_s;
            });
    QCOMPARE(running.tryAcquire(), Acquired::Yes);

    QCOMPARE(sendFromThread(u"quit"_s, h.environment()), Sent::Accepted);
    QCOMPARE(sendFromThread(u"dance"_s, h.environment()), Sent::Refused);
    QCOMPARE(received, (QStringList{u"quit"_s, u"dance"_s}));
}

void TestSingleInstance::busyCopyIsNotAnswering()
{
    const Home h;
    SingleInstance running(name(), h.environment());
    QSignalSpy received(&running, &SingleInstance::commandReceived);
    QCOMPARE(running.tryAcquire(), Acquired::Yes);

    // This thread is the running copy's: while it waits here for the answer, the copy cannot
    // answer, as a busy copy cannot.
    QCOMPARE(SingleInstance::send(name(), u"quit"_s, h.environment(), 500), Sent::NotAnswering);
    QCOMPARE(received.count(), 0);
    // The command was handed over: it reaches the copy once it runs its event loop again.
    QTRY_COMPARE_WITH_TIMEOUT(received.count(), 1, 20000);
    QCOMPARE(received.at(0).at(0).toString(), u"quit"_s);
}

void TestSingleInstance::notRunningOnlyWhenNoCopyHoldsTheLock()
{
    const Home h;
    const QString lockFile = h.runtime() + u"/TestMutex.lock"_s;
    QCOMPARE(SingleInstance::send(name(), u"quit"_s, h.environment(), 2000), Sent::NotRunning);

    // Something listens where the socket belongs, but holds no lock: not a running copy.
    {
        const FileDescriptor stray = boundAt(h.runtime() + u"/TestMutex.socket"_s, true);
        QVERIFY(stray.get() >= 0);
        QCOMPARE(SingleInstance::send(name(), u"quit"_s, h.environment(), 2000), Sent::NotRunning);
    }

    // A copy holds the lock but has no socket (yet): running, not reachable.
    const int fd = ::open(QFile::encodeName(lockFile).constData(), O_RDWR | O_CREAT, 0600);
    QVERIFY(fd >= 0);
    struct flock whole = {};
    whole.l_type = F_WRLCK;
    whole.l_whence = SEEK_SET;
    QCOMPARE(::fcntl(fd, F_OFD_SETLK, &whole), 0);
    QVERIFY(SingleInstance::isLockHeld(lockFile));
    QCOMPARE(SingleInstance::send(name(), u"quit"_s, h.environment(), 500), Sent::Unreachable);
    ::close(fd);
    QVERIFY(!SingleInstance::isLockHeld(lockFile));
    QCOMPARE(SingleInstance::send(name(), u"quit"_s, h.environment(), 2000), Sent::NotRunning);
}

void TestSingleInstance::socketIsPrivateAndReplacesALeftover_data()
{
    QTest::addColumn<QString>("leftover"); // what is where the socket belongs
    QTest::newRow("nothing") << u""_s;
    QTest::newRow("socket of a copy that ended") << u"socket"_s;
    QTest::newRow("a file") << u"file"_s;
}

void TestSingleInstance::socketIsPrivateAndReplacesALeftover()
{
    QFETCH(QString, leftover);
    const Home h;
    const QString socket = h.runtime() + u"/TestMutex.socket"_s;
    if (leftover == u"socket"_s)
        QVERIFY(boundAt(socket, false).get() >= 0);
    if (leftover == u"file"_s) {
        QFile file(socket);
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    QVERIFY(leftover.isEmpty() || QFileInfo::exists(socket));

    auto running = std::make_unique<SingleInstance>(name(), h.environment());
    connect(running.get(), &SingleInstance::commandReceived, this,
            [](const QString &, QString *reply) { *reply = u"accepted"_s; });
    // Made private by the program, not by a careful umask.
    const mode_t umask = ::umask(0);
    const Acquired acquired = running->tryAcquire();
    ::umask(umask);
    QCOMPARE(acquired, Acquired::Yes);
    struct stat st = {};
    QCOMPARE(::lstat(QFile::encodeName(socket).constData(), &st), 0);
    QVERIFY(S_ISSOCK(st.st_mode));
    QCOMPARE(st.st_mode & 07777, mode_t(0600));
    QCOMPARE(sendFromThread(u"show"_s, h.environment()), Sent::Accepted);

    // The copy takes its socket with it.
    running.reset();
    QVERIFY(!QFileInfo::exists(socket));
    QCOMPARE(SingleInstance::send(name(), u"show"_s, h.environment(), 2000), Sent::NotRunning);
}

// A socket path must fit into the socket address; a folder too deep for one still lets the
// program run, without commands from the command line.
void TestSingleInstance::socketPathTooLongLeavesOnlyCommandsOut()
{
    const Home h;
    SingleInstance::Environment environment = h.environment();
    environment.runtimeDir = h.dir.filePath(QString(120, u'r'));
    QVERIFY(QDir().mkpath(environment.runtimeDir));
    QVERIFY(setMode(environment.runtimeDir, 0700));

    SingleInstance running(name(), environment);
    QSignalSpy received(&running, &SingleInstance::commandReceived);
    QTest::ignoreMessage(
        QtWarningMsg,
        QRegularExpression(u"^Hanapot: commands from the command line are not "
                           "available: .*"_s +
                           QRegularExpression::escape(qt_error_string(ENAMETOOLONG)) + u"$"_s));
    QCOMPARE(running.tryAcquire(), Acquired::Yes);
    QCOMPARE(running.folder(), environment.runtimeDir);
    QVERIFY(SingleInstance::isLockHeld(environment.runtimeDir + u"/TestMutex.lock"_s));

    SingleInstance second(name(), environment);
    QCOMPARE(second.tryAcquire(), Acquired::AlreadyRunning);
    QCOMPARE(SingleInstance::send(name(), u"show"_s, environment, 2000), Sent::Unreachable);
    QCOMPARE(received.count(), 0);
}

void TestSingleInstance::clientThatMisbehavesHoldsUpNobody_data()
{
    QTest::addColumn<QByteArray>("sent");      // what the client writes
    QTest::addColumn<bool>("hangsUp");         // whether it closes its end then
    QTest::addColumn<bool>("dropped");         // whether the copy closes the connection
    QTest::addColumn<QStringList>("commands"); // what the copy takes in all

    const QStringList later{u"show"_s}; // the well-behaved sender's
    QTest::newRow("connects and sends nothing") << QByteArray() << false << false << later;
    QTest::newRow("half a command") << QByteArray("qu") << false << false << later;
    QTest::newRow("half a command, then gone") << QByteArray("qu") << true << false << later;
    QTest::newRow("gone before its answer")
        << QByteArray("quit\n") << true << false << QStringList{u"quit"_s, u"show"_s};
    QTest::newRow("a megabyte without a newline")
        << QByteArray(1 << 20, 'x') << false << true << later;
    QTest::newRow("a megabyte, then a newline")
        << QByteArray(1 << 20, 'x').append('\n') << false << true << later;
}

void TestSingleInstance::clientThatMisbehavesHoldsUpNobody()
{
    QFETCH(QByteArray, sent);
    QFETCH(bool, hangsUp);
    QFETCH(bool, dropped);
    QFETCH(QStringList, commands);
    const Home h;
    SingleInstance running(name(), h.environment());
    QStringList received;
    connect(&running, &SingleInstance::commandReceived, this,
            [&received](const QString &command, QString *reply) {
                received.append(command);
                *reply = u"accepted"_s;
            });
    QCOMPARE(running.tryAcquire(), Acquired::Yes);

    RawClient client(h.runtime() + u"/TestMutex.socket"_s);
    QVERIFY(client.isConnected());
    if (dropped) {
        // The copy reads on while the client writes, and closes the connection at some point.
        QVERIFY(QTest::qWaitFor([&] { return !client.write(sent) || sent.isEmpty(); }, 20000));
        QTRY_VERIFY_WITH_TIMEOUT(client.hasHungUp(), 20000);
        QVERIFY(!sent.isEmpty());
    } else {
        QVERIFY(client.write(sent));
        QVERIFY(sent.isEmpty());
    }
    if (hangsUp)
        client.close();

    QCOMPARE(sendFromThread(u"show"_s, h.environment()), Sent::Accepted);
    QTRY_COMPARE_WITH_TIMEOUT(received, commands, 20000);
    if (!hangsUp) {
        // Never answered; one that waits is not dropped because others came.
        QCOMPARE(client.received(), QByteArray());
        QCOMPARE(client.hasHungUp(), dropped);
        client.close();
    }
    // The copy lets go of every connection whose sender has gone.
    QTRY_COMPARE_WITH_TIMEOUT(running.openConnections(), std::size_t(0), 20000);
}

// Commands that come in pieces over several connections at once are each read on their own.
void TestSingleInstance::sendersAtOnceAreAnsweredEach()
{
    const Home h;
    SingleInstance running(name(), h.environment());
    QStringList received;
    connect(&running, &SingleInstance::commandReceived, this,
            [&received](const QString &command, QString *reply) {
                received.append(command);
                if (command != u"dance"_s)
                    *reply = u"accepted"_s;
            });
    QCOMPARE(running.tryAcquire(), Acquired::Yes);
    const QString socket = h.runtime() + u"/TestMutex.socket"_s;

    RawClient first(socket);
    RawClient second(socket);
    RawClient third(socket);
    QVERIFY(first.isConnected() && second.isConnected() && third.isConnected());
    QVERIFY(first.write("qu"));
    QVERIFY(second.write("sh"));
    QVERIFY(third.write("dan"));
    QVERIFY(second.write("ow\n"));
    QTRY_COMPARE_WITH_TIMEOUT(second.received(), QByteArray("accepted\n"), 20000);
    QTRY_VERIFY_WITH_TIMEOUT(second.hasHungUp(), 20000);
    QVERIFY(third.write("ce\n"));
    QTRY_COMPARE_WITH_TIMEOUT(third.received(), QByteArray("unknown\n"), 20000);
    QCOMPARE(first.received(), QByteArray());
    QVERIFY(first.write("it\n"));
    QTRY_COMPARE_WITH_TIMEOUT(first.received(), QByteArray("accepted\n"), 20000);
    QCOMPARE(received, (QStringList{u"show"_s, u"dance"_s, u"quit"_s}));

    // Two later invocations at the same moment.
    received.clear();
    std::atomic<int> done = 0;
    Sent results[2] = {Sent::NotRunning, Sent::NotRunning};
    const QString commands[2] = {u"show"_s, u"quit"_s};
    std::vector<std::unique_ptr<QThread>> senders;
    for (int i = 0; i < 2; ++i) {
        senders.emplace_back(QThread::create([&, i] {
            results[i] = SingleInstance::send(name(), commands[i], h.environment(), 20000);
            ++done;
        }));
        senders.back()->start();
    }
    const bool finished = QTest::qWaitFor([&] { return done.load() == 2; }, 30000);
    for (const auto &sender : senders)
        sender->wait();
    QVERIFY(finished);
    QCOMPARE(results[0], Sent::Accepted);
    QCOMPARE(results[1], Sent::Accepted);
    received.sort();
    QCOMPARE(received, (QStringList{u"quit"_s, u"show"_s}));
}

// A burst of senders, each connected with its command written before the copy has read any of
// them: every one is answered, and every command reaches the program once.
void TestSingleInstance::burstOfSendersIsAnsweredEach()
{
    const Home h;
    SingleInstance running(name(), h.environment());
    QStringList received;
    connect(&running, &SingleInstance::commandReceived, this,
            [&received](const QString &command, QString *reply) {
                received.append(command);
                *reply = u"accepted"_s;
            });
    QCOMPARE(running.tryAcquire(), Acquired::Yes);

    // This thread runs the copy's event loop: it reads nothing until every command is written.
    constexpr int Count = 200;
    QStringList sent;
    std::vector<std::unique_ptr<RawClient>> clients;
    for (int i = 0; i < Count; ++i) {
        sent.append(u"command %1"_s.arg(i));
        clients.push_back(std::make_unique<RawClient>(h.runtime() + u"/TestMutex.socket"_s));
        QByteArray line = sent.back().toUtf8() + '\n';
        QVERIFY(clients.back()->isConnected());
        QVERIFY(clients.back()->write(line) && line.isEmpty());
    }
    QTRY_VERIFY_WITH_TIMEOUT(
        std::ranges::all_of(clients, [](const auto &c) { return c->hasHungUp(); }), 20000);
    const auto unanswered = std::ranges::count_if(
        clients, [](const auto &c) { return c->received() != QByteArray("accepted\n"); });
    QVERIFY2(unanswered == 0, qPrintable(u"%1 of %2 not answered"_s.arg(unanswered).arg(Count)));
    received.sort();
    sent.sort();
    QCOMPARE(received, sent);
}

// A copy that closes the connection without an answer has not taken the command: the sender
// tries again, and does not say that the command will be carried out later.
void TestSingleInstance::commandNotTakenIsSentAgain()
{
    const Home h;
    // The copy is played by hand: it holds the lock, listens, and drops the first connection.
    const FileDescriptor lock(
        ::open(QFile::encodeName(h.runtime() + u"/TestMutex.lock"_s).constData(),
               O_RDWR | O_CREAT | O_CLOEXEC, 0600));
    struct flock whole = {};
    whole.l_type = F_WRLCK;
    whole.l_whence = SEEK_SET;
    QCOMPARE(::fcntl(lock.get(), F_OFD_SETLK, &whole), 0);
    const FileDescriptor listener = boundAt(h.runtime() + u"/TestMutex.socket"_s, true);
    QVERIFY(listener.get() >= 0);

    std::atomic<bool> done = false;
    Sent result = Sent::NotRunning;
    std::unique_ptr<QThread> sender(QThread::create([&] {
        result = SingleInstance::send(name(), u"quit"_s, h.environment(), 20000);
        done = true;
    }));
    sender->start();
    // The next connection, or none once the sender has finished.
    const auto nextConnection = [&] {
        const QDeadlineTimer deadline(20000);
        while (!done && !deadline.hasExpired()) {
            pollfd entry = {listener.get(), POLLIN, 0};
            if (::poll(&entry, 1, 50) > 0)
                return FileDescriptor(::accept4(listener.get(), nullptr, nullptr, SOCK_CLOEXEC));
        }
        return FileDescriptor(-1);
    };
    FileDescriptor dropped = nextConnection();
    QVERIFY(dropped.get() >= 0);
    dropped.close();
    FileDescriptor taken = nextConnection();
    QByteArray line;
    const QDeadlineTimer deadline(20000);
    while (taken.get() >= 0 && !line.endsWith('\n') && !deadline.hasExpired()) {
        pollfd entry = {taken.get(), POLLIN, 0};
        char chunk[64];
        if (::poll(&entry, 1, 50) > 0) {
            const ssize_t got = ::recv(taken.get(), chunk, sizeof chunk, 0);
            if (got <= 0)
                break;
            line.append(chunk, got);
        }
    }
    if (line == "quit\n")
        ::send(taken.get(), "accepted\n", 9, MSG_NOSIGNAL);
    sender->wait();
    QCOMPARE(line, QByteArray("quit\n"));
    QCOMPARE(result, Sent::Accepted);
}

// Connections that never send their command do not take every file descriptor the program has:
// beyond some number those that have sent nothing for long are let go, and commands still come
// through.
void TestSingleInstance::waitingConnectionsAreCapped()
{
    const Home h;
    SingleInstance running(name(), h.environment());
    connect(&running, &SingleInstance::commandReceived, this,
            [](const QString &, QString *reply) { *reply = u"accepted"_s; });
    QCOMPARE(running.tryAcquire(), Acquired::Yes);

    constexpr int Count = 100;
    std::vector<std::unique_ptr<RawClient>> clients;
    QElapsedTimer sinceConnected;
    sinceConnected.start();
    for (int i = 0; i < Count; ++i) {
        clients.push_back(std::make_unique<RawClient>(h.runtime() + u"/TestMutex.socket"_s));
        QVERIFY(clients.back()->isConnected());
    }
    QTRY_VERIFY_WITH_TIMEOUT(clients.front()->hasHungUp(), 30000);
    // Let go for having sent nothing for long, not because newer connections came.
    QVERIFY2(sinceConnected.elapsed() >= 2000,
             qPrintable(QString::number(sinceConnected.elapsed())));
    QCOMPARE(sendFromThread(u"show"_s, h.environment()), Sent::Accepted);
    // The newest are still waiting; the copy holds fewer connections than were made.
    QVERIFY(!clients.back()->hasHungUp());
    QVERIFY(running.openConnections() < std::size_t(Count));

    clients.clear();
    QTRY_COMPARE_WITH_TIMEOUT(running.openConnections(), std::size_t(0), 20000);
}

QTEST_GUILESS_MAIN(TestSingleInstance)
#include "tst_singleinstance.moc"

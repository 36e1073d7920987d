// The single-instance guard: where its lock lives, a second copy, a lock that cannot be taken,
// and the answers a later invocation gets.

#include "platform/singleinstance.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <atomic>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::Literals::StringLiterals;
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
        QLocalServer stray;
        QVERIFY(stray.listen(h.runtime() + u"/TestMutex.socket"_s));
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

QTEST_GUILESS_MAIN(TestSingleInstance)
#include "tst_singleinstance.moc"
